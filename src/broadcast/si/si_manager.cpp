// Filter plumbing and table rules of the SI manager. One lock guards every store and the manager's
// state; demultiplexer callbacks take it while storing (the demultiplexer calls back unlocked).
#include "broadcast/si/si_manager.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "broadcast/si/si_internal.h"
#include "broadcast/si/si_section.h"
#include "devices/demux/demux.h"
#include "runtime/time/clock.h"
#include "runtime/time/mjd.h"

SiState& si_state() {
  static SiState* const state = new SiState;  // the monitor tasks outlive static destruction
  return *state;
}

// The hook is read atomically and called without any lock. The answer is false when no hook is
// set.
bool si_diskPresent() {
  const SiDiskPresentHook hook = si_state().diskPresent.load();
  return hook && hook();
}

// The handle becomes -1 even when it was -2. Callers that test for -1 or for below zero then start
// that filter again.
void si_freeFilter(int& filter) {
  if (filter >= 0) demux_free(filter);
  filter = -1;
}

// A main program of 0 means no service is monitored.
bool si_watched(int input) {
  const SiState& st = si_state();
  return st.main.program > 0 && st.main.input == input;
}

void si_watchMonitored(int input, SiInput& in) {
  const SiState& st = si_state();
  // No filter is started while the input restarts. siStartInput clears the flag when it resets the
  // whole input.
  if (in.restarting) return;
  // A PMT filter is refused (-2) while a PMT group still reads that PID: taken up again once the group
  // is released.
  auto watchPmt = [&](const SiMonitored& m, int& filter) {
    if (m.program > 0 && m.input == input && m.pmtPid >= 0 && filter < 0)
      filter = si_startFilter(input, static_cast<uint16_t>(m.pmtPid), 0x02, m.program, 1000, DEMUX_CONTINUOUS);
  };
  // The picture-in-picture PMT is watched on its own input even when the main service is
  // elsewhere. The PAT, SDT and main PMT are watched only where the main service is.
  watchPmt(st.pip, in.watchPipPmt);
  if (!si_watched(input)) return;
  if (in.pat < 0) in.pat = si_startFilter(input, 0x0000, 0x00, -1, 1000, DEMUX_CONTINUOUS);
  if (in.sdt < 0) in.sdt = si_startFilter(input, 0x0011, 0x42, -1, 1000, DEMUX_CONTINUOUS);
  watchPmt(st.main, in.watchPmt);
}

namespace {

// Two BCD digits: 0x59 gives 59.
int bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }

void nameByNumber(const char* format, int number, char* name, int size) { std::snprintf(name, size, format, number); }

void patName(int n, const void*, char* name, int size) { nameByNumber("PAT%d", n, name, size); }
void sdtName(int n, const void*, char* name, int size) { nameByNumber("SDT%02x", n, name, size); }
void nitName(int n, const void*, char* name, int size) { nameByNumber("NIT%02x", n, name, size); }
// The key is the program number. All sections of one program share the prefix "PMT_%04x_", which
// onPmt drops as a group.
void pmtName(int n, const void* key, char* name, int size) {
  std::snprintf(name, size, "PMT_%04x_%d", *static_cast<const int*>(key), n);
}

bool complete(const SiStore* store, SiNameOf nameOf, const void* key) { return siStore_isComplete(store, nameOf, key); }

// A year of -1 means there is no clock to set, and siSectionArrived tests for it.
struct ClockSetting {
  int year = -1, month, day, hour, minute, second, code;
};

// The clock a time section sets (lock held; the clock itself is set after unlocking, since telling
// the clock's listener may wait). A time section the accept hook refused sets none.
ClockSetting onTimeSection(SiInput& in, const uint8_t* s, int length, bool refused) {
  if (refused) {
    if (in.tot >= 0) demux_start(in.tot);  // vetoed: the one-shot filter waits for the next one
    return {};
  }
  int code = 0;
  // A TOT starts at code 6. Its local_time_offset descriptors (0x58) are scanned for 13-byte
  // entries with country "ESP". Bytes 4-5 of such an entry are the offset's BCD hours and minutes:
  // exactly 01:00 gives 7 and 02:00 gives 8, and the last such entry wins.
  if (si_tableId(s) == 0x73) {
    code = 6;
    // descriptors_loop_length is the 12-bit value in bytes 8-9. end is the smaller of the loop's
    // end and the section's end before the CRC.
    int loop = ((s[8] & 0x0F) << 8) | s[9];
    const uint8_t* d = s + 10;
    const uint8_t* end = s + length - 4;
    if (d + loop < end) end = d + loop;
    while (d + 2 <= end && d + 2 + d[1] <= end) {
      for (const uint8_t* e = d + 2; d[0] == 0x58 && e + 13 <= d + 2 + d[1]; e += 13) {
        if (std::memcmp(e, "ESP", 3) != 0 || e[5] != 0x00) continue;
        if (e[4] == 0x01) code = 7;
        if (e[4] == 0x02) code = 8;
      }
      d += 2 + d[1];
    }
  }
  // Bytes 3-4 hold the MJD date and bytes 5-7 the BCD hour, minute and second.
  Date date = date_fromMjd((s[3] << 8) | s[4]);
  int year = date.year;
  const int variant = si_state().variant;
  // Variants 0, 4 and 8 raise any earlier year to 2008: a date in 2003 is set as 2008.
  if ((variant == 0 || variant == 4 || variant == 8) && year < 2008) year = 2008;
  in.clockSet = true;  // once per tuning: the looping file would otherwise hold the clock still
  si_freeFilter(in.tot);
  // The year is passed as an offset from 1900 and the month as 0-11.
  return {year - 1900, date.month - 1, date.day, bcd(s[5]), bcd(s[6]), bcd(s[7]), code};
}

