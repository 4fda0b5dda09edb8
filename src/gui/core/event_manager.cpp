/*
 * Holds the singleton event manager: a queue of posted events and a tick subject, both served by
 * one task that runs eventManagerRunCycle and then sleeps kTickCycleMs. Posting an event or
 * starting ticks starts the task under the queue lock. The task ends itself, under both locks,
 * once the queue is empty and nothing ticks, or when shutdown asks. Posted events name their
 * target by serial, so a target destroyed before delivery is skipped. The toolkit lock is taken
 * before the queue lock, and the queue lock is released before any event is delivered.
 */
#include "gui/core/event_manager.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/gui_lock.h"
#include "gui/core/key_hook.h"
#include "gui/core/live_objects.h"
#include "runtime/input/input.h"
#include "runtime/pool_allocator.h"
#include "runtime/process.h"

namespace {

// One queued event, held by value together with its own copy of the payload.
struct Posted {
  uint32_t target;        // the container's serial
  uint32_t windowSerial;  // kinds 27 and 52: p1's serial when posted
  int32_t kind;
  // Tells a null payload apart from a zeroed one, both when delivering and when merging posts.
  bool hasPayload;
  EventPayload payload;
};

// Serialises creation and shutdown; the fast path of eventManagerGet reads g_manager without it.
std::mutex g_singleton;
std::atomic<EventManager*> g_manager{nullptr};

}  // namespace

struct EventManager::Private {
  std::mutex queueLock;  // taken after the toolkit lock, never held while an event is delivered
  std::deque<Posted, PoolAllocator<Posted, POOL_FTA_APPLICATION>> queue;
  bool running = false;   // a task runs (or is being started)
  bool stopping = false;  // shutdown: the task ends at its next check
  bool hold = false;      // tests: start no task
  // Shutdown waits on this until running turns false.
  std::condition_variable ended;
};

namespace {

void tickTask(void* argument);

// Under the queue lock: starts the task unless one runs. A task that cannot start leaves the work to
// the next post or ticksStart.
void startTaskLocked(EventManager* m) {
  // running is set before process_create, so a concurrent post under the same lock does not start
  // a second task. It is reset on failure so that a later call can try again.
  EventManager::Private* p = m->priv;
  if (p->running || p->hold || p->stopping) return;
  p->running = true;
  if (process_create(tickTask, m, 0, 8192, "appEventManagerTick") < 0) p->running = false;
}

// Callers hold both locks: subjectCount reads the tick subject's map and the queue is read
// directly.
bool hasWork(EventManager* m) { return !m->priv->queue.empty() || subjectCount(m->tickSubject) > 0; }

void tickTask(void* argument) {
  auto* m = static_cast<EventManager*>(argument);
  for (;;) {
    eventManagerRunCycle();
    process_sleep(kTickCycleMs);
    // Both locks are taken in the usual order before deciding, and continue ends this scope, so
    // the next cycle runs with neither lock held by the loop.
    GuiLockGuard lock;
    std::lock_guard queue(m->priv->queueLock);
    if (hasWork(m) && !m->priv->stopping) continue;
    // Marked as ended under both locks: a post either sees the task running or starts a new one.
    m->priv->running = false;
    m->priv->ended.notify_all();
    break;
  }
  // Reached after break has released both locks.
  process_exit();
}

}  // namespace

int EventManager::classInit(Object* self, void*) {
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* m = static_cast<EventManager*>(self);
  void* block = pool_alloc(POOL_FTA_APPLICATION, sizeof(Private));
  if (!block) return 0;
  m->priv = ::new (block) Private();
  m->tickSubject = eventSubjectNew();
  if (!m->tickSubject) return 0;
  // Added once per manager and removed again in classDestroy.
  input_addListener(keyHook);
  return 1;
}

void EventManager::classDestroy(Object* self) {
  auto* m = static_cast<EventManager*>(self);
  input_removeListener(keyHook);
  object_delete(m->tickSubject);
  m->tickSubject = nullptr;
  // priv is null when classInit failed at its allocation.
  if (m->priv) {
    m->priv->~Private();
    pool_free(POOL_FTA_APPLICATION, m->priv, sizeof(Private));
  }
  m->priv = nullptr;
}

EventManager* eventManagerGet() {
  // A failed create stores null, so the next call tries again.
  if (EventManager* m = g_manager.load(std::memory_order_acquire)) return m;
  std::lock_guard guard(g_singleton);
  if (!g_manager.load(std::memory_order_relaxed)) g_manager.store(object_create<EventManager>());
  return g_manager.load(std::memory_order_relaxed);
}

void eventManagerShutdown() {
  std::lock_guard guard(g_singleton);
  EventManager* m = g_manager.load();
  if (!m) return;
  {
    // The task sees stopping at its next check. The wait releases the queue lock while it blocks,
    // and it returns at once when no task runs.
    std::unique_lock queue(m->priv->queueLock);
    m->priv->stopping = true;
    m->priv->ended.wait(queue, [m] { return !m->priv->running; });
  }
  // Cleared before the delete, so a later eventManagerGet creates a fresh manager.
  g_manager.store(nullptr);
  object_delete(m);
}

