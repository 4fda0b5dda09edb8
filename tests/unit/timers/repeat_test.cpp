// Repeats against the cases that make_repeat_cases.py works out with Python's datetime and zoneinfo:
// every mode fired across month ends, leap days and the summer-time weekends, the catch-up of timers
// missed while the receiver was off, and a daily timer that keeps its local time of day when the
// broadcast changes the offset.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pvr/timers/time_events.h"
#include "pvr/timers/timer_repeat.h"
#include "store/config/config.h"
#include "store/records/repository.h"
#include "timers_fixture.h"

namespace {

struct Line {
  std::string kind;
  std::vector<int64_t> in, out;
};

std::vector<Line> cases() {
  std::ifstream file(REPEAT_CASES);
  std::vector<Line> lines;
  std::string text;
  while (std::getline(file, text)) {
    std::istringstream words(text);
    Line l;
    words >> l.kind;
    std::string w;
    bool after = false;
    while (words >> w) {
      if (w == "->") {
        after = true;
        continue;
      }
      (after ? l.out : l.in).push_back(std::stoll(w));
    }
    lines.push_back(l);
  }
  return lines;
}

void pattern(const Line& l, Timer& t) {
  t.serial = 1;
  t.repeat = static_cast<uint16_t>(l.in[0]);
  t.start = l.in[1];
  t.repeatLimit = static_cast<uint8_t>(l.in[4]);
  t.repeatCount = static_cast<uint8_t>(l.in[5]);
  t.repeatInterval = static_cast<uint16_t>(l.in[6]);
  t.duration = static_cast<uint16_t>(l.in[7]);
}

TEST(TimerRepeat, FiringAndCatchingUpAgreeWithPython) {
  std::vector<Line> all = cases();
  int checked = 0;
  for (const Line& l : all) {
    if (l.kind != "fire" && l.kind != "catchup") continue;
    SCOPED_TRACE(l.kind + " mode " + std::to_string(l.in[0]) + " start " + std::to_string(l.in[1]));
    Timer t;
    pattern(l, t);
    int64_t offset = l.in[2], now = l.in[3];
    bool kept = l.kind == "fire" ? timerReschedule(t, now, offset) : timerCatchUp(t, now, offset);
    EXPECT_EQ(kept, l.out[0] != 0);
    if (!kept) continue;
    EXPECT_EQ(t.start, l.out[1]);
    EXPECT_EQ(t.repeat, l.out[2]);
    EXPECT_EQ(t.repeatCount, l.out[3]);
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no cases read from " << REPEAT_CASES;
}

using TimerSummerTime = TimersTest;

// The broadcast moves the offset (codes 7 and 8) with the configuration set to take it from there: a
// daily 20:00 timer stays at 20:00 local time on every day of both changes.
TEST_F(TimerSummerTime, ADailyTimerKeepsItsLocalTime) {
  timersSetClock({[] { return g_testNow.load(); }, nullptr});  // the configured offset
  std::vector<std::pair<int64_t, int64_t>> due;
  for (const Line& l : cases())
    if (l.kind == "dst") due.push_back({l.in[0], l.in[1]});
  ASSERT_FALSE(due.empty());
  for (size_t first = 0; first < due.size(); first += 9) {
    Configuration* c = configCopy();
    c->setting52 = 1;
    c->daylightOffset = 0;
    setTimeOffsetSeconds(c, static_cast<int32_t>(due[first].second));
    ASSERT_EQ(configStore(c), 1);
    object_delete(c);
    RecordRef<Timer> old = timerGet(1);
    if (old) timerRemove(old.get());
    old.reset();
    g_testNow = due[first].first - 60;
    store(makeTimer(1, due[first].first, 60, kRepeatDaily));
    for (size_t i = first; i < first + 9; ++i) {
      auto [expected, offset] = due[i];
      // The scheduler task that a time event starts must not see the clock stepped before the
      // offset follows it: with the start an hour behind, it would take the timer for missed.
      storeLock();
      g_testNow = expected - 60;
      if (offset != timersLocalOffset()) timeEventHandle(offset == 7200 ? 8 : 7);
      EXPECT_EQ(timersLocalOffset(), offset);
      EXPECT_EQ(startOf(1), expected) << "day " << i - first;
      RecordRef<Timer> t = timerGet(1);
      timerReschedule(*t.get(), expected, offset);
      t.reset();
      storeUnlock();
    }
  }
}

}  // namespace
