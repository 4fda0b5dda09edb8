// The monitored service: siMonitorService and the task that passes changed tables to its owner.
#include <cstring>

#include "broadcast/si/si_internal.h"
#include "broadcast/si/si_section.h"
#include "runtime/pool.h"
#include "runtime/process.h"

namespace {

// Re-reads a table up to `tries` times, 200 ms apart.
SiTable* reread(SiTable* (*get)(int, int), int a, int input, int tries) {
  SiTable* t = get(a, input);
  // The first read has no wait and each retry sleeps 200 ms first: tries 5 gives at most five
  // reads and 800 ms of sleep, tries 1 a single read.
  for (int i = 1; i < tries && !t; ++i) process_sleep(200), t = get(a, input);
  return t;
}

// Adapters to the single signature reread takes; only the PMT uses the program.
SiTable* pmtOf(int program, int input) { return siGetPmt(program, input); }
SiTable* sdtOf(int, int input) { return siGetSdt(input); }
SiTable* patOf(int, int input) { return siGetPat(input); }
SiTable* catOf(int, int input) { return siGetCat(input); }

// Skips the second callback when it is the same function, so no owner hears twice, then frees the
// table, so callbacks only borrow it for the call. A failed reread arrives as null, which
// siFreeTable ignores.
void tell(SiTableCallback first, SiTableCallback second, int type, SiTable* table) {
  if (first) first(type, table);
  if (second && second != first) second(type, table);
  siFreeTable(table);
}

// A restart or a refresh: the monitored service's PAT, SDT and PMT filters and the CAT filter run again
// where they stopped.
void restartFilters(int input) {
  SiState& st = si_state();
  std::lock_guard lock(st.lock);
  if (input < 0 || input >= kSiInputs) return;
  SiInput& in = st.inputs[input];
  // Started only when the input has none, so repeated restarts do not stack CAT filters.
  if (in.cat < 0) in.cat = si_startFilter(input, 0x0001, 0x01, -1, 1000, DEMUX_CONTINUOUS);
  si_watchMonitored(input, in);
}

void monitorProcess(void*) {
  SiState& st = si_state();
  for (;;) {
    int program, input;
    SiTableCallback main, secondary;
    {
      std::lock_guard lock(st.lock);
      // A snapshot taken under the lock, so the waits and callbacks below run without holding it.
      program = st.main.program, input = st.main.input, main = st.main.callback, secondary = st.secondary;
    }
    if (program <= 0) {
      process_sleep(200);
      continue;
    }
    ProcessMessage m;
    if (process_receiveTimeout(&m, 10000) < 0) {
      int restart;
      {
        std::lock_guard lock(st.lock);
        // A quiet 10 s refreshes the filters only while the recorded restart still belongs to the
        // program monitored now.
        restart = st.restartInput >= 0 && st.restartProgram == program ? st.restartInput : -1;
      }
      // restartFilters takes the lock itself, so it runs after the block above has released it.
      if (restart >= 0) restartFilters(restart);
      continue;
    }
    if (m.data) pool_free(POOL_CORE_PROCESS, m.data, m.size);
    switch (m.type) {
      case SI_PAT_CHANGED:
        tell(main, nullptr, m.type, reread(patOf, 0, input, 1));
        break;
      case SI_CAT_CHANGED:
        tell(main, nullptr, m.type, reread(catOf, 0, input, 1));
        break;
      case SI_PMT_CHANGED:
        // PMT changes reach the secondary callback first and SDT changes the main one first; PAT
        // and CAT go to the main callback only.
        tell(secondary, main, m.type, reread(pmtOf, program, input, 5));
        break;
      case SI_SDT_CHANGED:
        tell(main, secondary, m.type, reread(sdtOf, 0, input, 6));
        break;
      default: {
        // Any other type is a restart notice with an input in bits 8 to 15: siInputRestarted for
        // input 2 posts 767, and (767 >> 8) & 0xFF gives 2.
        int named = (m.type >> 8) & 0xFF;
        {
          std::lock_guard lock(st.lock);
          // Recorded so that later quiet periods refresh the same input for this program.
          st.restartInput = named, st.restartProgram = program;
        }
        restartFilters(named);
      }
    }
  }
}

// The picture-in-picture monitor: re-reads its program's PMT on a change and tells its callback.
void pipProcess(void*) {
  SiState& st = si_state();
  for (;;) {
    ProcessMessage m;
    if (process_receiveTimeout(&m, 10000) < 0) continue;
    if (m.data) pool_free(POOL_CORE_PROCESS, m.data, m.size);
    int program, input;
    SiTableCallback callback;
    {
      std::lock_guard lock(st.lock);
      program = st.pip.program, input = st.pip.input, callback = st.pip.callback;
    }
    if (program > 0 && m.type == SI_PMT_CHANGED) tell(callback, nullptr, m.type, reread(pmtOf, program, input, 5));
  }
}

// The PMT PID of a program in a complete PAT, or -1.
int pmtPidOf(int program, int input) {
  SiTable* pat = siGetPat(input);
  int pid = -1;
  for (int i = 0; i < siTable_count(pat) && pid < 0; ++i) {
    const uint8_t* p = siTable_section(pat, i);
    // Entries start after the 8-byte section header and stop before the 4-byte CRC; each is 4
    // bytes, program number then 13-bit PID, so 00 01 E1 00 gives program 1 on PID 0x100.
    for (int at = 8; at + 4 <= si_sectionTotal(p) - 4; at += 4)
      if (((p[at] << 8) | p[at + 1]) == program) pid = ((p[at + 2] & 0x1F) << 8) | p[at + 3];
  }
  siFreeTable(pat);
  return pid;
}

bool hasCa(const SiTable* pmt) {
  for (int i = 0; i < siTable_count(pmt); ++i) {
    const uint8_t* s = siTable_section(pmt, i);
    const uint8_t* end = s + si_sectionTotal(s) - 4;
    // Tag 0x09 is the MPEG CA descriptor; only descriptors lying whole before the CRC are read.
    auto loopHasCa = [&](const uint8_t* d, int length) {
      const uint8_t* stop = d + length < end ? d + length : end;
      for (; d + 2 <= stop && d + 2 + d[1] <= stop; d += 2 + d[1])
        if (d[0] == 0x09) return true;
      return false;
    };
    // Bytes 10 and 11 hold the 12-bit program info length; its descriptors start at byte 12, then
    // each elementary stream has a 5-byte header whose bytes 3 and 4 size its own loop.
    int info = ((s[10] & 0x0F) << 8) | s[11];
    if (loopHasCa(s + 12, info)) return true;
    for (const uint8_t* es = s + 12 + info; es + 5 <= end;) {
      int length = ((es[3] & 0x0F) << 8) | es[4];
      if (loopHasCa(es + 5, length)) return true;
      es += 5 + length;
    }
  }
  return false;
}

// Returns 0 when monitoring started or stopped (or no CA was found), 1 when the PMT carries a CA
// descriptor, and 2 on a bad input, a program already in this slot, or an unreadable PAT or PMT.
int monitor(SiMonitored SiState::*which, int program, SiTableCallback callback, int input, bool testCa) {
  if (input < 0 || input >= kSiInputs) return 2;
  process_sleep(300);
  SiState& st = si_state();
  {
    std::lock_guard lock(st.lock);
    SiMonitored& m = st.*which;
    if (program != 0 && program == m.program) return 2;
    // A new owner of the main service keeps the previous callback as secondary, so it still hears
    // of PMT and SDT changes.
    if (which == &SiState::main && m.callback && m.callback != callback) st.secondary = m.callback;
    SiInput& was = st.inputs[m.input];
    si_freeFilter(which == &SiState::main ? was.watchPmt : was.watchPipPmt);  // another program now
    m.callback = callback;
    // Zero or a negative program clears the slot and returns; the tasks skip their work while the
    // program is 0.
    m.program = program > 0 ? program : 0;
    m.input = input;
    m.pmtPid = -1;
    if (m.program == 0) return 0;
  }
  int pid = pmtPidOf(program, input);
  // The PAT may not be complete yet, so there is one more try after 500 ms.
  if (pid < 0) process_sleep(500), pid = pmtPidOf(program, input);
  if (pid < 0) return 2;
  {
    std::lock_guard lock(st.lock);
    (st.*which).pmtPid = pid;
    // Watched from now on; the main service is also refreshed after every quiet period, as after a
    // restart of its input.
    if (which == &SiState::main) st.restartInput = input, st.restartProgram = program;
    si_watchMonitored(input, st.inputs[input]);
    if (which == &SiState::main && st.monitorTask < 0)
      st.monitorTask = process_create(monitorProcess, nullptr, 0, 8192, "monitor_process");
    if (which == &SiState::pip && st.pipTask < 0)
      st.pipTask = process_create(pipProcess, nullptr, 0, 8192, "monitor_pip");
  }
  if (!testCa) return 0;
  SiTable* pmt = siGetPmt(program, input);
  if (!pmt) process_sleep(200), pmt = siGetPmt(program, input);
  if (!pmt) return 2;
  int result = hasCa(pmt) ? 1 : 0;
  siFreeTable(pmt);
  return result;
}

}  // namespace

void si_postMonitor(int type) {
  // Called with the manager's lock held: the send copies and never calls back.
  // Only a monitored service hears of changes; nothing queues up while none is.
  int task = si_state().monitorTask;
  if (task < 0 || si_state().main.program <= 0) return;
  ProcessMessage m{type, nullptr, 0};
  process_send(task, &m);
}

void si_postPip() {
  int task = si_state().pipTask;
  if (task < 0 || si_state().pip.program <= 0) return;
  ProcessMessage m{SI_PMT_CHANGED, nullptr, 0};
  process_send(task, &m);
}

void siInputRestarted(int input) {
  std::lock_guard lock(si_state().lock);
  // The low byte 255 with the input in bits 8 to 15 is read back by monitorProcess's default case;
  // the lock is held because si_postMonitor expects it.
  si_postMonitor(input * 256 + 255);
}

int siMonitorService(int program, SiTableCallback callback, int input) {
  return monitor(&SiState::main, program, callback, input, true);
}

int siMonitorPip(int program, SiTableCallback callback, int input) {
  return monitor(&SiState::pip, program, callback, input, false);
}
