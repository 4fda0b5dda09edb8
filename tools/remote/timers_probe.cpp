/*
 * Exposes the stored timers to the remote. It offers a dump section with the scheduler's state and
 * each timer, and conditions that add a timer, look for one at a given start, count the timers and
 * check how many fired. The section walks the list timerList returns while the store lock is held,
 * then clears and deletes that list. The add condition fills a new Timer record, hands it to
 * timerAdd, saves the store and wakes the scheduler. Times are UTC seconds parsed from
 * YYYY-MM-DDTHH:MM:SS, and each condition reports the section.
 */
#include "timers_probe.h"

#include <ctime>
#include <string>

#include "conditions.h"
#include "dump.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_repeat.h"
#include "pvr/timers/timer_store.h"
#include "store/channels/channel_db.h"

namespace {

std::string num(long long v) { return std::to_string(v); }

// "YYYY-MM-DDTHH:MM:SS" as UTC seconds (the receiver clock's scale); false when malformed.
bool parseTime(const std::string& text, int64_t* out) {
  std::tm tm{};
  // All six fields must parse. Out-of-range values such as month 13 still pass sscanf, and timegm
  // rolls them over into the next year.
  if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6)
    return false;
  // std::tm counts years from 1900 and months from 0, so the parsed values are shifted onto that
  // scale.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  *out = timegm(&tm);
  return true;
}

// The next time the timer fires: its start, or for a pattern timer already overdue its next day.
std::string nextOccurrence(const Timer& t, int64_t now) {
  // A start no more than kTimerLateSeconds in the past still counts as the next firing; only older
  // starts go to timerCatchUp.
  if (t.start >= now - kTimerLateSeconds) return num(t.start);
  // Only serial, start, duration and repeat are copied into a scratch Timer. timerCatchUp moves
  // its start forward using the local offset, and "null" is written when the call returns false.
  Timer next;
  next.serial = t.serial;
  next.start = t.start;
  next.duration = t.duration;
  next.repeat = t.repeat;
  return timerCatchUp(next, now, timersLocalOffset()) ? num(next.start) : "null";
}

void section(std::string* out) {
  int64_t now = timersNow();
  *out += "{\"running\": " + std::string(schedulerRunning() ? "true" : "false") +
          ", \"fired\": " + num(static_cast<long long>(schedulerFired())) + ", \"now\": " + num(now) +
          ", \"timers\": [";
  // The store stays locked for the whole walk, including clearing and deleting the list.
  storeLock();
  List* all = timerList(nullptr);
  bool first = true;
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    const Timer& t = *static_cast<Timer*>(recordOf(v));
    *out += std::string(first ? "" : ", ") + "{\"id\": " + num(t.serial) + ", \"kind\": " + num(t.kind) +
            ", \"origin\": " + num(t.origin) + ", \"start\": " + num(t.start) + ", \"duration\": " + num(t.duration) +
            ", \"repeat\": " + num(t.repeat) + ", \"target\": " + num(t.target) + ", \"channel\": " + num(t.channelId) +
            ", \"next\": " + nextOccurrence(t, now) + "}";
    first = false;
  }
  // Only a non-null list is cleared and deleted.
  if (all) {
    clearAndDestroy(all);
    object_delete(all);
  }
  storeUnlock();
  *out += "]}";
}

// timer-add switch|record|standby NUMBER START REPEAT DURATION
bool timerAddCondition(const Args& args, std::string* error) {
  const char* usage = "usage: timer-add switch|record|standby NUMBER YYYY-MM-DDTHH:MM:SS REPEAT DURATION";
  long long number = 0, repeat = 0, duration = 0;
  int64_t start = 0;
  // Repeat and duration must lie in 0..65535, because both are narrowed to uint16_t below.
  if (args.size() != 5 || !parseInt(args[1], &number) || !parseTime(args[2], &start) || !parseInt(args[3], &repeat) ||
      !parseInt(args[4], &duration) || repeat < 0 || repeat > 65535 || duration < 0 || duration > 65535)
    return *error = usage, false;
  // Standby needs no channel. A missing channel fails only switch and record, and it returns false
  // without a usage error.
  bool standby = args[0] == "standby";
  if (!standby && args[0] != "switch" && args[0] != "record") return *error = usage, false;
  RecordRef<Channel> channel = channelByNumber(false, static_cast<uint16_t>(number));
  if (!standby && !channel) return false;
  // The new record takes the next id of the Timer repository.
  Timer* t = recordNew<Timer>(repositoryNextId("Timer"));
  if (!t) return false;
  t->kind = standby ? kTimerStandby : kTimerRecordOrSwitch;
  t->origin = kTimerOriginUser;
  t->channelId = channel ? channel->serial : 0;
  t->start = start;
  t->duration = static_cast<uint16_t>(duration);
  t->repeat = static_cast<uint16_t>(repeat);
  // Only record writes to disk; switch and standby both get the switch-only target.
  t->target = args[0] == "record" ? kTimerToDisk : kTimerSwitchOnly;
  // A timer that timerAdd refuses is deleted here; an accepted one is not.
  if (!timerAdd(t)) {
    object_delete(t);
    return false;
  }
  // The scheduler is woken even when saving fails, but the condition holds only when timerSave
  // returns 1.
  bool saved = timerSave() == 1;
  schedulerWake();
  return saved;
}

// timer-at NUMBER START: a stored timer of channel NUMBER starts at START.
bool timerAt(const Args& args, std::string* error) {
  long long number = 0;
  int64_t start = 0;
  if (!parseInt(args[0], &number) || !parseTime(args[1], &start))
    return *error = "usage: timer-at NUMBER YYYY-MM-DDTHH:MM:SS", false;
  RecordRef<Channel> channel = channelByNumber(false, static_cast<uint16_t>(number));
  if (!channel) return false;
  bool found = false;
  // INT64_MIN / 2 as the lower bound takes in every stored start. The loop runs on after a match,
  // and found stays true.
  for (const TimerValues& t : timerListFuture(INT64_MIN / 2))
    found = found || (t.channelId == channel->serial && t.start == start);
  return found;
}

bool timersCount(const Args& args, std::string* error) {
  long long n = 0;
  if (!parseInt(args[0], &n)) return *error = "usage: timers N", false;
  return timerCount() == n;
}

bool timersFired(const Args& args, std::string* error) {
  long long n = 0;
  if (!parseInt(args[0], &n)) return *error = "usage: timers-fired N", false;
  // At least, not exactly: a script waiting for N fired timers still holds once more than N have
  // fired.
  return static_cast<long long>(schedulerFired()) >= n;
}

std::string report() {
  std::string out;
  section(&out);
  return out + "\n";
}

}  // namespace

void timersProbe_register() {
  remote_addDumpSection("timers", section);
  remote_addCondition("timer-add",
                      "timer-add switch|record|standby NUMBER YYYY-MM-DDTHH:MM:SS REPEAT DURATION: stores a timer for "
                      "TV channel NUMBER (UTC start) and wakes the scheduler; holds when it was saved",
                      5, timerAddCondition, report);
  remote_addCondition("timer-at", "timer-at NUMBER YYYY-MM-DDTHH:MM:SS: a timer of TV channel NUMBER starts then", 2,
                      timerAt, report);
  remote_addCondition("timers", "timers N: exactly N timers are stored", 1, timersCount, report);
  remote_addCondition("timers-fired", "timers-fired N: at least N timers fired since start-up", 1, timersFired, report);
}