void onPat(int input, SiInput& in, const uint8_t* s, const char* name) {
  in.patSeen = true;
  in.patTimeouts = 0;
  int oldVersion = -1;
  SiPut put = siStore_put(&in.store, name, s, &oldVersion);
  if (put == SiPut::Replaced && si_watched(input)) si_postMonitor(SI_PAT_CHANGED);
  // The programs are arranged only once every section of the PAT is stored.
  if (!complete(&in.store, patName, nullptr)) return;
  // An unwatched input needs its PAT only once. A watched one keeps the filter to see new
  // versions.
  if (!si_watched(input)) si_freeFilter(in.pat);
  if (put == SiPut::Same) return;  // the programs of this PAT are arranged already
  SiTable* pat = siStore_copyComplete(&in.store, patName, nullptr);
  for (int i = 0; i < siTable_count(pat); ++i) {
    const uint8_t* p = siTable_section(pat, i);
    // From byte 8 up to the CRC, each 4-byte entry holds a program_number and a 13-bit PID.
    for (int at = 8; at + 4 <= si_sectionTotal(p) - 4; at += 4) {
      int program = (p[at] << 8) | p[at + 1], pid = ((p[at + 2] & 0x1F) << 8) | p[at + 3];
      if (program != 0) si_addPmtProgram(in, program, pid);
    }
  }
  siFreeTable(pat);
  si_startPmtFilters(input, in);
}

void onPmt(int input, SiInput& in, int filter, const uint8_t* s, const char* name) {
  SiState& st = si_state();
  int program = si_extension(s);
  int oldVersion = -1;
  SiPut put = siStore_put(&in.store, name, s, &oldVersion);
  // On a new version of a monitored program's PMT, all stored sections of that program are dropped
  // and only this one is stored again. This keeps sections of the old version from completing a
  // table with it.
  if (put == SiPut::Replaced) {
    bool main = st.main.program == program && st.main.input == input;
    bool pip = st.pip.program == program && st.pip.input == input;
    if (main || pip) {
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "PMT_%04x_", program);
      siStore_drop(&in.store, prefix);
      siStore_put(&in.store, name, s);
      if (main) si_postMonitor(SI_PMT_CHANGED);
      if (pip) si_postPip();
    }
  }
  // Once the program's PMT is complete, it is passed to si_strikePmtProgram with the filter that
  // read it.
  if (complete(&in.store, pmtName, &program)) si_strikePmtProgram(input, in, filter, program);
}

// The TOT filter once the SDT is complete, retried at the next section while no filter is free.
void askForTime(int input, SiInput& in) {
  // Only a handle of -1 is retried. A -2 (the PID is already filtered) stays until the handle is
  // freed.
  if (in.sdtComplete && !in.clockSet && in.tot == -1)
    in.tot = si_startFilter(input, 0x14, 0x73, -1, 30000, DEMUX_ONE_SHOT);
}

// SDT and NIT: a new version replaces the whole table and tells the monitor.
void onWholeTable(int input, SiInput& in, int& filter, const uint8_t* s, const char* name, const char* prefix,
                  SiNameOf nameOf, int message) {
  int oldVersion = -1;
  if (siStore_put(&in.store, name, s, &oldVersion) == SiPut::Replaced) {
    siStore_drop(&in.store, prefix);
    siStore_put(&in.store, name, s);
    si_postMonitor(message);
  }
  if (!complete(&in.store, nameOf, nullptr)) return;
  // The SDT filter keeps running while the input is watched. The NIT filter, and the SDT filter of
  // an unwatched input, are freed once their table is complete.
  if (message != SI_SDT_CHANGED || !si_watched(input)) si_freeFilter(filter);
  if (message == SI_SDT_CHANGED) {
    in.sdtComplete = true;
    askForTime(input, in);
  }
}