int ticksStart(EventListener* listener) {
  EventManager* m = eventManagerGet();
  if (!listener || !m) return 0;
  GuiLockGuard lock;
  // Example: period 0 becomes a period and countdown of 100. A period already set, such as 500
  // from ticksStartEvery, is kept along with its countdown.
  if (listener->tickPeriod == 0) listener->tickPeriod = listener->tickCountdown = kTickCycleMs;
  int attached = subjectAttach(m->tickSubject, listener);
  std::lock_guard queue(m->priv->queueLock);
  // Started even when the attach failed because the listener was already attached; the attach
  // result is what is returned.
  startTaskLocked(m);
  return attached;
}

int ticksStartEvery(EventListener* listener, int32_t period) {
  if (!listener) return 0;
  GuiLockGuard lock;
  // Both are set before ticksStart, which leaves them alone because the period is no longer 0; the
  // toolkit lock is re-entered there.
  listener->tickPeriod = listener->tickCountdown = period;
  return ticksStart(listener);
}

int ticksStop(EventListener* listener) {
  EventManager* m = eventManagerGet();
  if (!listener || !m) return 0;
  GuiLockGuard lock;
  // Only detaches; the task notices at the end of its next cycle that nothing ticks.
  return subjectDetach(m->tickSubject, listener);
}

int eventPost(WidgetContainer* target, int32_t kind, const EventPayload* payload) {
  EventManager* m = eventManagerGet();
  if (!m) return 1;
  // The target's serial is taken now, without reading through the pointer; a null target means the
  // desktop's serial.
  Posted posted{target ? live_serialOf(target) : desktopGet()->serial, eventWindowSerial(payload), kind,
                payload != nullptr, payload ? *payload : EventPayload{}};
  std::lock_guard queue(m->priv->queueLock);
  auto& q = m->priv->queue;
  // Merging applies only to posts with a payload. The older match is erased and the new one goes
  // to the back, so with posts A(kind 5, word 1), B, then A'(kind 5, word 1) the queue becomes B,
  // A'.
  if (payload)
    for (auto it = q.begin(); it != q.end(); ++it)
      if (it->hasPayload && it->target == posted.target && it->kind == kind &&
          it->payload.word[0] == payload->word[0]) {
        q.erase(it);
        break;
      }
  q.push_back(posted);
  startTaskLocked(m);
  return 1;
}

int eventQueueLength() {
  EventManager* m = g_manager.load();
  if (!m) return 0;
  std::lock_guard queue(m->priv->queueLock);
  return int(m->priv->queue.size());
}

int eventQueueKinds(int32_t* kinds, int max) {
  EventManager* m = g_manager.load();
  if (!m) return 0;
  std::lock_guard queue(m->priv->queueLock);
  int n = 0;
  // Copies the kinds from the front, at most max of them.
  for (auto it = m->priv->queue.begin(); it != m->priv->queue.end() && n < max; ++it) kinds[n++] = it->kind;
  return n;
}

void eventManagerRunCycle() {
  EventManager* m = eventManagerGet();
  if (!m) return;
  GuiLockGuard lock;
  // Ticks come first in each cycle; the tick event carries the manager's serial.
  if (subjectCount(m->tickSubject) > 0) {
    UiEvent tick = uiEventMake(kEventTick, nullptr, m->serial, kNoSerial);
    subjectTick(m->tickSubject, &tick, kTickCycleMs);
  }
  // Five posts per cycle at most; the rest wait for the next cycle.
  for (int handled = 0; handled < kPostsPerCycle; ++handled) {
    Posted posted;
    {
      // Locked only for the pop, so handlers run without the queue lock and may post again.
      std::lock_guard queue(m->priv->queueLock);
      if (m->priv->queue.empty()) break;
      posted = m->priv->queue.front();
      m->priv->queue.pop_front();
    }
    // A target destroyed since the post is gone with its events.
    auto* target = live_findAs<WidgetContainer>(posted.target);
    if (!target) continue;
    eventOfferWindow(target, posted.kind, posted.hasPayload ? &posted.payload : nullptr, posted.windowSerial);
  }
}

void eventManagerHoldTask(bool hold) {
  EventManager* m = eventManagerGet();
  if (!m) return;
  GuiLockGuard lock;
  std::lock_guard queue(m->priv->queueLock);
  m->priv->hold = hold;
  // Releasing the hold starts the task only when there is work waiting.
  if (!hold && hasWork(m)) startTaskLocked(m);
}

bool eventManagerTaskRunning() {
  EventManager* m = g_manager.load();
  if (!m) return false;
  std::lock_guard queue(m->priv->queueLock);
  return m->priv->running;
}
