#pragma once
// Moving a timer to its next occurrence after it fired, and past the occurrences it missed while the
// receiver was off. Local time (for the weekday of the Monday-to-Friday mode) is UTC + localOffset.
#include <cstdint>

#include "pvr/timers/timer.h"

// After a firing at `now`: moves the timer by its repeat mode; false when it is to be deleted (once,
// a mode-9 timer that has run its course, and any unknown mode, which acts as once).
bool timerReschedule(Timer& t, int64_t now, int64_t localOffset);

// A timer more than the late margin overdue (start < now - 300): a pattern timer (modes 1..8) moves
// to its first occurrence that is not overdue, counting down limited daily modes as firings would;
// true when it is still to be kept. Other timers are left alone and reported as not kept.
bool timerCatchUp(Timer& t, int64_t now, int64_t localOffset);

// Whether the timer repeats on a calendar pattern (modes 1..8).
inline bool timerHasPattern(const Timer& t) { return t.repeat >= 1 && t.repeat <= kRepeatWeekdays; }

// 0 Sunday .. 6 Saturday of the local day holding `utc`.
int timerLocalWeekday(int64_t utc, int64_t localOffset);
