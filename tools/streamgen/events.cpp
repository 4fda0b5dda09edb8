#include "events.h"

#include <algorithm>
#include <stdexcept>

namespace streamgen {

namespace {

// Replaces the part of the chain that overlaps [start, end) with one event of programme `prog`.
void pin(std::vector<Event>& chain, int64_t start, int64_t end, size_t prog) {
  std::vector<Event> out;
  for (Event e : chain) {
    int64_t s = e.start, x = e.start + e.duration;
    if (x <= start || s >= end) {
      out.push_back(e);
      continue;
    }
    if (s < start) out.push_back({0, s, static_cast<unsigned>(start - s), e.programme, e.pinned});
    if (x > end) out.push_back({0, end, static_cast<unsigned>(x - end), e.programme, e.pinned});
  }
  out.push_back({0, start, static_cast<unsigned>(end - start), prog, true});
  std::sort(out.begin(), out.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
  chain = out;
}

}  // namespace

size_t presentIndex(const std::vector<Event>& events, int64_t base) {
  size_t i = 0;
  while (i < events.size() && events[i].start + events[i].duration <= base) ++i;
  return i < events.size() && events[i].start <= base ? i : events.size();
}

std::vector<Event> makeEvents(const Fixture& f, const Transport& t, size_t serviceIndex, int64_t base, unsigned days) {
  const Service& service = t.services[serviceIndex];
  std::vector<size_t> list;
  for (size_t i = 0; i < f.programmes.size(); ++i)
    if (f.programmes[i].list == service.programmeList) list.push_back(i);
  if (list.empty()) throw std::runtime_error("service without programmes");
  const size_t n = list.size();
  const int64_t day0 = dayStart(base);
  const int64_t end = std::max(day0 + static_cast<int64_t>(days) * 86400, base + 86400);
  const size_t first = (serviceIndex * 3 + t.tsid) % n;
  // Each service changes programme at its own time, so the guide does not switch all at once.
  const unsigned k = static_cast<unsigned>(serviceIndex * 7 + t.tsid);
  const int64_t presentStart = base - (5 + k * 17 % 40) * 60;
  const int64_t presentEnd = base + (90 + k * 23 % 60) * 60;
  std::vector<Event> before, after;
  Event present{0, presentStart, static_cast<unsigned>(presentEnd - presentStart), list[first]};
  // Backwards from the present event until an event runs at 00:00 of the base day.
  int64_t t0 = present.start;
  for (size_t step = 1; t0 > day0; ++step) {
    size_t prog = list[(first + n * 1000 - step) % n];
    int64_t len = f.programmes[prog].minutes * 60;
    before.push_back({0, t0 - len, static_cast<unsigned>(len), prog});
    t0 -= len;
  }
  int64_t t1 = presentEnd;
  for (size_t step = 1; t1 < end; ++step) {
    size_t prog = list[(first + step) % n];
    unsigned len = f.programmes[prog].minutes * 60;
    after.push_back({0, t1, len, prog});
    t1 += len;
  }
  std::vector<Event> out(before.rbegin(), before.rend());
  out.push_back(present);
  out.insert(out.end(), after.begin(), after.end());
  // Pinned events at local times of the base day; one that would cut the present event goes to the
  // next day, so the present event stays as described.
  const int64_t offset = static_cast<int64_t>(t.totOffsetMinutes) * 60;
  const int64_t localMidnight = dayStart(base + offset) - offset;
  size_t step = first + 1;
  for (auto [from, to] : service.pinnedEvents) {
    int64_t s = localMidnight + from * 60, e = localMidnight + to * 60;
    if (e > presentStart && s < presentEnd) s += 86400, e += 86400;
    pin(out, s, e, list[step++ % n]);
  }
  if (out.size() > 0xFFFF) throw std::runtime_error("too many events");
  for (size_t i = 0; i < out.size(); ++i) out[i].id = static_cast<unsigned>(i + 1);
  return out;
}

}  // namespace streamgen
