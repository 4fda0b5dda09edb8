// The rules of the timer list and editor that need no screen: listed kinds, the record key's target
// cycle, the end limits of each target, and the weekend shift of Monday-to-Friday timers.
#include "app/managers/timer_rules.h"

#include <gtest/gtest.h>

#include "pvr/timers/timer.h"

namespace {

TEST(TimerRules, ListedKinds) {
  for (uint32_t kind : {0u, 16u, 17u, 40u}) EXPECT_TRUE(timerListed(kind)) << kind;
  for (uint32_t kind : {1u, 2u, 15u}) EXPECT_FALSE(timerListed(kind)) << kind;
}

TEST(TimerRules, RecordKeyCyclesTargetsByMountedStores) {
  struct Case {
    uint16_t from;
    bool disk, usb;
    uint16_t to;
  } cases[] = {
      {0, true, true, 1},  {0, false, true, 2}, {0, false, false, 0}, {1, true, true, 2},
      {1, true, false, 0}, {2, true, true, 0},  {2, false, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(timerNextTarget(c.from, c.disk, c.usb), c.to) << c.from << c.disk << c.usb;
  EXPECT_EQ(timerDefaultTarget(true, true), kTimerToDisk);
  EXPECT_EQ(timerDefaultTarget(false, true), kTimerToUsb);
  EXPECT_EQ(timerDefaultTarget(false, false), kTimerSwitchOnly);
}

TEST(TimerRules, EndIsKeptWithinTheTargetsLimits) {
  constexpr int64_t kStart = 1'000'000;
  struct Case {
    int64_t end;
    uint16_t target;
    int64_t kept;
  } cases[] = {
      {kStart + 5 * 3600, kTimerToDisk, kStart + 14400},  // a five-hour recording is cut to four
      {kStart + 5 * 3600, kTimerToUsb, kStart + 14400},
      {kStart + 5 * 3600, kTimerSwitchOnly, kStart + 5 * 3600},
      {kStart + 70000, kTimerSwitchOnly, kStart + 65535},
      {kStart + 10, kTimerToDisk, kStart + 60},  // at least a minute
      {kStart - 3600, kTimerSwitchOnly, kStart + 60},
  };
  for (const Case& c : cases) EXPECT_EQ(timerClampEnd(kStart, c.end, c.target), c.kept) << c.end << " " << c.target;
}

TEST(TimerRules, WeekdayTimersStartingOnAWeekendMoveToMonday) {
  // 2027-01-09 is a Saturday (local seconds at 20:15).
  constexpr int64_t kSaturday = 1'799'525'700, kDay = 86400;
  struct Case {
    int64_t start;
    uint16_t repeat;
    int64_t stored;
  } cases[] = {
      {kSaturday, kRepeatWeekdays, kSaturday + 2 * kDay},
      {kSaturday + kDay, kRepeatWeekdays, kSaturday + 2 * kDay},
      {kSaturday + 2 * kDay, kRepeatWeekdays, kSaturday + 2 * kDay},
      {kSaturday + 6 * kDay, kRepeatWeekdays, kSaturday + 6 * kDay},  // Friday
      {kSaturday, kRepeatDaily, kSaturday},
      {kSaturday, kRepeatOnce, kSaturday},
  };
  for (const Case& c : cases) EXPECT_EQ(timerWeekdayStart(c.start, c.repeat), c.stored) << c.start << " " << c.repeat;
}

}  // namespace
