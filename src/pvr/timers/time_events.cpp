/*
 * Handles the receiver clock's events by reason code. Codes 0, 6, 7 and 8 settle the broadcast
 * offset and move pattern timers by any change, run the registered callbacks, run the code 4 path,
 * post calendar reminders and mark the clock as set. Code 1 posts reminders and wakes the
 * scheduler, code 4 runs the daily check then wakes the scheduler, and code 5 records the clock
 * base. Callbacks and the daily check are copied under g_lock and run without it.
 */
#include "pvr/timers/time_events.h"

#include <atomic>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "gui/core/app_events.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_hooks.h"
#include "pvr/timers/timer_repeat.h"
#include "pvr/timers/timer_store.h"
#include "runtime/time/clock.h"
#include "runtime/time/mjd.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

constexpr int64_t kSummerOffset = 7200, kWinterOffset = 3600;

std::mutex g_lock;
std::vector<ClockChangeCallback> g_callbacks;
void (*g_dailyCheck)() = nullptr;
std::atomic<int64_t> g_clockBase{0};
std::atomic<bool> g_clockSet{false};
std::once_flag g_registered;
// A pair is inserted only once, so its presence stops a second reminder for that entry on that
// day.
std::set<std::pair<uint32_t, uint32_t>> g_reminded;  // (entry id, day)

// Stores the broadcast's offset when the configuration takes it from there; the change in seconds.
int64_t takeBroadcastOffset(int reason) {
  // Only codes 7 and 8 can change the offset; every other code returns 0, so no timers move.
  if (reason != 7 && reason != 8) return 0;
  Configuration* copy = configCopy();
  if (!copy) return 0;
  int64_t delta = 0;
  // The configuration's "offset from the broadcast" switch.
  if (copy->setting52 != 0) {
    int64_t before = localOffsetSeconds(copy);
    // The daylight part is zeroed so that the whole offset comes from the value set next.
    copy->daylightOffset = 0;
    setTimeOffsetSeconds(copy, static_cast<int32_t>(reason == 7 ? kWinterOffset : kSummerOffset));
    // For example, a local offset going from 3600 to 7200 gives delta 3600; with no change nothing
    // is stored.
    delta = localOffsetSeconds(copy) - before;
    if (delta != 0) configStore(copy);
  }
  object_delete(copy);
  return delta;
}

void runCallbacks(int reason) {
  std::vector<ClockChangeCallback> callbacks;
  {
    std::lock_guard guard(g_lock);
    callbacks = g_callbacks;
  }
  for (auto cb : callbacks) cb(reason);
}

}  // namespace

void timeEventsRegister() {
  std::call_once(g_registered, [] { clock_setListener(timeEventHandle); });
}

void timeEventsAddCallback(ClockChangeCallback callback) {
  std::lock_guard guard(g_lock);
  g_callbacks.push_back(callback);
}

void timeEventsSetDailyCheck(void (*check)()) {
  std::lock_guard guard(g_lock);
  g_dailyCheck = check;
}

int64_t timeEventsClockBase() { return g_clockBase.load(); }
bool timeEventsClockSet() { return g_clockSet.load(); }

void timeEventHandle(int reason) {
  switch (reason) {
    case 0:
    case 6:
    case 7:
    case 8: {
      // The offset is settled and the timers are moved before any callback runs.
      if (int64_t delta = takeBroadcastOffset(reason)) timersFollowOffsetChange(delta);
      runCallbacks(reason);
      // Running the handler again with code 4 gives every clock setting the daily check and a
      // scheduler wake.
      timeEventHandle(4);
      calendarRemind(timersNow());
      g_clockSet = true;
      return;
    }
    case 1:
      calendarRemind(timersNow());
      g_clockSet = true;
      schedulerWake();
      return;
    case 4: {
      void (*check)() = nullptr;
      {
        std::lock_guard guard(g_lock);
        check = g_dailyCheck;
      }
      if (check) check();
      schedulerWake();
      return;
    }
    case 5:
      g_clockBase = clock_now();
      return;
    default:
      return;
  }
}

int timersFollowOffsetChange(int64_t delta) {
  if (delta == 0) return 0;
  int moved = 0;
  storeLock();
  List* all = timerList(nullptr);
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    auto* t = static_cast<Timer*>(recordOf(v));
    if (!timerHasPattern(*t)) continue;
    // Example: at 18:00 UTC with offset 3600 (19:00 local), a delta of 3600 moves the start to
    // 17:00 UTC, which is still 19:00 local. One-off timers keep their UTC start.
    t->start -= delta;
    ++moved;
  }
  if (all) {
    clearAndDestroy(all);
    object_delete(all);
  }
  if (moved) timerSave();
  storeUnlock();
  return moved;
}

int calendarRemind(int64_t now) {
  // The day is the Modified Julian Day of local time, not of UTC.
  uint32_t today = time_toMjd(now + timersLocalOffset());
  std::vector<uint32_t> due;
  List* entries = Records<CalendarEntry>::list();
  for (ListPos p = firstPos(entries); p; p = nextPos(entries, p)) {
    ListValue v = nullptr;
    valueAt(entries, p, &v);
    auto* e = static_cast<CalendarEntry*>(recordOf(v));
    if (e->dayKey == today) due.push_back(e->serial);
  }
  if (entries) {
    clearAndDestroy(entries);
    object_delete(entries);
  }
  int posted = 0;
  for (uint32_t id : due) {
    {
      std::lock_guard guard(g_lock);
      // insert reports false for a pair that is already present, and that entry is skipped.
      if (!g_reminded.insert({id, today}).second) continue;
    }
    timersPost(kAppTimerPrompt, id);
    ++posted;
  }
  return posted;
}
