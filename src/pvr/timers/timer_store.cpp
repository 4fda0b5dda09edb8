/*
 * Keeps the timers in a record repository guarded by the store lock, opening it on demand with a
 * fixed header. The scheduler's queries get TimerValues copies sorted by start, then id. Each save
 * sets a changed flag, which timerTakeChanged reads and clears. Time and local offset come from
 * registered hooks, or else from the system clock and the configuration. Purging moves pattern
 * timers past missed occurrences and removes the others once they are more than kTimerLateSeconds
 * overdue.
 */
#include "pvr/timers/timer_store.h"

#include <algorithm>
#include <atomic>

#include "pvr/timers/timer_repeat.h"
#include "runtime/time/clock.h"
#include "store/channels/database.h"
#include "store/config/config.h"

namespace {

// The descriptor that timerRegisterKind describes to the database; its writer is timerWrite.
const RecordKind kTimerKind{"Timer", Timer::kClassId, timerVersions(), nullptr, timerWrite, nullptr, nullptr};
// Written when the repository first opens and again before every save.
constexpr uint32_t kTimerHeader[4] = {0, 0, 0, 1};

// Atomic, so one task can set the hooks while another reads them.
std::atomic<int64_t (*)()> g_now{nullptr};
std::atomic<int64_t (*)()> g_offset{nullptr};
std::atomic<bool> g_changed{false};

// Guards nest: timerSave takes one and calls timerOpen, which takes another, and timerUpdate calls
// timerSave inside its own.
class StoreGuard {
 public:
  StoreGuard() { storeLock(); }
  ~StoreGuard() { storeUnlock(); }
  StoreGuard(const StoreGuard&) = delete;
  StoreGuard& operator=(const StoreGuard&) = delete;
};

// Calls fn with every stored timer (the store lock held by the caller).
template <class F>
void forEachTimer(F fn) {
  // The list holds references; fn gets the stored record itself, so changes it makes stay in the
  // repository after the list is destroyed.
  List* all = timerList(nullptr);
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    fn(*static_cast<Timer*>(recordOf(v)));
  }
  if (all) {
    clearAndDestroy(all);
    object_delete(all);
  }
}

// Kinds 17..32 are left alone by timerPurge.
bool neverPurged(const Timer& t) { return t.kind >= 17 && t.kind <= 32; }

bool byStart(const TimerValues& a, const TimerValues& b) {
  // Equal starts are ordered by id, so the result does not depend on repository order.
  return a.start != b.start ? a.start < b.start : a.id < b.id;
}

}  // namespace

template <>
const RecordKind& kindOf<Timer>() {
  return kTimerKind;
}

void timersSetClock(const TimerClock& clock) {
  g_now = clock.now;
  g_offset = clock.localOffset;
}

int64_t timersNow() {
  auto now = g_now.load();
  return now ? now() : clock_now();
}

int64_t timersLocalOffset() {
  auto offset = g_offset.load();
  if (offset) return offset();
  RecordRef<Configuration> config = configGet();
  return localOffsetSeconds(config.get());
}

int timerOpen() {
  StoreGuard guard;
  // The header is set only on the first open.
  if (repositoryIsOpen(kTimerKind.name)) return 1;
  if (!Records<Timer>::open()) return 0;
  repositorySetHeader(kTimerKind.name, kTimerHeader);
  return 1;
}

int timerSave() {
  StoreGuard guard;
  if (!timerOpen()) return 0;
  repositorySetHeader(kTimerKind.name, kTimerHeader);
  int saved = Records<Timer>::save();
  g_changed = true;
  return saved;
}

bool timerTakeChanged() { return g_changed.exchange(false); }

// The returned reference is meant to be used under the caller's store lock, as timerCopy and
// timerSetSleep do.
RecordRef<Timer> timerGet(uint32_t id) {
  timerOpen();
  return Records<Timer>::get(id);
}

bool timerCopy(uint32_t id, TimerValues* out) {
  StoreGuard guard;
  RecordRef<Timer> t = timerGet(id);
  if (!t) return false;
  if (out) *out = timerValues(*t.get());
  return true;
}

List* timerList(Filter* filter) {
  timerOpen();
  return Records<Timer>::list(filter);
}

int timerAdd(Timer* timer) {
  StoreGuard guard;
  if (!timer || !timerOpen()) return 0;
  // A duplicate id returns 0 and leaves the timer with the caller, who must delete it.
  if (Records<Timer>::get(timer->serial)) return 0;
  return Records<Timer>::add(timer);
}

int timerRemove(Timer* timer) {
  StoreGuard guard;
  if (!timer || !timerOpen()) return 0;
  return Records<Timer>::remove(timer);
}

int timerCount() {
  timerOpen();
  return Records<Timer>::count();
}

