#pragma once
// The "Timer" repository ("data/Timer.dat") and the questions asked of it: the timers still to fire,
// the next one, the purge of expired timers, and the seconds to the next timer that standby programs
// its wake-up with.
//
// Locking rule: every operation here takes the store lock (storeLock) for its whole run, so the
// scheduler task and the screens can use the timers together; a step made of several operations (a
// firing: copy, move or delete, save) holds it across them. Nothing here calls a hook or a callback
// with the lock held. The clock and local-offset sources (timersSetClock) are plain function
// pointers set at start-up or by a test before the tasks run.
#include <cstdint>
#include <vector>

#include "pvr/timers/timer.h"
#include "store/containers/filter.h"
#include "store/containers/list.h"
#include "store/records/record_kind.h"

template <>
const RecordKind& kindOf<Timer>();

// Where timers take the time from: the receiver clock and the configured local offset unless a test
// says otherwise (null: the default again).
struct TimerClock {
  int64_t (*now)() = nullptr;          // UTC seconds
  int64_t (*localOffset)() = nullptr;  // seconds added to UTC for local time
};
void timersSetClock(const TimerClock& clock);
int64_t timersNow();
int64_t timersLocalOffset();

int timerOpen();
// Saves the file (header {0,0,0,1}); 1 when written whole. Sets the timers-changed flag.
int timerSave();
// Whether a save happened since the last call (and clears the flag).
bool timerTakeChanged();
// A handle on the stored timer. Its fields change when the scheduler fires it: read them with the
// store lock held, or take a copy with timerCopy.
RecordRef<Timer> timerGet(uint32_t id);
// A copy of the stored timer's values, taken under the store lock; false when there is none.
bool timerCopy(uint32_t id, TimerValues* out);
List* timerList(Filter* filter);
// 1 added; 0 when the id is taken (the caller keeps the timer).
int timerAdd(Timer* timer);
// 1 removed; 0 when it was not stored.
int timerRemove(Timer* timer);
int timerCount();

// A timer edited on a screen from `original` (what the screen read) into `edited`, written back by
// id. What the scheduler changed meanwhile (it moves repeating timers when they fire) is kept for the
// fields the screen did not change; a timer the scheduler deleted meanwhile is added again. Saves;
// 1 when the file was written.
int timerUpdate(const TimerValues& original, const TimerValues& edited);
// The values to store for a timer a screen edited from `original` into `edited`: for the start, the
// repeat mode and the repeat count that the screen left as it read them, the stored timer's current
// values (the scheduler's moves) go into *edited. False (nothing changed) when the timer is no longer
// stored.
bool timerMerge(const TimerValues& original, TimerValues* edited);

// Copies of the timers whose start is at most 300 s in the past, sorted by start (then id).
std::vector<TimerValues> timerListFuture(int64_t now);
// A copy of the first timer (by start) that has not ended yet; false when there is none.
bool timerNext(int64_t now, TimerValues* out);

// Removes the timers that started more than 300 s ago (kinds 17..32 stay); pattern timers move to
// their next occurrence instead. Saves when something changed. The number removed.
int timerPurge(int64_t now);

// Seconds until the next timer that has not ended (1 when it began less than 300 s ago), 0 when
// there is none; its target goes to *target. The sleep timer is skipped, and deleted when it is the
// only timer left.
int64_t timerSecondsToNext(int64_t now, int* target);

// Removes every timer of the channel and saves (the channel database's removal hook).
void timerRemoveOfChannel(uint32_t channelId);

// Tells the store the kind's readers and registers its reopen after a database restore.
void timerRegisterKind();
