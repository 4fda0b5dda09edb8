#pragma once
// A fresh receiver root with an empty timer file, a clock the test sets, and timer builders.
#include <atomic>
#include <filesystem>

#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer.h"
#include "pvr/timers/timer_store.h"
#include "store/channels/channel_db.h"
#include "support/temp_root.h"

inline std::atomic<int64_t> g_testNow{1'800'000'000};
inline std::atomic<int64_t> g_testOffset{3600};

class TimersTest : public TempRootTest {
 protected:
  TimersTest() {
    std::filesystem::create_directories(root() / "data");
    repositoryCloseAll();
    g_testNow = 1'800'000'000;
    g_testOffset = 3600;
    timersSetClock({[] { return g_testNow.load(); }, [] { return g_testOffset.load(); }});
    timerRegisterKind();
  }
  ~TimersTest() override {
    // A time event may have started the task.
    schedulerStop();
    timersSetClock({});
    repositoryCloseAll();
  }

  static Timer* makeTimer(uint32_t id, int64_t start, uint16_t duration, uint16_t repeat = 0, uint32_t channel = 7,
                          uint16_t target = kTimerSwitchOnly) {
    auto* t = recordNew<Timer>(id);
    t->channelId = channel;
    t->start = start;
    t->duration = duration;
    t->repeat = repeat;
    t->target = target;
    return t;
  }
  // Adds a timer and saves; the timer's id.
  static uint32_t store(Timer* t) {
    uint32_t id = t->serial;
    EXPECT_EQ(timerAdd(t), 1);
    EXPECT_EQ(timerSave(), 1);
    return id;
  }
  static int64_t startOf(uint32_t id) {
    TimerValues t;
    return timerCopy(id, &t) ? t.start : -1;
  }
};
