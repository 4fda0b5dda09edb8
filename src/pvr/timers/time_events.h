#pragma once
// The receiver clock's listener: what happens when the clock is set (from the broadcast, by the user,
// by the daily check), and the calendar reminder.
//
// The receiver clock follows the host clock, so a time event never sets the clock again (that would
// notify again, or set the simulator back to the last standby time). Local time is UTC + the
// configured offset; when the broadcast sets summer or winter time (codes 7 and 8) and the
// configuration takes the offset from the broadcast, the new offset is stored and the timers that
// repeat on a calendar pattern move so that they keep their local time of day.
//
// Locking rule: the callback list has a lock of its own, never held while the callbacks run.
#include <cstdint>

// Registers the listener with the receiver clock (once).
void timeEventsRegister();
// The listener itself (tests call it directly).
void timeEventHandle(int reason);

// Callbacks run on every clock setting (codes 0, 6, 7, 8), after the offset is settled.
using ClockChangeCallback = void (*)(int reason);
void timeEventsAddCallback(ClockChangeCallback callback);
// What the daily check (code 4) runs; null: nothing.
void timeEventsSetDailyCheck(void (*check)());
// The time remembered by code 5 (the clock base before a jump); 0 before the first.
int64_t timeEventsClockBase();
// Whether a time event has come since start-up.
bool timeEventsClockSet();

// Moves the pattern timers (modes 1..8) by -delta seconds, so that their local time of day stays
// when the local offset grows by delta; saves when something moved. The number moved.
int timersFollowOffsetChange(int64_t delta);

// Posts the timer-prompt event (kind 24) with the entry's id for each calendar entry due on the local
// day of `now` that was not announced yet today. How many were posted.
int calendarRemind(int64_t now);
