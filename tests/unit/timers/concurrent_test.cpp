// The timer repository shared by the scheduler task and the screens: screens edit, add and remove
// timers while the scheduler fires a daily timer day after day; nothing is lost or torn.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_hooks.h"
#include "support/tasks.h"
#include "timers_fixture.h"

namespace {

constexpr uint32_t kCountingKind = 6;
std::atomic<int> g_fires{0};

int countFire(const TimerValues&) {
  ++g_fires;
  return 1;
}

using TimersShared = TimersTest;

TEST_F(TimersShared, ScreensAndTheSchedulerKeepEveryChange) {
  g_fires = 0;
  TimerUi ui;
  ui.flush = [](int) {};
  timersSetUi(ui);
  schedulerSetHandler(kCountingKind, countFire);
  const int64_t first = g_testNow;
  Timer* daily = makeTimer(1, first, 60, kRepeatDaily);
  daily->kind = kCountingKind;
  store(daily);
  schedulerWake();

  constexpr int kDays = 20;
  std::atomic<bool> done{false};
  // A screen renames the daily timer again and again from what it last read.
  std::thread renamer([&] {
    for (int i = 0; !done; ++i) {
      TimerValues original;
      if (!timerCopy(1, &original)) continue;
      TimerValues edited = original;
      std::string name = "Name " + std::to_string(i);
      edited.name.assign(name.begin(), name.end());
      timerUpdate(original, edited);
    }
  });
  // Another screen adds and removes timers of its own far in the future.
  std::thread adder([&] {
    for (uint32_t id = 1000; !done; ++id) {
      timerAdd(makeTimer(id, first + 365 * 86400, 60));
      timerSave();
      RecordRef<Timer> t = timerGet(id);
      if (t) timerRemove(t.get());
      timerSave();
    }
  });
  for (int day = 1; day <= kDays; ++day) {
    ASSERT_TRUE(eventually([&] { return g_fires == day; })) << "day " << day;
    g_testNow = first + int64_t{day} * 86400;
    schedulerWake();
  }
  ASSERT_TRUE(eventually([&] { return g_fires == kDays + 1; }));
  done = true;
  renamer.join();
  adder.join();
  schedulerStop();
  schedulerSetHandler(kCountingKind, nullptr);
  timersSetUi({});
  repositoryCloseAll();
  // Every firing moved the timer exactly once, whatever the screens wrote meanwhile.
  EXPECT_EQ(startOf(1), first + int64_t{kDays + 1} * 86400);
  EXPECT_EQ(timerCount(), 1);
}

}  // namespace
