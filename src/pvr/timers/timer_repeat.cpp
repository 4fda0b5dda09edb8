#include "pvr/timers/timer_repeat.h"

namespace {

constexpr int64_t kDay = 86400;

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int timerLocalWeekday(int64_t utc, int64_t localOffset) {
  // 1 January 1970 was a Thursday (4).
  int64_t days = floorDiv(utc + localOffset, kDay);
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

bool timerReschedule(Timer& t, int64_t now, int64_t localOffset) {
  switch (t.repeat) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      t.repeat = static_cast<uint16_t>(t.repeat - 1);
      t.start += kDay;
      return true;
    case kRepeatDaily:
      t.start += kDay;
      return true;
    case kRepeatWeekly:
      t.start += 7 * kDay;
      return true;
    case kRepeatWeekdays: {
      int weekday = timerLocalWeekday(t.start, localOffset);
      t.start += (weekday == 5 ? 3 : weekday == 6 ? 2 : 1) * kDay;
      return true;
    }
    case kRepeatInterval:
      if (t.repeatCount != t.repeatLimit && t.repeatLimit != 0 && t.repeatInterval != 0 && t.duration != 0) {
        ++t.repeatCount;
        t.start = now + t.repeatInterval;
        return true;
      }
      return false;
    default:  // once, and modes nobody knows
      return false;
  }
}

bool timerCatchUp(Timer& t, int64_t now, int64_t localOffset) {
  if (!timerHasPattern(t)) return false;
  if (t.repeat == kRepeatDaily || t.repeat == kRepeatWeekly) {
    // Whole periods at once: a timer may have been missed for years.
    int64_t period = t.repeat == kRepeatDaily ? kDay : 7 * kDay;
    int64_t late = now - kTimerLateSeconds - t.start;
    if (late > 0) t.start += (late + period - 1) / period * period;
    return true;
  }
  // Limited daily modes run out after at most six steps; Monday to Friday takes at most a few per
  // week, so step a whole week count first.
  if (t.repeat == kRepeatWeekdays) {
    int64_t late = now - kTimerLateSeconds - t.start;
    if (late > 7 * kDay) t.start += late / (7 * kDay) * 7 * kDay;
  }
  while (t.start < now - kTimerLateSeconds) {
    if (t.repeat == kRepeatOnce) return false;
    timerReschedule(t, now, localOffset);
  }
  return true;
}
