// Event sections in batches for the guide, and the one-shot multi-section read.
#include <cstdio>
#include <mutex>

#include "broadcast/si/si_internal.h"
#include "broadcast/si/si_section.h"
#include "runtime/process.h"

namespace {

constexpr int kBatch = 100;

int bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }

bool isSchedule(const uint8_t* s, const void*) { return si_tableId(s) >= 0x50 && si_tableId(s) <= 0x5F; }
bool isGuideTable(const uint8_t* s, const void*) { return si_tableId(s) == 0x4E || isSchedule(s, nullptr); }

// The end of the section's last event (receiver seconds), or -1 without events.
int64_t lastEventEnd(const uint8_t* s) {
  int64_t end = -1;
  const uint8_t* stop = s + si_sectionTotal(s) - 4;
  // Events start at byte 14, each a 12-byte header (event id, start as MJD plus BCD hours,
  // minutes, seconds, BCD duration, 12-bit descriptor length) before its descriptors. MJD 40587 is
  // 1 January 1970, so day 40588 at 01:00:00 gives 90000.
  for (const uint8_t* e = s + 14; e + 12 <= stop; e += 12 + (((e[10] & 0x0F) << 8) | e[11])) {
    int64_t start =
        static_cast<int64_t>(((e[2] << 8) | e[3]) - 40587) * 86400 + bcd(e[4]) * 3600 + bcd(e[5]) * 60 + bcd(e[6]);
    // A duration of 01 30 00 adds 5400 s; the last event's end is returned, not the greatest one.
    end = start + bcd(e[7]) * 3600 + bcd(e[8]) * 60 + bcd(e[9]);
  }
  return end;
}

struct From {
  int64_t time;
  bool started = false;
};

bool fromTime(const uint8_t* s, const void* user) {
  From& f = *static_cast<From*>(const_cast<void*>(user));
  if (!isGuideTable(s, nullptr)) return false;
  // Latches: from the first guide section whose last event ends at or after the time, every later
  // guide section is kept, relying on the store's start-time order.
  if (!f.started && lastEventEnd(s) >= f.time) f.started = true;
  return f.started;
}

struct Skip {
  int skip;
};

bool afterCursor(const uint8_t* s, const void* user) {
  if (!isSchedule(s, nullptr)) return false;
  Skip& k = *static_cast<Skip*>(const_cast<void*>(user));
  // Only schedule sections count. With skip 2 the first two return false (2 to 1, then 1 to 0),
  // and the third and later return true.
  return k.skip-- <= 0;
}

void mulName(int n, const void*, char* name, int size) { std::snprintf(name, static_cast<size_t>(size), "MUL%02x", n); }

void multiArrived(int filter, const uint8_t* s, int length) {
  int input = demux_filterOwner(filter);
  if (input < 0 || input >= kSiInputs || !s || !si_sectionValid(s, length)) return;
  char name[8];
  // Filed by section number, so a repeat of a stored number is kept or replaced by version rather
  // than added.
  mulName(si_sectionNumber(s), nullptr, name, sizeof name);
  std::lock_guard lock(si_state().lock);
  siStore_put(&si_state().inputs[input].multi, name, s);
}

}  // namespace

SiTable* siNextScheduleBatch(int input) {
  if (input < 0 || input >= kSiInputs) return nullptr;
  SiState& st = si_state();
  const bool disk = si_diskPresent();
  std::lock_guard lock(st.lock);
  SiInput& in = st.inputs[input];
  // Without a disk, batches are handed out only when the schedule was asked for.
  if (!disk && !in.scheduleWanted) return nullptr;
  Skip skip{in.scheduleCursor};
  SiTable* batch = siStore_copyMatching(&in.store, "EIT_SCHED_", afterCursor, &skip, kBatch);
  // The cursor moves past what was handed out, so 200 with a batch of 100 becomes 300; an empty
  // result resets it and the next call starts over.
  in.scheduleCursor = batch ? in.scheduleCursor + siTable_count(batch) : 0;
  return batch;
}

SiTable* siScheduleFrom(int input, int64_t time) {
  if (input < 0 || input >= kSiInputs) return nullptr;
  From from{time};
  std::lock_guard lock(si_state().lock);
  return siStore_copyMatching(&si_state().inputs[input].store, "EIT", fromTime, &from, kBatch);
}

SiTable* siReadAll(uint16_t pid, int table, int extension, int input) {
  if (input < 0 || input >= kSiInputs) return nullptr;
  SiState& st = si_state();
  {
    std::lock_guard lock(st.lock);
    // Each read starts from an empty store, so sections left from an earlier read cannot complete
    // it.
    siStore_close(&st.inputs[input].multi);
    siStore_open(&st.inputs[input].multi);
  }
  int f = si_startFilter(input, pid, static_cast<uint16_t>(table), extension, 2000, DEMUX_CONTINUOUS, multiArrived);
  if (f < 0) return nullptr;
  SiTable* result = nullptr;
  int count = 0;
  for (int quiet = 0; quiet < 400 && !result; ++quiet) {  // 2000 ms without a new section ends the wait
    process_sleep(5);
    std::lock_guard lock(st.lock);
    const SiStore& multi = st.inputs[input].multi;
    // Any new section restarts the quiet count; the loop also ends as soon as sections 0 to last
    // are all in.
    if (siStore_count(&multi) != count) count = siStore_count(&multi), quiet = 0;
    result = siStore_copyComplete(&multi, mulName, nullptr);
  }
  demux_free(f);
  return result;
}
