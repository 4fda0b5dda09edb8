#pragma once
// What the timers ask of the parts around them, as hooks registered at start-up: recording (start a
// recording for a timer, the running recordings, stop them) and the on-screen manager's facts and
// steps. Unset recording hooks mean "cannot record" (said in a diagnostic line); unset manager hooks
// use the toolkit directly (prompts, posted events) or do nothing where only the manager can act.
//
// Locking rule: the hooks are copied in and out under a lock of this file only; they are always called
// without it, and never with the store lock held.
#include <cstdint>

#include "pvr/timers/timer.h"

// A recording that runs now, as the scheduler watches its end.
struct TimerRunningRecording {
  uint32_t id = 0;
  uint32_t channelId = 0;
  int64_t start = 0;     // UTC seconds
  int64_t duration = 0;  // seconds; negative: no planned end
  int kind = 0;          // 1..2 timeshift, 3 timer, 4 instant, 5 user
  bool finished = false;
};

// Recording kinds a timer starts.
constexpr int kTimerRecording = 3, kInstantRecording = 4;

struct TimerRecorder {
  // Starts the recording of the timer (kind 3 or 4) into the PVR folder; 0 when it started.
  int (*start)(const TimerValues& timer, int kind, const char* folder) = nullptr;
  // Up to `max` running recordings (timeshift included) into `out`; how many.
  int (*running)(TimerRunningRecording* out, int max) = nullptr;
  // Whether a playback runs.
  bool (*playing)() = nullptr;
  // Stops the timeshift, the playback and every running recording.
  void (*stopAll)() = nullptr;
  // Called on every pass of the scheduler (at least every few seconds while recordings run): brings
  // their metadata up to date with what they have recorded.
  void (*refresh)() = nullptr;
};
void timersSetRecorder(const TimerRecorder& recorder);
TimerRecorder timersRecorder();

struct TimerUi {
  // The receiver is on (not in standby). Default: the power flag of the input task.
  bool (*powerOn)() = nullptr;
  // Asks a two-button question and waits for the answer: the button index (0 yes, 1 no) or, on
  // time-out, the answer of the time-out. Default: a toolkit prompt on the Desktop.
  int (*ask)(const char16_t* text, int timeoutSeconds) = nullptr;
  // The on-screen manager's state id (OSD_STATE_*); -1 unknown.
  int (*osdState)() = nullptr;
  // Closes pop-ups and suspends notices / shows the pending notices again.
  void (*closePopups)() = nullptr;
  void (*showPendingNotices)() = nullptr;
  // The front panel: 1 wake from standby, 2 show a switch timer in standby.
  void (*frontPanel)(int mode) = nullptr;
  // Leaves the source state (a recording takes the tuner).
  void (*leaveSource)() = nullptr;
  // Whether the recording-prompt task may run (the manager's timeshift-wait flag is clear); sets it.
  bool (*claimTimeshiftWait)() = nullptr;
  void (*releaseTimeshiftWait)() = nullptr;
  // Starts the software-update check with the configured update settings.
  void (*softwareCheck)() = nullptr;
  // Flushes the flash store (wait: until written). Default: the flash store's flush.
  void (*flush)(int wait) = nullptr;
  // Posts an application event to the Desktop. Default: the toolkit's event queue.
  void (*post)(int32_t kind, intptr_t p1) = nullptr;
};
void timersSetUi(const TimerUi& ui);
TimerUi timersUi();

// The hooks' callers, with their defaults.
bool timersPowerOn();
int timersAsk(const char16_t* text, int timeoutSeconds);
void timersPost(int32_t kind, intptr_t p1);
