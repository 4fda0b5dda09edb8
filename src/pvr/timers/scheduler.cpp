#include "pvr/timers/scheduler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "broadcast/tv/tv_held_timer.h"
#include "devices/flash/flash_store.h"
#include "gui/core/app_events.h"
#include "pvr/timers/time_events.h"
#include "pvr/timers/timer_handlers.h"
#include "pvr/timers/timer_hooks.h"
#include "pvr/timers/timer_repeat.h"
#include "pvr/timers/timer_store.h"
#include "runtime/time/clock.h"
#include "store/thread.h"

namespace {

constexpr int kMessageWake = 1, kMessageStop = 2;
constexpr int64_t kLongestWait = 5;    // seconds
constexpr int64_t kFarDeadline = 300;  // a timer further off waits in 5 s steps
constexpr int kOverdueWaitMs = 500;
constexpr int64_t kRepostSeconds = 5;

struct Queue {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<int> messages;
};
Queue g_queue;

std::mutex g_handlersLock;
std::map<uint32_t, TimerHandler> g_handlers;
std::once_flag g_created;

std::mutex g_threadLock;  // guards g_thread and g_stopping
Thread* g_thread = nullptr;
bool g_stopping = false;  // a stop is under way: wakes do nothing
bool g_closed = false;    // shut down: wakes do nothing until the scheduler is opened again
std::atomic<uint64_t> g_fired{0};
std::atomic<uint64_t> g_passes{0};

// The last recording announced as over, and when (F2: no flood of events while it is stopped).
uint32_t g_announcedId = 0;
int64_t g_announcedAt = 0;

void send(int type) {
  std::lock_guard guard(g_queue.lock);
  g_queue.messages.push_back(type);
  g_queue.arrived.notify_all();
}

// Waits for a message; timeoutMs < 0 without limit. The message, or 0 on time-out.
int receive(int64_t timeoutMs) {
  std::unique_lock wait(g_queue.lock);
  auto any = [] { return !g_queue.messages.empty(); };
  if (timeoutMs < 0)
    g_queue.arrived.wait(wait, any);
  else if (!g_queue.arrived.wait_for(wait, std::chrono::milliseconds(timeoutMs), any))
    return 0;
  int type = g_queue.messages.front();
  g_queue.messages.pop_front();
  return type;
}

int onMessage(int type) { return type == kMessageStop ? 0 : 1; }

struct RecordingEnd {
  uint32_t id = 0;
  int64_t end = 0;
};

// The running recording that ends first (finished ones and those without an end skipped).
std::optional<RecordingEnd> firstRecordingEnd() {
  auto running = timersRecorder().running;
  if (!running) return std::nullopt;
  TimerRunningRecording r[8];
  int n = std::min(running(r, 8), 8);
  std::optional<RecordingEnd> first;
  for (int i = 0; i < n; ++i) {
    if (r[i].finished || r[i].duration < 0) continue;
    int64_t end = r[i].start + r[i].duration;
    if (!first || end < first->end) first = RecordingEnd{r[i].id, end};
  }
  return first;
}

void announceEnd(const RecordingEnd& r, int64_t now) {
  if (now < r.end) return;
  // A clock set back counts as time passed: the end is announced again rather than never.
  if (r.id == g_announcedId && now >= g_announcedAt && now - g_announcedAt < kRepostSeconds) return;
  g_announcedId = r.id;
  g_announcedAt = now;
  timersPost(kAppRecordingTimeOver, r.id);
}

// Waits until `deadline` seconds from now (none: until a message), shortened by the end of a running
// recording and of the held switch timer. 1 to look again, 0 to end.
int waitFor(std::optional<int64_t> deadline) {
  int64_t now = timersNow();
  std::optional<RecordingEnd> recording = firstRecordingEnd();
  bool recordingFirst = false;
  if (recording && (!deadline || recording->end - now < *deadline)) {
    deadline = recording->end - now;
    recordingFirst = true;
  }
  TvHeldTimer held;
  if (tvHeldTimer(now, &held)) {
    int64_t left = tvHeldTimerRemaining(now);
    if (!deadline || left < *deadline) {
      deadline = left;
      recordingFirst = false;
    }
  }
  if (deadline && *deadline <= 0) {
    if (recordingFirst) announceEnd(*recording, now);
    tvHeldTimerExpire(now);
    int type = receive(kOverdueWaitMs);
    return type ? onMessage(type) : 1;
  }
  int64_t seconds = deadline ? std::min(*deadline, kLongestWait) : -1;
  int type = receive(seconds < 0 ? -1 : seconds * 1000);
  if (type) return onMessage(type);
  now = timersNow();
  if (recordingFirst) announceEnd(*recording, now);
  tvHeldTimerExpire(now);
  return 1;
}

// Fires the timer: moves or deletes the stored one and saves, flushes, then runs the handler on the
// copy.
void fire(const TimerValues& due) {
  TimerValues copy;
  {
    storeLock();
    RecordRef<Timer> stored = timerGet(due.id);
    if (!stored || stored->start != due.start) {
      // Edited or removed meanwhile: look again.
      storeUnlock();
      return;
    }
    copy = timerValues(*stored.get());
    if (!timerReschedule(*stored.get(), timersNow(), timersLocalOffset())) timerRemove(stored.get());
    timerSave();
    storeUnlock();
  }
  if (copy.origin != kTimerOriginRecordKey) {
    auto flush = timersUi().flush;
    int wait = copy.target == kTimerToUsb ? 1 : 0;
    if (flush)
      flush(wait);
    else
      flash_flush(wait);
  }
  ++g_fired;
  TimerHandler handler = nullptr;
  {
    std::lock_guard guard(g_handlersLock);
    auto it = g_handlers.find(copy.kind);
    if (it != g_handlers.end()) handler = it->second;
  }
  if (handler) handler(copy);
}

int schedulerPass() {
  std::vector<TimerValues> due = timerListFuture(timersNow());
  if (due.empty()) return waitFor(std::nullopt);  // the body runs again: it lists anew
  const TimerValues& first = due.front();
  int64_t d = first.start - timersNow();
  if (d < -kTimerLateSeconds) {
    // Purged here and now: left for the next wake, it would be listed again at once, in a loop.
    timerPurge(timersNow());
    return 1;
  }
  if (d <= 0) {
    fire(first);
    return 1;
  }
  return waitFor(std::min(d, kFarDeadline));
}

int schedulerBody(void*) {
  if (auto refresh = timersRecorder().refresh) refresh();
  int again = schedulerPass();
  ++g_passes;
  return again;
}

}  // namespace