void onTimeout(int input, SiInput& in, int filter) {
  // Three time-outs of the PAT filter clear patSeen. Each PAT section resets the count.
  if (filter == in.pat && ++in.patTimeouts >= 3) in.patSeen = false;
  if (filter == in.tot) {
    si_freeFilter(in.tot);
    // When no TOT comes within 30 s, a one-shot TDT (0x70) filter on the same PID replaces it,
    // unless the clock is already set.
    if (!in.clockSet) in.tot = si_startFilter(input, 0x14, 0x70, -1, 30000, DEMUX_ONE_SHOT);
  }
  si_pmtTimeout(input, in, filter);
}

void storeSection(int input, SiInput& in, int filter, const uint8_t* s);

}  // namespace

void siSetDiskPresentHook(SiDiskPresentHook hook) { si_state().diskPresent = hook; }

void siSetProductVariant(int variant) {
  std::lock_guard lock(si_state().lock);
  si_state().variant = variant;
}

void siSetAcceptHook(SiAcceptHook hook) { si_state().acceptHook = hook; }

int si_startFilter(int input, uint16_t pid, uint16_t selector, int extension, uint32_t timeout, uint32_t mode,
                   DemuxCallback callback) {
  // A result of -1 from demux_hasFilter means this input already filters the PID.
  if (demux_hasFilter(pid, input) == -1) return -2;
  int f = demux_allocSectionFilter(input);
  if (f < 0) return -1;
  SectionFilterSettings settings;
  settings.pid = pid;
  settings.tableSelector = selector;
  if (extension >= 0) {
    // Bytes 3-4 (table_id_extension) must equal the extension under a full mask. An extension of
    // -1 leaves them unmatched.
    settings.match[3] = static_cast<uint8_t>(extension >> 8), settings.match[4] = static_cast<uint8_t>(extension);
    settings.mask[3] = settings.mask[4] = 0xFF;
  }
  settings.timeout = timeout;
  settings.mode = mode;
  demux_setFilter(f, &settings);
  demux_setCallback(f, callback ? callback : siSectionArrived);
  demux_start(f);
  return f;
}

int siStartInput(int input, bool startFilters) {
  if (input < 0 || input >= kSiInputs) return -1;
  SiState& st = si_state();
  // The disk hook is asked before the lock is taken, as si_diskPresent requires.
  const bool disk = si_diskPresent();
  {
    std::lock_guard lock(st.lock);
    st.current = input;
    // restarting is set before the filters are released, so callbacks arriving meanwhile return
    // without touching the store.
    st.inputs[input].restarting = true;
  }
  demux_releaseOwner(input);  // calls back with no section: outside the lock
  std::lock_guard lock(st.lock);
  SiInput& in = st.inputs[input];
  siStore_close(&in.store);
  siStore_close(&in.multi);
  // The new store is opened first because `in = SiInput{}` replaces every field, clearing
  // restarting and every filter handle.
  SiStore store;
  siStore_open(&store);
  in = SiInput{};
  in.store = store;
  if (!startFilters) return 0;
  in.pat = si_startFilter(input, 0x0000, 0x00, -1, 1000, DEMUX_CONTINUOUS);
  in.sdt = si_startFilter(input, 0x0011, 0x42, -1, 1000, DEMUX_CONTINUOUS);
  in.nit = si_startFilter(input, 0x0010, 0x40, -1, 1000, DEMUX_CONTINUOUS);
  in.cat = si_startFilter(input, 0x0001, 0x01, -1, 1000, DEMUX_CONTINUOUS);
  // With a disk, this filter is not started. siSetScheduleWanted's filter then selects
  // present/following sections as well as the schedule.
  if (!disk) in.eitPf = si_startFilter(input, 0x0012, kSelectAnyButMatch, -1, 2000, DEMUX_CONTINUOUS);
  return 0;
}

void siSectionArrived(int filter, const uint8_t* s, int length) {
  int input = demux_filterOwner(filter);
  if (input < 0 || input >= kSiInputs) return;
  SiState& st = si_state();
  ClockSetting clock;
  const SiAcceptHook accept = st.acceptHook.load();
  // The accept hook runs before the lock, like every hook. A refused time section still reaches
  // onTimeSection, which restarts the one-shot filter.
  const bool refused = accept && s && si_sectionValid(s, length) && (si_tableId(s) == 0x70 || si_tableId(s) == 0x73) &&
                       !accept(s, length);
  {
    std::lock_guard lock(st.lock);
    SiInput& in = st.inputs[input];
    if (in.restarting) return;
    // Every callback, time-outs included, first retries the PMT groups, the watched filters and
    // the TOT filter that are still waiting for a free filter.
    si_startPmtFilters(input, in);  // groups still waiting for a free filter
    si_watchMonitored(input, in);
    askForTime(input, in);
    // A null section is the filter's time-out.
    if (!s) return onTimeout(input, in, filter);
    if (!si_sectionValid(s, length)) return;
    int table = si_tableId(s);
    if (table != 0x70 && table != 0x73) return storeSection(input, in, filter, s);
    // Once clockSet is true, later time sections of this tuning are dropped.
    if (!in.clockSet) clock = onTimeSection(in, s, length, refused);
  }
  // clock_set runs after the lock is released, since telling its listener may wait.
  if (clock.year >= 0)
    clock_set(clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second, clock.code);
}

