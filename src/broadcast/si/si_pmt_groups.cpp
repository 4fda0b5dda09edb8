// PMT filter groups: programs that share a PMT PID share one filter, freed once all their PMTs are in.
#include "broadcast/si/si_internal.h"

void si_addPmtProgram(SiInput& in, int program, int pid) {
  SiPmtGroup* free = nullptr;
  for (SiPmtGroup& g : in.groups) {
    if (g.pid == pid) {
      for (int i = 0; i < g.count; ++i)
        if (g.programs[i] == program) return;
      if (g.count < kSiPmtGroupPrograms) g.programs[g.count++] = static_cast<uint16_t>(program);
      return;
    }
    if (g.pid < 0 && !free) free = &g;
  }
  if (!free) return;  // all 16 groups in use: the program is not filtered
  *free = SiPmtGroup{};
  free->pid = pid;
  free->programs[free->count++] = static_cast<uint16_t>(program);
}

void si_startPmtFilters(int input, SiInput& in) {
  for (SiPmtGroup& g : in.groups) {
    if (g.pid < 0 || g.count == 0 || g.filter != -1) continue;
    // One program: filter on its program number; several share the PID and take every PMT on it.
    int extension = g.count == 1 ? g.programs[0] : -1;
    g.filter = si_startFilter(input, static_cast<uint16_t>(g.pid), 0x02, extension, 1000, DEMUX_CONTINUOUS);
  }
}

void si_strikePmtProgram(SiInput& in, int filter, int program) {
  for (SiPmtGroup& g : in.groups) {
    if (g.filter != filter || g.filter < 0) continue;
    for (int i = 0; i < g.count; ++i)
      if (g.programs[i] == program) {
        g.programs[i] = g.programs[--g.count];
        break;
      }
    g.timeouts = 0;
    if (g.count == 0) {
      demux_free(g.filter);
      g = SiPmtGroup{};
    }
  }
}

void si_pmtTimeout(SiInput& in, int filter) {
  for (SiPmtGroup& g : in.groups)
    if (g.filter == filter && filter >= 0 && ++g.timeouts >= 6) {
      demux_free(g.filter);
      g = SiPmtGroup{};
    }
}
