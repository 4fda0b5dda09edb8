// The conflict test as one table (once, limited daily, daily, weekly, Monday to Friday, interval
// timers; half-open ends; intervals across midnight), the margins-only test, and the guide's search
// for the timers of a channel.
#include <gtest/gtest.h>

#include "pvr/timers/timer_conflict.h"
#include "timers_fixture.h"

namespace {

// Local time is UTC + 1 h here. 2026-06-01 is a Monday; local 00:00 that day is this UTC second.
constexpr int64_t kMonday = 1780261200;
constexpr int64_t kHour = 3600, kDay = 86400;
// kOffset is the local offset handed to every conflict call. It equals the UTC + 1 h named above,
// so local midnight on day 0 is exactly kMonday.
constexpr int64_t kOffset = 3600;

// Turns a local wall-clock time, counted from Monday midnight, into a UTC second. For example,
// at(2, 20, 30) is kMonday + 2·86400 + 20·3600 + 30·60, which is Wednesday 20:30 local. A day of 7
// or more lands in a later week.
int64_t at(int day, int64_t hour, int64_t minute = 0) { return kMonday + day * kDay + hour * kHour + minute * 60; }

// One timer of a conflict case: its start as day, hour and minute for at(), its length in minutes,
// and the repeat mode number that the case names describe.
struct Side {
  int day;
  int64_t hour, minute;
  int64_t minutes;  // duration
  uint16_t repeat;
};

// Builds a timer from a Side. The length becomes seconds in a 16-bit field; every length in these
// tables stays far below the limit of 65535 s.
void make(Timer& t, uint32_t id, const Side& s) {
  t.serial = id;
  t.start = at(s.day, s.hour, s.minute);
  t.duration = static_cast<uint16_t>(s.minutes * 60);
  t.repeat = s.repeat;
}

TEST(TimerConflict, Table) {
  struct Case {
    const char* what;
    Side a, b;
    bool conflict;
  };
  // The cases are traced in local time. "Back to back" is 20:00–21:00 against 21:00–22:00; they
  // touch at 21:00 but do not overlap, because ends are half-open. "One minute shared" is
  // 20:00–21:00 against 20:59–22:00. "Across midnight" is 23:30–00:30 against 00:10–00:40 on the
  // next day. A length of 0 never conflicts.
  const Case cases[] = {
      {"once, back to back", {0, 20, 0, 60, 0}, {0, 21, 0, 60, 0}, false},
      {"once, one minute shared", {0, 20, 0, 60, 0}, {0, 20, 59, 61, 0}, true},
      {"once, inside", {0, 20, 0, 120, 0}, {0, 20, 30, 10, 0}, true},
      {"once, open end never conflicts", {0, 20, 0, 0, 0}, {0, 20, 0, 60, 0}, false},
      {"once, across midnight", {0, 23, 30, 60, 0}, {1, 0, 10, 30, 0}, true},
      {"daily and weekly on another weekday", {0, 20, 0, 60, 6}, {3, 20, 30, 60, 7}, true},
      {"daily and weekly at another time", {0, 20, 0, 60, 6}, {3, 21, 0, 60, 7}, false},
      {"daily across midnight and once after it", {0, 23, 30, 60, 6}, {4, 0, 10, 30, 0}, true},
      {"daily and daily across midnight", {0, 23, 30, 60, 6}, {2, 0, 10, 30, 6}, true},
      {"weekly on different weekdays", {0, 20, 0, 60, 7}, {1, 20, 0, 60, 7}, false},
      {"weekly on the same weekday", {0, 20, 0, 60, 7}, {7, 20, 30, 60, 7}, true},
      {"Monday to Friday and a Saturday once", {0, 20, 0, 60, 8}, {5, 20, 0, 60, 0}, false},
      {"Monday to Friday and a Wednesday once", {0, 20, 0, 60, 8}, {2, 20, 0, 60, 0}, true},
      {"Monday to Friday and weekly on Sunday", {0, 20, 0, 60, 8}, {6, 20, 0, 60, 7}, false},
      {"three days and once on the third", {0, 20, 0, 60, 2}, {2, 20, 30, 60, 0}, true},
      {"three days and once on the fourth", {0, 20, 0, 60, 2}, {3, 20, 30, 60, 0}, false},
      {"interval timers always meet", {0, 20, 0, 60, 9}, {3, 8, 0, 60, 0}, true},
      {"an unknown mode always meets", {0, 20, 0, 60, 12}, {3, 20, 30, 60, 0}, true},
  };
  // Each case is checked both ways round, so the answer must not depend on argument order. It is
  // also checked against a timer with b's schedule but a's serial, which must never conflict even
  // where the times overlap.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Timer a, b, same;
    make(a, 1, c.a);
    make(b, 2, c.b);
    make(same, 1, c.b);
    EXPECT_EQ(timerConflict(a, b, kOffset), c.conflict);
    EXPECT_EQ(timerConflict(b, a, kOffset), c.conflict);
    EXPECT_FALSE(timerConflict(a, same, kOffset)) << "a timer never conflicts with itself";
  }
}

