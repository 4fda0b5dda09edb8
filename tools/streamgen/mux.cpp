#include "mux.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace streamgen {

namespace {

Bytes header(unsigned pid, bool start, unsigned adaptationControl) {
  Bytes p(188, 0xFF);
  p[0] = 0x47;
  p[1] = static_cast<uint8_t>((start ? 0x40 : 0) | ((pid >> 8) & 0x1F));
  p[2] = static_cast<uint8_t>(pid);
  p[3] = static_cast<uint8_t>(adaptationControl << 4);
  return p;
}

// Writes an adaptation field of `length` (bytes after the length byte) at p[4]; stuffed with 0xFF.
void adaptation(Bytes& p, unsigned length) {
  p[4] = static_cast<uint8_t>(length);
  if (length > 0) p[5] = 0x00;  // no flags
  for (unsigned i = 1; i < length; ++i) p[5 + i] = 0xFF;
}

}  // namespace

std::vector<Bytes> packetizeSections(unsigned pid, const std::vector<Bytes>& sections, bool packed) {
  std::vector<Bytes> out;
  if (!packed) {
    for (const Bytes& s : sections) {
      size_t pos = 0;
      bool first = true;
      while (pos < s.size()) {
        Bytes p = header(pid, first, 1);
        size_t at = 4;
        if (first) p[at++] = 0x00;  // pointer_field
        size_t n = std::min(s.size() - pos, 188 - at);
        std::copy(s.begin() + static_cast<long>(pos), s.begin() + static_cast<long>(pos + n),
                  p.begin() + static_cast<long>(at));
        pos += n;
        first = false;
        out.push_back(std::move(p));
      }
    }
    return out;
  }
  // Packed: one byte stream with the section start offsets.
  Bytes stream;
  std::vector<size_t> starts;
  for (const Bytes& s : sections) starts.push_back(stream.size()), stream.insert(stream.end(), s.begin(), s.end());
  size_t pos = 0;
  size_t nextStart = 0;  // index into starts
  while (pos < stream.size()) {
    const bool withAdaptation = true;
    const unsigned afLength = 3;
    size_t room = 184 - (1 + afLength);
    while (nextStart < starts.size() && starts[nextStart] < pos) ++nextStart;
    // Does a section begin within this packet's payload (after the pointer field)?
    bool start = nextStart < starts.size() && starts[nextStart] < pos + room - 1;
    Bytes p = header(pid, start, withAdaptation ? 3 : 1);
    size_t at = 4;
    if (withAdaptation) adaptation(p, afLength), at += 1 + afLength;
    if (start) p[at++] = static_cast<uint8_t>(starts[nextStart] - pos), --room;
    size_t n = std::min(stream.size() - pos, room);
    std::copy(stream.begin() + static_cast<long>(pos), stream.begin() + static_cast<long>(pos + n),
              p.begin() + static_cast<long>(at));
    pos += n;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<Bytes> packetizePes(unsigned pid, const Bytes& pes) {
  std::vector<Bytes> out;
  size_t pos = 0;
  bool first = true;
  while (pos < pes.size()) {
    size_t left = pes.size() - pos;
    Bytes p;
    if (left >= 184) {
      p = header(pid, first, 1);
      std::copy(pes.begin() + static_cast<long>(pos), pes.begin() + static_cast<long>(pos + 184), p.begin() + 4);
      pos += 184;
    } else {
      p = header(pid, first, 3);
      unsigned af = static_cast<unsigned>(183 - left);  // adaptation_field_length
      adaptation(p, af);
      std::copy(pes.begin() + static_cast<long>(pos), pes.end(), p.begin() + 5 + af);
      pos = pes.size();
    }
    first = false;
    out.push_back(std::move(p));
  }
  return out;
}

size_t slotsOf(const MuxPlan& plan) {
  return (static_cast<size_t>(plan.bitrateKbps) * plan.durationMs + 752) / 1504;  // 1504 bits a packet
}

namespace {

struct Unit {
  double dueMs;
  size_t order;
  std::vector<Bytes> packets;
  bool scrambled = false;
  bool pcr = false;
  unsigned priority = 1;  // 0 PCR, 1 tables, 2 payload
};

std::vector<Unit> unitsOf(const MuxPlan& plan) {
  std::vector<Unit> units;
  size_t order = 0;
  const double duration = plan.durationMs;
  for (const TableGroup& group : plan.tables) {
    if (group.sections.empty()) continue;
    // Each PID at its own phase so that the tables do not all fall due together; the same phase in
    // both halves of a loop with changing tables.
    const double phase = static_cast<double>((group.pid * 37) % std::max(1u, group.periodMs / 2));
    const double end = group.toMs ? group.toMs : duration;
    if (group.spread) {
      const double n = static_cast<double>(group.sections.size() * group.spread);
      for (size_t i = 0; i < group.sections.size() * group.spread; ++i)
        units.push_back({group.fromMs + (end - group.fromMs) * static_cast<double>(i) / n, order++,
                         packetizeSections(group.pid, {group.sections[i % group.sections.size()]}, group.packed)});
      continue;
    }
    std::vector<Bytes> packets = packetizeSections(group.pid, group.sections, group.packed);
    for (double t = group.fromMs + phase; t < end; t += group.periodMs) units.push_back({t, order++, packets});
  }
  for (const PesUnit& u : plan.pes) {
    Unit unit{static_cast<double>(u.timeMs), order++, packetizePes(u.pid, u.pes)};
    unit.scrambled = u.scrambled;
    unit.priority = 2;
    units.push_back(std::move(unit));
  }
  for (size_t k = 0; k < plan.pcrPids.size(); ++k)
    for (double t = static_cast<double>(k % plan.pcrPeriodMs); t < duration; t += plan.pcrPeriodMs) {
      Bytes p = header(plan.pcrPids[k], false, 2);
      p[4] = 183, p[5] = 0x10;  // PCR flag; the value is filled in once the slot is known
      Unit unit{t, order++, {p}};
      unit.pcr = true;
      unit.priority = 0;
      units.push_back(std::move(unit));
    }
  std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
    return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
  });
  return units;
}

void putPcr(Bytes& p, uint64_t ticks, bool discontinuity) {
  const uint64_t base = ticks / 300, ext = ticks % 300;
  if (discontinuity) p[5] |= 0x80;
  p[6] = static_cast<uint8_t>(base >> 25), p[7] = static_cast<uint8_t>(base >> 17);
  p[8] = static_cast<uint8_t>(base >> 9), p[9] = static_cast<uint8_t>(base >> 1);
  p[10] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | ((ext >> 8) & 1));
  p[11] = static_cast<uint8_t>(ext);
}

}  // namespace

