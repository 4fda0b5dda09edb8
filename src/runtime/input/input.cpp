/*
 * Runs the key pipeline on a task of its own: post hands a copy of a key event to the task's
 * queue, inputTask checks and translates it with admit, shows it to the monitor, then gives it to
 * the handler holding the keyboard or else walks a snapshot of the current chain front to back.
 * Suspend pushes the current chain onto a stack of saved chains and resume pops it back. Both
 * chains have their own process mutex; when both are taken, the saved lock comes first. The posted
 * and handled counters let a poster tell when its key is done.
 */
#include "runtime/input/input.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "runtime/input/key_tables.h"
#include "runtime/pool.h"
#include "runtime/pool_list.h"
#include "runtime/process.h"

namespace {

// 1 at load; while it is 0, admit lets only kKeyPower through.
std::atomic<int> g_power{1};
std::atomic<bool> g_enabled{false};
std::atomic<bool> g_running{false};
// True whenever no task is alive; input_start refuses while it is false, so a task that outlived
// input_stop's wait blocks a restart until it ends.
std::atomic<bool> g_taskEnded{true};
// input_stop sleeps here until the task has ended; never destroyed, since the task may end while the
// program exits.
std::mutex& g_endLock = *new std::mutex;
std::condition_variable& g_endSignal = *new std::condition_variable;
// -1 when no task runs; post then fails at once with -1.
std::atomic<int> g_task{-1};

// The current chain of handlers and the stack of saved chains, each under its own mutex.
PoolList* g_chain = nullptr;
PoolList* g_saved = nullptr;
// Process mutex handles, -1 while not created.
std::atomic<int> g_chainLock{-1};
std::atomic<int> g_savedLock{-1};

std::atomic<uint64_t> g_keysPosted{0};
std::atomic<uint64_t> g_keysHandled{0};

std::atomic<KeyMonitor> g_monitor{nullptr};
std::atomic<void*> g_monitorContext{nullptr};

// Handlers travel in list nodes as plain values.
void* toValue(KeyHandler handler) {
  void* value = nullptr;
  // A function pointer must fit exactly into the node's void* value.
  static_assert(sizeof(handler) == sizeof(value));
  std::memcpy(&value, &handler, sizeof(value));
  return value;
}
KeyHandler toHandler(void* value) {
  KeyHandler handler = nullptr;
  std::memcpy(&handler, &value, sizeof(value));
  return handler;
}

// The handlers of the current chain, front to back. Handlers are called without the lock held, so
// that one may change the chain (suspend it, add a listener) while it handles a key.
std::vector<KeyHandler> chainSnapshot() {
  std::vector<KeyHandler> handlers;
  if (process_mutex_lock(g_chainLock) != 0) return handlers;
  if (g_chain)
    for (ListNode* node = g_chain->first; node; node = node->next) handlers.push_back(toHandler(node->value));
  process_mutex_unlock(g_chainLock);
  return handlers;
}

// Translation, range checks and the standby rule: false when the event is dropped.
bool admit(KeyEvent& event, int32_t type) {
  // Only kinds 1..8 and sources 0..5 pass.
  if (event.kind < 1 || event.kind > 8 || event.source > 5) return false;
  if (type == kInputRawKey) event.code = input_translate(event.source, event.code);
  if (event.code == kKeyNone) return false;
  return g_power.load() != 0 || event.code == kKeyPower;
}

void inputTask(void*) {
  // The handler that consumed the last KEY_PRESSED; it gets every event until the next
  // KEY_RELEASED, bypassing the chain.
  KeyHandler holder = nullptr;  // private to this task
  while (g_running.load()) {
    ProcessMessage message;
    if (process_receive(&message) != 0) break;
    bool keyMessage = message.type == kInputRawKey || message.type == kInputReceiverKey;
    // The stop message and malformed ones are freed but not counted as handled, matching post,
    // which counts only key messages.
    if (!keyMessage || !message.data || message.size < int32_t(sizeof(KeyEvent))) {
      pool_free(POOL_CORE_PROCESS, message.data, message.size);
      continue;
    }
    KeyEvent* event = static_cast<KeyEvent*>(message.data);
    // Events still queued after the running flag is cleared are dropped, yet freed and counted.
    if (g_running.load() && admit(*event, message.type)) {
      if (KeyMonitor monitor = g_monitor.load()) monitor(*event, g_monitorContext.load());
      if (holder) {
        KeyHandler current = holder;
        // The hold ends before the call, so the release is its last event even if the handler
        // changes the chain.
        if (event->kind == KEY_RELEASED) holder = nullptr;
        current(event);
      } else {
        for (KeyHandler handler : chainSnapshot()) {
          if (handler(event) == 0) continue;
          // A consumed event stops the walk; only a press makes its handler the holder.
          if (event->kind == KEY_PRESSED) holder = handler;
          break;
        }
      }
    }
    pool_free(POOL_CORE_PROCESS, message.data, message.size);
    g_keysHandled.fetch_add(1);
  }
  // The index is cleared before the ended flag is set under the lock and waiters are woken, so
  // input_stop sees a consistent state.
  g_task = -1;
  {
    std::lock_guard lock(g_endLock);
    g_taskEnded = true;
  }
  g_endSignal.notify_all();
  process_exit();
}

int post(int32_t type, const KeyEvent& event) {
  int task = g_task.load();
  if (task < 0) return -1;
  KeyEvent copy = event;
  ProcessMessage message{type, &copy, int32_t(sizeof(copy))};
  // Counted before the send, so that the task never handles more keys than were counted as posted.
  g_keysPosted.fetch_add(1);
  int sent = process_send(task, &message);
  // The failed send is taken back out of the posted count.
  if (sent != 0) g_keysPosted.fetch_sub(1);
  return sent;
}

void destroyChain(PoolList*& chain) {
  if (chain) list_destroy(chain);
  chain = nullptr;
}

}  // namespace

