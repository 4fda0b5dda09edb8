/*
 * Decides whether timers would run at the same time. Two one-off timers are compared as plain UTC
 * intervals. When either timer repeats, each pattern is tested against the other timer, and both
 * directions must meet. Short multi-day repeats are expanded into daily one-off copies. Daily,
 * weekly and weekday patterns compare the local time of day, wrapped at midnight, and the weekdays
 * each timer falls on. The list scans, the margin-only test and the channel search are all built
 * on timerConflict.
 */
#include "pvr/timers/timer_conflict.h"

#include <algorithm>
#include <vector>

#include "pvr/timers/timer_repeat.h"
#include "pvr/timers/timer_store.h"
#include "store/records/repository.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr unsigned kMondayToFriday = 0x3E;  // bit = weekday, 0 Sunday

bool overlaps(int64_t a, int64_t aLength, int64_t b, int64_t bLength) { return a < b + bLength && b < a + aLength; }

// The double modulo keeps the result in 0..86399 when utc + offset is negative. For example, -3600
// gives 82800.
int64_t timeOfDay(int64_t utc, int64_t offset) { return ((utc + offset) % kDay + kDay) % kDay; }

// Time-of-day intervals overlap, an interval that runs past midnight included.
bool timeOfDayOverlaps(const Timer& t, const Timer& u, int64_t offset) {
  int64_t a = timeOfDay(t.start, offset), b = timeOfDay(u.start, offset);
  // Example: a starts at 23:30 (84600) for 3600 s and b starts at 00:15 (900). With the +kDay
  // shift, b becomes 87300, which is below 88200, so they overlap.
  for (int64_t shift : {-kDay, int64_t{0}, kDay})
    if (overlaps(a, t.duration, b + shift, u.duration)) return true;
  return false;
}

// The weekdays on which a timer occurs (bit 0 Sunday).
unsigned weekdaysOf(const Timer& t, int64_t offset) {
  int first = timerLocalWeekday(t.start, offset);
  switch (t.repeat) {
    case 0:
      return 1u << first;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
      unsigned mask = 0;
      // Mode r covers r + 1 consecutive weekdays and wraps past Saturday. For example, mode 3
      // starting on weekday 5 sets bits 5, 6, 0 and 1.
      for (int i = 0; i <= t.repeat; ++i) mask |= 1u << ((first + i) % 7);
      return mask;
    }
    case kRepeatWeekly:
      return 1u << first;
    case kRepeatWeekdays:
      return kMondayToFriday;
    default:
      // Daily, interval and unknown modes count every weekday.
      return 0x7F;
  }
}

bool patternMeets(const Timer& t, const Timer& u, int64_t offset) {
  switch (t.repeat) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
      Timer copy;
      copy.serial = t.serial;
      copy.start = t.start;
      copy.duration = t.duration;
      // The copy keeps the default repeat of 0, so each day's occurrence is compared against u by
      // timerConflict.
      for (int day = 0; day <= t.repeat; ++day, copy.start += kDay)
        if (timerConflict(copy, u, offset)) return true;
      return false;
    }
    case kRepeatDaily:
      return timeOfDayOverlaps(t, u, offset);
    case kRepeatWeekly:
      return (weekdaysOf(u, offset) & (1u << timerLocalWeekday(t.start, offset))) && timeOfDayOverlaps(t, u, offset);
    case kRepeatWeekdays:
      return (weekdaysOf(u, offset) & kMondayToFriday) && timeOfDayOverlaps(t, u, offset);
    default:
      // Modes without a rule here, such as the interval mode, count as meeting anything.
      return true;
  }
}

void strip(const Timer& t, TimerMargins m, Timer& s) {
  s.serial = t.serial;
  s.repeat = t.repeat;
  s.start = t.start + m.before * 60;
  // Margins are in minutes. Example: a duration of 3600 with before 5 and after 10 gives 2700 s,
  // and the start moves 300 s later. A negative result clamps to 0.
  int64_t duration = int64_t{t.duration} - (m.before + m.after) * 60;
  s.duration = static_cast<uint16_t>(std::clamp<int64_t>(duration, 0, 65535));
}

