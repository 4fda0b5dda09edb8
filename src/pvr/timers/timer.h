#pragma once
// The `Timer` record: a stored appointment to record or switch to a channel, go to standby or look
// for a software update at a given time, and its record codec (layout versions 1 and 0 of
// "data/Timer.dat").
#include <cstdint>

#include "runtime/object.h"
#include "store/records/record_bytes.h"
#include "store/records/repository.h"

// Kinds select the handler; kinds 17..32 are never purged when they expire.
constexpr uint32_t kTimerRecordOrSwitch = 0, kTimerStandby = 1, kTimerSoftwareCheck = 2;
// Origins.
constexpr uint32_t kTimerOriginOther = 0, kTimerOriginRecordKey = 1, kTimerOriginUser = 2;
// Targets.
constexpr uint16_t kTimerSwitchOnly = 0, kTimerToDisk = 1, kTimerToUsb = 2;
// Repeat modes: 0 once, 1..5 daily for mode + 1 days, 6 daily, 7 weekly, 8 Monday to Friday, 9 a
// number of times at an interval.
constexpr uint16_t kRepeatOnce = 0, kRepeatDaily = 6, kRepeatWeekly = 7, kRepeatWeekdays = 8, kRepeatInterval = 9;
// The sleep timer's id.
constexpr uint32_t kSleepTimerId = 0;
// A timer more than this overdue is not fired any more.
constexpr int64_t kTimerLateSeconds = 300;

class Timer : public Object {
 public:
  ORB_CLASS(Timer, 13, Object)
  RecordText name;
  uint32_t kind = 0;
  uint32_t origin = 0;
  uint32_t mediaVariant = 0;  // 0 TV, 1 radio
  uint32_t channelId = 0;
  int64_t start = 0;      // UTC seconds
  uint16_t duration = 0;  // seconds; 0 open end
  uint16_t repeat = 0;
  uint16_t target = 0;
  uint16_t eventId = 0;  // guide event the timer was made from, else 0
  uint8_t repeatLimit = 0;
  uint8_t repeatCount = 0;
  uint16_t repeatInterval = 0;  // seconds
};

// The plain values of a timer (the id included), for copies that live outside the repository.
struct TimerValues {
  uint32_t id = 0;
  RecordText name;
  uint32_t kind = 0, origin = 0, mediaVariant = 0, channelId = 0;
  int64_t start = 0;
  uint16_t duration = 0, repeat = 0, target = 0, eventId = 0;
  uint8_t repeatLimit = 0, repeatCount = 0;
  uint16_t repeatInterval = 0;
};
TimerValues timerValues(const Timer& t);
void timerAssign(Timer& t, const TimerValues& v);  // every field but the id

// The end of the timer (start + duration).
inline int64_t timerEnd(const Timer& t) { return t.start + t.duration; }

constexpr uint16_t kTimerImage = 56;
constexpr uint16_t kTimerImageV0 = 48;
Object* timerRead(RecordIn& in);    // version 1
Object* timerReadV0(RecordIn& in);  // version 0
int timerWrite(RecordOut& out, const Object* record);
const RecordVersion* timerVersions();