int timerUpdate(const TimerValues& original, const TimerValues& edited) {
  StoreGuard guard;
  if (!timerOpen()) return 0;
  TimerValues merged = edited;
  // When the original id is no longer stored, the edited values are stored as a new record under
  // that id.
  if (!timerMerge(original, &merged)) {
    auto* t = recordNew<Timer>(original.id);
    if (!t) return 0;
    timerAssign(*t, edited);
    if (!Records<Timer>::add(t)) {
      object_delete(t);
      return 0;
    }
    return timerSave();
  }
  RecordRef<Timer> stored = Records<Timer>::get(original.id);
  if (!stored) return 0;
  timerAssign(*stored.get(), merged);
  return timerSave();
}

bool timerMerge(const TimerValues& original, TimerValues* edited) {
  StoreGuard guard;
  RecordRef<Timer> stored = Records<Timer>::get(original.id);
  if (!stored || !edited) return false;
  // The scheduler moves start, repeat mode and repeat count; keep its values unless the screen
  // changed that field itself.
  if (edited->start == original.start) edited->start = stored->start;
  if (edited->repeat == original.repeat) edited->repeat = stored->repeat;
  if (edited->repeatCount == original.repeatCount) edited->repeatCount = stored->repeatCount;
  return true;
}

std::vector<TimerValues> timerListFuture(int64_t now) {
  std::vector<TimerValues> out;
  StoreGuard guard;
  forEachTimer([&](const Timer& t) {
    if (t.start >= now - kTimerLateSeconds) out.push_back(timerValues(t));
  });
  std::sort(out.begin(), out.end(), byStart);
  return out;
}

bool timerNext(int64_t now, TimerValues* out) {
  std::vector<TimerValues> open;
  {
    StoreGuard guard;
    forEachTimer([&](const Timer& t) {
      // A timer still running is open; for example, start now-600 and duration 3600 ends at
      // now+3000. A zero-duration timer is open only while it is no more than the late margin
      // overdue.
      if (timerEnd(t) > now || (t.duration == 0 && t.start >= now - kTimerLateSeconds)) open.push_back(timerValues(t));
    });
  }
  if (open.empty()) return false;
  std::sort(open.begin(), open.end(), byStart);
  if (out) *out = open.front();
  return true;
}

int timerPurge(int64_t now) {
  StoreGuard guard;
  int removed = 0;
  bool changed = false;
  int64_t offset = timersLocalOffset();
  std::vector<Timer*> gone;
  forEachTimer([&](Timer& t) {
    // Any timer handled here counts as a change, so timers that were only caught up are saved as
    // well.
    if (t.start >= now - kTimerLateSeconds || neverPurged(t)) return;
    changed = true;
    // Timers are removed after the walk, not while the list is being iterated.
    if (!timerCatchUp(t, now, offset)) gone.push_back(&t);
  });
  // The list's references are gone, but the repository still holds each timer until removed here.
  for (Timer* t : gone) removed += Records<Timer>::remove(t);
  if (changed) timerSave();
  return removed;
}

int64_t timerSecondsToNext(int64_t now, int* target) {
  StoreGuard guard;
  std::vector<TimerValues> open;
  bool sleepTimer = false;
  forEachTimer([&](const Timer& t) {
    // The sleep timer never wakes the receiver.
    if (t.serial == kSleepTimerId) {
      sleepTimer = true;
      return;
    }
    // A timer more than 300 s overdue never fires any more: it does not wake the receiver.
    if (t.start >= now - kTimerLateSeconds) open.push_back(timerValues(t));
  });
  if (open.empty()) {
    // When the sleep timer is the only stored timer, it is removed and saved.
    if (sleepTimer && timerCount() == 1) {
      RecordRef<Timer> sleep = Records<Timer>::get(kSleepTimerId);
      if (sleep && Records<Timer>::remove(sleep.get())) timerSave();
    }
    return 0;
  }
  const TimerValues& next = *std::min_element(open.begin(), open.end(), byStart);
  if (target) *target = next.target;
  // A timer up to 300 s overdue gives 1 rather than 0 or a negative wait: start now-100 returns 1.
  return next.start > now ? next.start - now : 1;
}

void timerRemoveOfChannel(uint32_t channelId) {
  StoreGuard guard;
  std::vector<Timer*> gone;
  forEachTimer([&](Timer& t) {
    if (t.channelId == channelId) gone.push_back(&t);
  });
  for (Timer* t : gone) Records<Timer>::remove(t);
  if (!gone.empty()) timerSave();
}

// Also lets the database open the timer repository through timerOpen.
void timerRegisterKind() {
  kindDescribe(kTimerKind);
  databaseRegisterOpen(kTimerKind.name, timerOpen);
}