Bytes multiplex(const MuxPlan& plan) {
  std::vector<Unit> units = unitsOf(plan);
  const size_t slots = slotsOf(plan);
  Bytes nullPacket = header(0x1FFF, false, 1);

  Bytes out;
  out.reserve(slots * 188);
  std::map<unsigned, unsigned> cc;  // next continuity counter per PID
  std::map<unsigned, bool> pcrSeen;
  unsigned scrambleParity = 0;
  // Released units waiting for slots, in due order per priority: PCR packets first, then tables,
  // then payload, as a multiplexer keeps the clock and the tables on time and lets payload wait.
  std::vector<size_t> waiting[3];
  std::map<size_t, size_t> sent;  // unit -> packets already out
  std::map<size_t, bool> oddKey;
  size_t next = 0;
  for (size_t slot = 0; slot < slots; ++slot) {
    const double now = static_cast<double>(slot) * plan.durationMs / static_cast<double>(slots);
    for (; next < units.size() && units[next].dueMs <= now; ++next) waiting[units[next].priority].push_back(next);
    std::vector<size_t>& queue = !waiting[0].empty() ? waiting[0] : !waiting[1].empty() ? waiting[1] : waiting[2];
    if (queue.empty()) {
      out.insert(out.end(), nullPacket.begin(), nullPacket.end());
      continue;
    }
    const size_t index = queue.front();
    Unit& unit = units[index];
    Bytes p = unit.packets[sent[index]++];
    if (sent[index] == unit.packets.size()) queue.erase(queue.begin());
    const unsigned pid = ((p[1] & 0x1Fu) << 8) | p[2];
    unsigned& counter = cc.try_emplace(pid, 0).first->second;
    const bool payload = (p[3] & 0x10) != 0;
    // A packet without payload repeats the counter of the previous packet of its PID.
    p[3] = static_cast<uint8_t>((p[3] & 0xF0) | (payload ? counter : (counter + 15) & 15));
    if (payload) counter = (counter + 1) & 15;
    if (unit.scrambled && payload) {
      bool odd = oddKey.try_emplace(index, (scrambleParity++ & 1) != 0).first->second;
      size_t at = (p[3] & 0x20) ? 5 + p[4] : 4;
      const auto& key = odd ? plan.oddKey : plan.evenKey;
      for (size_t i = at; i < 188; ++i) p[i] ^= key[(i - at) % 8];
      p[3] = static_cast<uint8_t>(p[3] | (odd ? 0xC0 : 0x80));
    }
    if (unit.pcr) {
      // The clock counts from 1 s at the loop's start; the first PCR of a PID marks the restart of
      // the time base (and of the counters) that a reader looping the file meets.
      const uint64_t ticks = 27000000ull + static_cast<uint64_t>(slot) * plan.durationMs * 27000ull / slots;
      putPcr(p, ticks, !pcrSeen[pid]);
      pcrSeen[pid] = true;
    }
    out.insert(out.end(), p.begin(), p.end());
  }
  size_t left = waiting[0].size() + waiting[1].size() + waiting[2].size() + (units.size() - next);
  if (left)
    throw std::runtime_error("the multiplex does not fit " + std::to_string(plan.bitrateKbps) + " kbit/s over " +
                             std::to_string(plan.durationMs) + " ms");
  return out;
}

}  // namespace streamgen
