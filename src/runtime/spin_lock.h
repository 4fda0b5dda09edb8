#pragma once
// A lock for short sections that never block (counters, free lists, cell flags): taking it is one
// atomic exchange and giving it back a plain store, where a mutex costs two atomic operations. A
// waiter that spins long yields, since the holder may have been preempted.
#include <atomic>
#include <thread>

class SpinLock {
 public:
  void lock() {
    for (int spins = 0; held_.exchange(true, std::memory_order_acquire); ++spins)
      while (held_.load(std::memory_order_relaxed))
        if (++spins > 64) std::this_thread::yield();
  }
  bool try_lock() { return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire); }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};
