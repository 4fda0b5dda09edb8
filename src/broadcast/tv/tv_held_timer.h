#pragma once
// The switch timer TV control holds: the timer whose channel it last tuned for a switch timer. It
// counts as current only from 300 s before its start to 300 s after its end, and while its channel is
// on air; asked at any other time, TV control drops it.
//
// Locking rule: the held copy and its flag are guarded by a lock of this file only, never held while
// tuning or posting.
#include <cstdint>

// What TV control keeps of the timer.
struct TvHeldTimer {
  uint32_t id = 0;
  uint32_t channelId = 0;
  int64_t start = 0;
  int64_t duration = 0;
};

// Stores a copy of the timer (not yet held).
void tvHoldTimer(const TvHeldTimer& timer);
// Tunes the stored timer's channel (not waiting for the change) and sets the held flag. 0 done;
// -1 when no timer is stored, its channel is gone, or TV control refuses it.
int tvStartHeldTimer();
// The current held timer at `now`; false (and the copy dropped) when there is none.
bool tvHeldTimer(int64_t now, TvHeldTimer* out);
// Seconds until the current held timer ends (start + duration - now); 0 without one.
int64_t tvHeldTimerRemaining(int64_t now);
// When now has reached the held timer's end: drops it and, when the receiver is off (it was woken
// for the timer), posts the standby event. 1 when it expired.
int tvHeldTimerExpire(int64_t now);