void schedulerGet() {
  std::call_once(g_created, [] {
    std::lock_guard guard(g_handlersLock);
    g_handlers[kTimerRecordOrSwitch] = timerHandleRecordOrSwitch;
    g_handlers[kTimerStandby] = timerHandleStandby;
    g_handlers[kTimerSoftwareCheck] = timerHandleSoftwareCheck;
  });
  timeEventsRegister();
}

void schedulerSetHandler(uint32_t kind, TimerHandler handler) {
  schedulerGet();
  std::lock_guard guard(g_handlersLock);
  if (handler)
    g_handlers[kind] = handler;
  else
    g_handlers.erase(kind);
}

void schedulerWake() {
  schedulerGet();
  std::lock_guard guard(g_threadLock);
  if (g_stopping || g_closed) return;
  if (!g_thread) g_thread = threadNew(schedulerBody);
  if (!g_thread) return;
  if (!threadIsRunning(g_thread)) {
    {
      std::lock_guard queue(g_queue.lock);
      g_queue.messages.clear();
    }
    // The task is not running: its own state can be reset here.
    g_announcedId = 0;
    g_announcedAt = 0;
    threadStart(g_thread, "appScheduler", nullptr);
    return;
  }
  timerPurge(timersNow());
  send(kMessageWake);
}

void schedulerStop() {
  Thread* thread = nullptr;
  {
    std::lock_guard guard(g_threadLock);
    std::swap(thread, g_thread);
    g_stopping = thread != nullptr;
  }
  if (!thread) return;
  // Not under g_threadLock: a handler that is finishing may still wake the scheduler (it is ignored).
  if (threadIsRunning(thread)) {
    send(kMessageStop);
    threadJoin(thread, 10000);
  }
  object_delete(thread);
  std::lock_guard guard(g_threadLock);
  g_stopping = false;
}

void schedulerClose() {
  {
    std::lock_guard guard(g_threadLock);
    g_closed = true;
  }
  schedulerStop();
}

void schedulerOpen() {
  std::lock_guard guard(g_threadLock);
  g_closed = false;
}

bool schedulerRunning() {
  std::lock_guard guard(g_threadLock);
  return g_thread && threadIsRunning(g_thread);
}

uint64_t schedulerFired() { return g_fired.load(); }
uint64_t schedulerPasses() { return g_passes.load(); }
