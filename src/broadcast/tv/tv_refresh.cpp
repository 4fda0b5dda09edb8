// The present/following refresh: when the event on air ends (or 200 ms on while none runs), the
// parental check runs again on a thread of its own and arms the next refresh.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "broadcast/tv/tv_internal.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Refresh {
  std::mutex lock;
  std::condition_variable wake;
  std::thread thread;
  bool stop = false, armed = false;
  bool stopping = false;    // while tvStopRefresh waits for the thread, nothing arms it again
  uint32_t generation = 0;  // a new arming replaces the pending one
  Clock::time_point due;
};
// Never destroyed: the thread may still be asleep in it while the program exits.
Refresh& g_refresh = *new Refresh;

void recheck() {
  TvControl* tv = tvInstance();
  // A change or a stop in progress re-arms or ends the refresh itself.
  if (!tv || tv->busy || tvChanging()) return;
  tvCheckParental();
  tvArmRefresh(*tv);
}

void loop() {
  Refresh& r = g_refresh;
  std::unique_lock guard(r.lock);
  while (!r.stop) {
    if (!r.armed) {
      r.wake.wait(guard);
      continue;
    }
    uint32_t generation = r.generation;
    if (r.wake.wait_until(guard, r.due, [&] { return r.stop || r.generation != generation; })) continue;
    r.armed = false;
    guard.unlock();
    recheck();
    guard.lock();
  }
}

}  // namespace

void tvArmRefresh(TvControl& tv) {
  int delay = 0;
  tvLocked(tv, [&] { delay = tv.refreshDelayMs; });
  if (delay <= 0) return;
  Refresh& r = g_refresh;
  std::lock_guard guard(r.lock);
  if (r.stopping) return;
  if (!r.thread.joinable()) {
    r.stop = false;
    r.thread = std::thread(loop);
  }
  r.armed = true;
  r.due = Clock::now() + std::chrono::milliseconds(delay);
  ++r.generation;
  r.wake.notify_all();
}

void tvStopRefresh() {
  Refresh& r = g_refresh;
  std::thread thread;
  {
    std::lock_guard guard(r.lock);
    r.stop = true;
    r.armed = false;
    r.stopping = true;
    r.wake.notify_all();
    thread = std::move(r.thread);
  }
  if (thread.joinable()) {
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();
    else
      thread.join();
  }
  std::lock_guard guard(r.lock);
  r.stopping = false;
}