namespace {

void storeSection(int input, SiInput& in, int filter, const uint8_t* s) {
  int table = si_tableId(s);
  char name[40];
  if (!si_entryName(s, name, sizeof name)) return;
  if (table == 0x00)
    onPat(input, in, s, name);
  else if (table == 0x02)
    onPmt(input, in, filter, s, name);
  else if (table == 0x42)
    onWholeTable(input, in, in.sdt, s, name, "SDT", sdtName, SI_SDT_CHANGED);
  else if (table == 0x40)
    onWholeTable(input, in, in.nit, s, name, "NIT", nitName, SI_NIT_CHANGED);
  else if (table == 0x4E || table == 0x4F) {
    // For an EIT section, total - 3 is section_length. A length of 15 (11 header bytes plus the
    // CRC) has no events and is not stored.
    if (si_sectionTotal(s) - 3 > 15) siStore_put(&in.store, name, s);
  } else if (filter != in.eitPf)  // the present/following filter sees every EIT but keeps only its own
    siStore_put(&in.store, name, s);
}

}  // namespace

// The section is checked and named before the lock is taken. Only the store write needs the lock.
SiPut siStoreSection(int input, const uint8_t* s, int length) {
  if (input < 0 || input >= kSiInputs || !si_sectionValid(s, length)) return SiPut::Failed;
  char name[40];
  if (!si_entryName(s, name, sizeof name)) return SiPut::Failed;
  std::lock_guard lock(si_state().lock);
  return siStore_put(&si_state().inputs[input].store, name, s);
}

void siWithStore(int input, void (*fn)(const SiStore*, void*), void* user) {
  if (input < 0 || input >= kSiInputs) return;
  std::lock_guard lock(si_state().lock);
  fn(&si_state().inputs[input].store, user);
}

int siEpgCacheState(int input) {
  std::lock_guard lock(si_state().lock);
  return input >= 0 && input < kSiInputs ? si_state().inputs[input].epgCacheState : 0;
}

void siSetEpgCacheState(int input, int state) {
  std::lock_guard lock(si_state().lock);
  if (input >= 0 && input < kSiInputs) si_state().inputs[input].epgCacheState = state;
}

void siDropSchedule(int input) {
  if (input < 0 || input >= kSiInputs) return;
  std::lock_guard lock(si_state().lock);
  siStore_drop(&si_state().inputs[input].store, "EIT_SCHED_");
}

bool siPatSeen(int input) {
  std::lock_guard lock(si_state().lock);
  return input >= 0 && input < kSiInputs && si_state().inputs[input].patSeen;
}

bool siClockSet(int input) {
  std::lock_guard lock(si_state().lock);
  return input >= 0 && input < kSiInputs && si_state().inputs[input].clockSet;
}

SiTable* si_copyTable(int input, SiNameOf nameOf, const void* key) {
  if (input < 0 || input >= kSiInputs) return nullptr;
  std::lock_guard lock(si_state().lock);
  return siStore_copyComplete(&si_state().inputs[input].store, nameOf, key);
}

SiTable* siGetPat(int input) { return si_copyTable(input, patName, nullptr); }
SiTable* siGetPmt(int program, int input) { return si_copyTable(input, pmtName, &program); }
SiTable* siGetNit(int input) { return si_copyTable(input, nitName, nullptr); }
SiTable* siGetSdt(int input) { return si_copyTable(input, sdtName, nullptr); }

int siSetScheduleWanted(bool on, int input, bool force) {
  if (input < 0 || input >= kSiInputs) return -1;
  SiState& st = si_state();
  const bool disk = si_diskPresent();
  std::lock_guard lock(st.lock);
  // With a disk, the request is ignored unless forced. Otherwise both EIT filters are freed, and
  // eitPf is not started again here.
  if (!force && disk) return 0;
  SiInput& in = st.inputs[input];
  in.scheduleWanted = on;
  si_freeFilter(in.eitPf);
  si_freeFilter(in.schedule);
  // With a disk, the one filter selects both present/following and schedule sections of the actual
  // transport. Without one, it selects the schedule only.
  if (on)
    in.schedule =
        si_startFilter(input, 0x0012, disk ? kSelectEitPfSchedActual : kSelectSchedActual, -1, 1000, DEMUX_CONTINUOUS);
  return 0;
}
