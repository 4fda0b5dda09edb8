// PMT filter groups: programs that share a PMT PID share one filter, freed once all their PMTs are in
// (or after six time-outs in a row). Programs that find every group taken wait in a queue; a released
// group takes the next PID of the queue, so every program's PMT is read in turn.
#include <algorithm>

#include "broadcast/si/si_internal.h"

namespace {

void addTo(SiPmtGroup& g, int program) {
  for (int i = 0; i < g.count; ++i)
    if (g.programs[i] == program) return;
  if (g.count < kSiPmtGroupPrograms) g.programs[g.count++] = static_cast<uint16_t>(program);
}

// A free group takes the first queued PID with every queued program on it (the predicate runs once
// per entry, in order).
void takeQueued(SiInput& in, SiPmtGroup& g) {
  if (in.pmtQueue.empty()) return;
  g = SiPmtGroup{};
  g.pid = in.pmtQueue.front().pid;
  std::erase_if(in.pmtQueue, [&](const SiPmtProgram& p) {
    if (p.pid != g.pid || g.count == kSiPmtGroupPrograms) return false;
    addTo(g, p.program);
    return true;
  });
}

void release(int input, SiInput& in, SiPmtGroup& g) {
  si_freeFilter(g.filter);
  g = SiPmtGroup{};
  si_startPmtFilters(input, in);
}

}  // namespace

void si_addPmtProgram(SiInput& in, int program, int pid) {
  SiPmtGroup* free = nullptr;
  for (SiPmtGroup& g : in.groups) {
    if (g.pid == pid) return addTo(g, program);
    if (g.pid < 0 && !free) free = &g;
  }
  for (const SiPmtProgram& p : in.pmtQueue)
    if (p.program == program && p.pid == pid) return;
  if (!free) return in.pmtQueue.push_back({static_cast<uint16_t>(program), static_cast<uint16_t>(pid)});
  *free = SiPmtGroup{};
  free->pid = pid;
  free->programs[free->count++] = static_cast<uint16_t>(program);
}

void si_startPmtFilters(int input, SiInput& in) {
  for (SiPmtGroup& g : in.groups) {
    for (;;) {
      if (g.pid < 0) takeQueued(in, g);
      if (g.pid < 0 || g.filter != -1) break;
      // One program: filter on its program number; several share the PID and take every PMT on it.
      int extension = g.count == 1 ? g.programs[0] : -1;
      g.filter = si_startFilter(input, static_cast<uint16_t>(g.pid), 0x02, extension, 1000, DEMUX_CONTINUOUS);
      if (g.filter != -2) break;
      g = SiPmtGroup{};  // the input filters this PID already: refused, and the group goes to the next PID
    }
  }
}

void si_strikePmtProgram(int input, SiInput& in, int filter, int program) {
  for (SiPmtGroup& g : in.groups) {
    if (g.filter != filter || g.filter < 0) continue;
    for (int i = 0; i < g.count; ++i)
      if (g.programs[i] == program) {
        g.programs[i] = g.programs[--g.count];
        break;
      }
    g.timeouts = 0;
    if (g.count == 0) release(input, in, g);
    return;  // one group per filter (a group started by the release may reuse the index)
  }
}

void si_pmtTimeout(int input, SiInput& in, int filter) {
  for (SiPmtGroup& g : in.groups)
    if (g.filter == filter && filter >= 0) {
      if (++g.timeouts >= 6) release(input, in, g);
      return;
    }
}