// Checks whether two timers overlap only because of their margins. In "back to back", a runs
// 19:55–21:10 and b runs 20:55–22:10; without the 5 and 10 minute margins they are 20:00–21:00 and
// 21:00–22:00 and merely touch. So the answer is true.
TEST(TimerConflict, MarginsOnly) {
  const TimerMargins margins{5, 10};
  struct Case {
    const char* what;
    int64_t aStart, aMinutes, bStart, bMinutes;
    bool eventIds;
    TimerMargins m;
    bool onlyMargins;
  };
  // Guide-made timers carry the margins: start 5 min early, 15 min longer.
  const Case cases[] = {
      {"programmes back to back", at(0, 20) - 300, 75, at(0, 21) - 300, 75, true, margins, true},
      {"programmes that overlap anyway", at(0, 20) - 300, 75, at(0, 20, 30) - 300, 75, true, margins, false},
      {"without event ids", at(0, 20) - 300, 75, at(0, 21) - 300, 75, false, margins, false},
      {"without margins", at(0, 20), 60, at(0, 20, 59), 60, true, {0, 0}, false},
      // A timer shorter than both margins together: taking them off leaves 0, it does not wrap round.
      {"a timer shorter than the margins", at(0, 20) - 300, 10, at(0, 20), 20, true, margins, true},
  };
  // Event ids 10 and 11 are set only when the case asks for them. Id 0 means none, and with it the
  // answer is false even for padded back-to-back timers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Timer a, b;
    a.serial = 1;
    b.serial = 2;
    a.start = c.aStart;
    a.duration = static_cast<uint16_t>(c.aMinutes * 60);
    b.start = c.bStart;
    b.duration = static_cast<uint16_t>(c.bMinutes * 60);
    a.eventId = c.eventIds ? 10 : 0;
    b.eventId = c.eventIds ? 11 : 0;
    EXPECT_EQ(timerConflictOnlyByMargins(a, b, c.m, kOffset), c.onlyMargins);
  }
}

using TimerGuide = TimersTest;

// Timers 1 and 2 are on channel 7: timer 1 is a one-off 20:00–21:00, and timer 2 runs daily
// 18:00–18:30. Timer 3 is on channel 8 at 20:00–21:00. The probe covers 20:30–20:40, inside the
// times of both timers 1 and 3, and the expected count is 1. Moved to 22:00, it meets none.
TEST_F(TimerGuide, ConflictsWithAListAndFindsTheTimersOfAChannel) {
  g_testOffset = kOffset;
  store(makeTimer(1, at(0, 20), 3600, 0, 7));
  store(makeTimer(2, at(0, 18), 1800, kRepeatDaily, 7));
  store(makeTimer(3, at(0, 20), 3600, 0, 8));
  List* all = timerList(nullptr);
  Timer probe;
  probe.serial = 99;
  probe.start = at(0, 20, 30);
  probe.duration = 600;
  EXPECT_EQ(timerConflicts(&probe, all, kOffset), 1);
  probe.start = at(0, 22);
  EXPECT_EQ(timerConflicts(&probe, all, kOffset), 0);
  // The caller owns the list returned by timerList: its entries are cleared and destroyed, then
  // the list itself is deleted.
  clearAndDestroy(all);
  object_delete(all);

  // timerFindOverlapping takes a channel, a window [from, to) and n, and returns the n-th match
  // counted from 0. With 17:00–21:00 on channel 7, n = 0 gives timer 2 (18:00) and n = 1 gives
  // timer 1 (20:00), so matches go by start; n = 2 finds none. A Thursday window 18:10–18:20 meets
  // a later day of the daily timer. A window of 21:00–22:00 touches only timer 1's end. Channel 9
  // has no timers.
  struct Case {
    uint32_t channel;
    int64_t from, to;
    int n;
    uint32_t id;  // 0: none
  };
  const Case cases[] = {
      {7, at(0, 20, 30), at(0, 21), 0, 1},     {7, at(0, 17), at(0, 21), 0, 2},  // by start
      {7, at(0, 17), at(0, 21), 1, 1},         {7, at(0, 17), at(0, 21), 2, 0},
      {7, at(3, 18, 10), at(3, 18, 20), 0, 2},  // a later day of the daily timer
      {7, at(0, 21), at(0, 22), 0, 0},          // half-open
      {9, at(0, 0), at(9, 0), 0, 0},
  };
  for (const Case& c : cases) {
    Reference* found = timerFindOverlapping(c.channel, c.from, c.to, c.n);
    EXPECT_EQ(found ? found->target->serial : 0, c.id) << c.channel << " " << c.from << " n " << c.n;
    // A found reference is released after use, and only when one was returned.
    if (found) reference_release(found);
  }
}

}  // namespace