int input_start() {
  // Refused while a task runs or the previous one has not ended.
  if (g_task.load() >= 0 || !g_taskEnded.load()) return -1;
  g_chainLock = process_mutex_create();
  g_savedLock = process_mutex_create();
  // One failed mutex undoes both.
  if (g_chainLock < 0 || g_savedLock < 0) {
    process_mutex_destroy(g_chainLock);
    process_mutex_destroy(g_savedLock);
    g_chainLock = -1;
    g_savedLock = -1;
    return -1;
  }
  // Set before the task starts so its loop does not exit at once.
  g_running = true;
  g_taskEnded = false;
  int task = process_start(inputTask, nullptr, 0);
  if (task < 0) {
    g_running = false;
    g_taskEnded = true;
    return -1;
  }
  g_task = task;
  return task;
}

void input_stop() {
  g_running = false;
  int task = g_task.load();
  if (task >= 0) {
    ProcessMessage wake{kInputStop, nullptr, 0};
    process_send(task, &wake);
    // A handler still running keeps the chains in use: give it up to 200 ms to return.
    std::unique_lock lock(g_endLock);
    g_endSignal.wait_for(lock, std::chrono::milliseconds(200), [] { return g_taskEnded.load(); });
  }
  // Saved lock before chain lock, the same order as suspend and resume.
  if (g_savedLock >= 0 && process_mutex_lock(g_savedLock) == 0) {
    if (g_saved) {
      for (ListNode* node = g_saved->first; node; node = node->next) {
        PoolList* chain = static_cast<PoolList*>(node->value);
        destroyChain(chain);
      }
    }
    destroyChain(g_saved);
    process_mutex_unlock(g_savedLock);
  }
  if (g_chainLock >= 0 && process_mutex_lock(g_chainLock) == 0) {
    destroyChain(g_chain);
    process_mutex_unlock(g_chainLock);
  }
  process_mutex_destroy(g_savedLock);
  process_mutex_destroy(g_chainLock);
  g_savedLock = -1;
  g_chainLock = -1;
  // A task still running keeps its index; it clears it itself when it ends.
  if (g_taskEnded.load()) g_task = -1;
}

int input_taskIndex() { return g_task.load(); }

int input_post(const KeyEvent& event) { return post(kInputRawKey, event); }

int input_postReceiverKey(uint8_t kind, uint16_t code) { return post(kInputReceiverKey, KeyEvent{kind, 0, code}); }

void input_addListener(KeyHandler handler) {
  // The chain is created on the first listener; new listeners go to the back, so earlier ones see
  // keys first.
  if (!handler || process_mutex_lock(g_chainLock) != 0) return;
  if (!g_chain) g_chain = list_create();
  if (g_chain) list_append(g_chain, nullptr, toValue(handler));
  process_mutex_unlock(g_chainLock);
}

void input_removeListener(KeyHandler handler) {
  if (process_mutex_lock(g_chainLock) != 0) return;
  if (g_chain)
    if (ListNode* node = list_findValue(g_chain, toValue(handler))) list_remove(g_chain, node);
  process_mutex_unlock(g_chainLock);
}

void input_suspendListeners() {
  if (process_mutex_lock(g_savedLock) != 0) return;
  if (process_mutex_lock(g_chainLock) == 0) {
    if (g_chain) {
      if (!g_saved) g_saved = list_create();
      // The chain moves onto the stack only when the append succeeds; the current chain is then
      // empty until listeners are added.
      if (g_saved && list_append(g_saved, nullptr, g_chain)) {
        g_chain = nullptr;
      }
    }
    process_mutex_unlock(g_chainLock);
  }
  process_mutex_unlock(g_savedLock);
}

void input_resumeListeners() {
  if (process_mutex_lock(g_savedLock) != 0) return;
  if (process_mutex_lock(g_chainLock) == 0) {
    // The current chain is discarded and the most recently suspended one returns; with an empty
    // stack the chain stays null.
    destroyChain(g_chain);
    if (g_saved && g_saved->last) {
      ListNode* top = g_saved->last;
      g_chain = static_cast<PoolList*>(top->value);
      list_remove(g_saved, top);
    }
    process_mutex_unlock(g_chainLock);
  }
  process_mutex_unlock(g_savedLock);
}

void input_setEnabled(bool enabled) { g_enabled = enabled; }
bool input_isEnabled() { return g_enabled.load(); }

int power_isOn() { return g_power.load(); }
void power_setOn(int on) { g_power = on; }

uint64_t input_keysPosted() { return g_keysPosted.load(); }
uint64_t input_keysHandled() { return g_keysHandled.load(); }

void input_setMonitor(KeyMonitor monitor, void* context) {
  // The context is stored before the monitor, and the task loads the monitor first.
  g_monitorContext = context;
  g_monitor = monitor;
}
