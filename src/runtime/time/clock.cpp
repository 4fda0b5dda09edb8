#include "runtime/time/clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "runtime/process.h"

namespace {

constexpr int64_t kBase2003 = 1041379200;  // 2003-01-01 00:00:00 UTC
constexpr int kListenerPollMs = 50;
constexpr int kListenerPolls = 100;

// Receiver seconds minus the host's monotonic whole seconds: one word, so readers on any task see
// a consistent clock.
std::atomic<int64_t> g_offset{0};
std::atomic<ClockListener> g_listener{nullptr};

// Notifications made while no listener is registered wait here, each until its own deadline, for a
// deferred waiter to hand them over in order. The caller never waits: the SI manager sets the clock
// on the demultiplexer's reader. Never destroyed, since the waiter may still sleep while the program
// exits.
struct Pending {
  int reason;
  std::chrono::steady_clock::time_point deadline;
};
struct Deferred {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Pending> queue;
  std::chrono::steady_clock::time_point registeredAt;  // of the listener now registered
  bool waiterRunning = false;
};
Deferred& g_deferred = *new Deferred;

int64_t hostMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void setSeconds(int64_t seconds) { g_offset.store(seconds - hostMs() / 1000); }

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1..12).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Delivers the deferred notifications in order once a listener is registered, dropping each one
// whose wait has run out; ends when none is left.
void deliverDeferred() {
  Deferred& d = g_deferred;
  std::unique_lock lock(d.lock);
  while (!d.queue.empty()) {
    Pending next = d.queue.front();
    d.changed.wait_until(lock, next.deadline, [] { return g_listener.load() != nullptr; });
    d.queue.pop_front();
    ClockListener listener = g_listener.load();
    if (!listener || d.registeredAt > next.deadline) continue;  // gave up on this one
    lock.unlock();
    listener(next.reason);
    lock.lock();
  }
  d.waiterRunning = false;
}

// With a listener and nothing deferred ahead, the listener hears it at once; otherwise the
// notification joins the deferred ones, and a waiter thread delivers them when a listener comes.
void notify(int reason) {
  Deferred& d = g_deferred;
  {
    std::lock_guard lock(d.lock);
    if (!g_listener.load() || d.waiterRunning) {
      d.queue.push_back(
          {reason, std::chrono::steady_clock::now() + std::chrono::milliseconds(kListenerPollMs * kListenerPolls)});
      if (d.waiterRunning) return;
      try {
        std::thread(deliverDeferred).detach();
        d.waiterRunning = true;
      } catch (const std::system_error&) {
        d.queue.clear();  // no thread to wait with: give up silently, as after the wait
      }
      return;
    }
  }
  if (ClockListener listener = g_listener.load()) listener(reason);
}

void hostSyncTask(void*) {
  clock_setFromHost();
  process_exit();
}

}  // namespace

void clock_init() { setSeconds(kBase2003); }

int64_t clock_nowMs() {
  int64_t ms = hostMs();
  return (g_offset.load() + ms / 1000) * 1000 + ms % 1000;
}

int64_t clock_now() { return g_offset.load() + hostMs() / 1000; }

void clock_set(int year, int month, int day, int hour, int minute, int second, int reason) {
  bool set = false;
  bool notifyBefore = false;
  int after = -1;
  switch (reason) {
    case 1:
      set = true;
      after = 1;
      break;
    case 3:
      set = true;
      break;
    case 4:
      after = 4;
      break;
    case 0:
    case 6:
    case 7:
    case 8:
      notifyBefore = true;
      set = true;
      after = reason;
      break;
    default:
      return;
  }
  if (notifyBefore) notify(5);
  if (set) {
    // Normalise the month as the host's calendar conversion would, then count in UTC.
    int64_t y = 1900 + static_cast<int64_t>(year) + (month >= 0 ? month / 12 : (month - 11) / 12);
    int64_t m = ((month % 12) + 12) % 12 + 1;
    int64_t seconds = daysFromCivil(y, m, 1) * 86400 + (static_cast<int64_t>(day) - 1) * 86400 +
                      static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    setSeconds(seconds);
  }
  if (after >= 0) notify(after);
}

void clock_setFromHost() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  clock_set(local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 1);
}

int clock_startHostSync() { return process_start(hostSyncTask, nullptr, 0); }

void clock_setListener(ClockListener listener) {
  {
    std::lock_guard lock(g_deferred.lock);
    g_listener.store(listener);
    g_deferred.registeredAt = std::chrono::steady_clock::now();
  }
  g_deferred.changed.notify_all();
}
ClockListener clock_getListener() { return g_listener.load(); }
