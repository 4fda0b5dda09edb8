#pragma once
// Whether timers overlap: the conflict test of two timers (repeating ones by their patterns), the
// margins-only test of guide-made timers, and the timers of a channel that overlap an interval.
// Local time (time of day, weekday) is UTC + localOffset.
#include <cstdint>

#include "pvr/timers/timer.h"
#include "store/containers/list.h"

// The conflict test of two timers with different ids. Once-timers conflict when their half-open
// intervals [start, start + duration) overlap; otherwise each timer's pattern must meet the other:
// limited daily modes as copies on each of their days; daily, weekly and Monday-to-Friday timers
// by the time of day (an interval that crosses midnight included) on a day the other timer occurs;
// interval timers (mode 9) and unknown modes always meet.
bool timerConflict(const Timer& a, const Timer& b, int64_t localOffset);

// 1 when the timer conflicts with any timer of the list (a list of References to timers, or of
// timers); the timer itself (same id) is skipped.
int timerConflicts(const Timer* timer, List* list, int64_t localOffset);

// The margins carried by guide-made timers, in minutes.
struct TimerMargins {
  int64_t before = 0;
  int64_t after = 0;
};
// Whether the two conflict only because of the margins: both carry an event id, there is a margin,
// they conflict as stored and no longer do once the margins are taken off both (start later by the
// margin before, duration shorter by both, never below 0).
bool timerConflictOnlyByMargins(const Timer& a, const Timer& b, TimerMargins margins, int64_t localOffset);
// 1 when the timer conflicts with at least one timer of the list and every such conflict is caused
// by the margins alone (the guide then says so instead of refusing plainly).
int timerConflictsWithMargins(const Timer* timer, List* list, TimerMargins margins, int64_t localOffset);

// A new Reference to the n-th (from 0, by start) timer of the channel whose interval, or that of one
// of its occurrences, overlaps [from, to); null when there is none.
Reference* timerFindOverlapping(uint32_t channelId, int64_t from, int64_t to, int n);