template <class F>
void forEachIn(List* list, F fn) {
  for (ListPos p = firstPos(list); p; p = nextPos(list, p)) {
    ListValue v = nullptr;
    valueAt(list, p, &v);
    if (auto* other = object_as<Timer>(recordOf(v))) fn(*other);
  }
}

}  // namespace

bool timerConflict(const Timer& a, const Timer& b, int64_t offset) {
  // A timer never conflicts with its own serial, so a list that contains the timer itself adds
  // nothing.
  if (a.serial == b.serial) return false;
  if (a.repeat == kRepeatOnce && b.repeat == kRepeatOnce) return overlaps(a.start, a.duration, b.start, b.duration);
  return patternMeets(a, b, offset) && patternMeets(b, a, offset);
}

int timerConflicts(const Timer* timer, List* list, int64_t offset) {
  if (!timer) return 0;
  bool found = false;
  forEachIn(list, [&](const Timer& other) { found = found || timerConflict(*timer, other, offset); });
  return found ? 1 : 0;
}

bool timerConflictOnlyByMargins(const Timer& a, const Timer& b, TimerMargins m, int64_t offset) {
  // Only pairs made from guide events, with a non-zero margin, can conflict through margins alone.
  if (a.eventId == 0 || b.eventId == 0 || (m.before == 0 && m.after == 0)) return false;
  if (!timerConflict(a, b, offset)) return false;
  Timer sa, sb;
  strip(a, m, sa);
  strip(b, m, sb);
  return !timerConflict(sa, sb, offset);
}

int timerConflictsWithMargins(const Timer* timer, List* list, TimerMargins m, int64_t offset) {
  if (!timer) return 0;
  int conflicts = 0, byMargins = 0;
  forEachIn(list, [&](const Timer& other) {
    if (!timerConflict(*timer, other, offset)) return;
    ++conflicts;
    if (timerConflictOnlyByMargins(*timer, other, m, offset)) ++byMargins;
  });
  // This returns 1 only when there is at least one conflict and every conflict vanishes without
  // the margins.
  return conflicts > 0 && conflicts == byMargins ? 1 : 0;
}

Reference* timerFindOverlapping(uint32_t channelId, int64_t from, int64_t to, int n) {
  struct Hit {
    int64_t start;
    uint32_t id;
  };
  std::vector<Hit> hits;
  int64_t offset = timersLocalOffset();
  storeLock();
  List* all = timerList(nullptr);
  forEachIn(all, [&](const Timer& t) {
    if (t.channelId != channelId) return;
    // Walk the occurrences up to the end of the interval; a timer starts at most a period back.
    Timer at;
    at.serial = t.serial;
    at.start = t.start;
    at.duration = t.duration;
    at.repeat = timerHasPattern(t) ? t.repeat : kRepeatOnce;
    // At most 400 occurrences are walked. The walk stops once an occurrence starts at or after
    // `to`, or when timerReschedule ends the series.
    for (int step = 0; step < 400 && at.start < to; ++step) {
      // A zero duration counts as 1 s, so an open-end timer starting inside the interval still
      // counts as a hit.
      if (overlaps(at.start, std::max<int64_t>(at.duration, 1), from, to - from)) {
        hits.push_back({t.start, t.serial});
        return;
      }
      if (!timerReschedule(at, at.start, offset)) return;
    }
  });
  if (all) {
    clearAndDestroy(all);
    object_delete(all);
  }
  storeUnlock();
  std::sort(hits.begin(), hits.end(),
            [](const Hit& a, const Hit& b) { return a.start != b.start ? a.start < b.start : a.id < b.id; });
  // n indexes the hits ordered by stored start, then by id. A negative or too-large n gives null.
  if (n < 0 || n >= static_cast<int>(hits.size())) return nullptr;
  return repositoryGet(kindOf<Timer>().name, hits[static_cast<size_t>(n)].id);
}
