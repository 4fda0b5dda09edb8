#pragma once
// The timer of a guide event: made, removed or given another target from the guide, and the marks the
// grid draws on events that have one. Event task; the timer store takes its own lock.
#include <cstdint>
#include <vector>

class DVBEvent;

enum GuideTimerResult : int32_t {
  kGuideTimerMade = 0,
  kGuideTimerRemoved = 1,
  kGuideTimerRetargeted = 2,
  kGuideTimerStarted = 3,      // refused: its start has passed
  kGuideTimerMarginsOnly = 4,  // refused: conflicts only through the recording margins
  kGuideTimerConflict = 5,     // refused: conflicts with a timer or a running recording
  kGuideTimerFailed = 6,       // no event, or the store refused it
};

// Timer targets of the guide: switch only, record to the internal disk, record to the USB store.
constexpr int kGuideSwitch = 0, kGuideRecordDisk = 1, kGuideRecordUsb = 2;

// The timer for the event with the target. When the event has a timer, the same target removes it and
// another target replaces it by a timer made anew for that target (margins and conflicts checked
// again; the old one stays when the new one is refused). Otherwise a new timer is made and checked.
// Every change is saved, the store flushed and the scheduler woken.
GuideTimerResult guideTimerForEvent(const DVBEvent* event, int target);
// The refusal text of a result; 0 for a result that is not a refusal.
int32_t guideTimerRefusalText(GuideTimerResult result);

struct GuideTimerMark {
  uint32_t id = 0;
  uint32_t channelId = 0;
  uint16_t eventId = 0;
  uint16_t target = 0;
};
// The timers made for guide events (event id set), at most five minutes overdue.
std::vector<GuideTimerMark> guideTimerMarks();
// The id of the event's timer, 0 when it has none.
uint32_t guideTimerOf(const DVBEvent* event);

// Whether a running recording still runs at `start` (it would overlap a timer starting then).
using GuideRecordingCheck = bool (*)(int64_t start);
void guideSetRecordingCheck(GuideRecordingCheck check);  // null: the recording slots of TV control
