/*
 * Makes the toolkit lock re-entrant from a plain mutex, an owner thread id and a depth count. A
 * re-entry by the owner only raises the depth, and the mutex is freed when the outermost unlock
 * finds depth 0. Suspend lets the owner drop the lock completely, keeping the depth in a
 * thread-local, and resume restores it.
 */
#include "gui/core/gui_lock.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

std::mutex g_mutex;
std::atomic<std::thread::id> g_owner{};
int g_depth = 0;  // touched only by the owner
thread_local int t_suspendedDepth = -1;

}  // namespace

void guiLock() {
  std::thread::id self = std::this_thread::get_id();
  if (g_owner.load(std::memory_order_relaxed) == self) {
    ++g_depth;
    return;
  }
  g_mutex.lock();
  g_owner.store(self, std::memory_order_relaxed);
  // Depth 0 stands for one hold; each re-entry adds one.
  g_depth = 0;
}

void guiUnlock() {
  if (!guiLockOwned()) return;
  if (g_depth > 0) {
    --g_depth;
    return;
  }
  g_owner.store(std::thread::id{}, std::memory_order_relaxed);
  g_mutex.unlock();
}

bool guiLockHeld() { return g_owner.load(std::memory_order_relaxed) != std::thread::id{}; }
bool guiLockOwned() { return g_owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

void guiLockSuspend() {
  if (!guiLockOwned()) return;
  t_suspendedDepth = g_depth;
  g_depth = 0;
  g_owner.store(std::thread::id{}, std::memory_order_relaxed);
  g_mutex.unlock();
}

void guiLockResume() {
  if (t_suspendedDepth < 0) return;
  g_mutex.lock();
  g_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  g_depth = t_suspendedDepth;
  t_suspendedDepth = -1;
}
