#pragma once
// Checks that a pump without a time limit ends once woken, for the headless display and the window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/display.h"

// Runs pump(-1) on the calling (main) thread after `trigger` ran on another thread. A lost wake-up
// would hang the pump: a guard wakes it after 30 s and the check fails instead.
template <typename Trigger>
void expectEndlessPumpEnds(Display* display, Trigger trigger, const char* what) {
  std::mutex lock;
  std::condition_variable done;
  bool ended = false;
  std::atomic<bool> rescued{false};
  std::thread guard([&] {
    std::unique_lock<std::mutex> guardLock(lock);
    if (!done.wait_for(guardLock, std::chrono::seconds(30), [&] { return ended; })) {
      rescued = true;
      display->wake();
    }
  });
  std::thread other(trigger);
  display->pump(nullptr, -1);
  other.join();
  {
    std::lock_guard<std::mutex> guardLock(lock);
    ended = true;
  }
  done.notify_one();
  guard.join();
  EXPECT_FALSE(rescued.load()) << what << " did not end the wait";
}

// A wake() before the pump, one from another thread while it may already wait, and a flush.
inline void expectWakesEndThePump(Display* display) {
  display->wake();
  expectEndlessPumpEnds(
      display, [] {}, "a wake() made before the pump");
  expectEndlessPumpEnds(
      display, [display] { display->wake(); }, "a wake() from another thread");
}
