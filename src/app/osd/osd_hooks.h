#pragma once
// What the on-screen manager asks of the recording and scheduling code, which sits beside it and
// registers these at start-up. Until one is registered nothing records or plays, no timer is due, and
// the events of those parts (playback ended, recording error, timer prompt, recording time over) do
// nothing. Registered once, before the manager is built; read on the event task.
#include <cstdint>

struct OsdRecordingQueries {
  bool (*recordingRuns)() = nullptr;  // a recording or a timeshift runs
  bool (*playbackRuns)() = nullptr;
  // The playback running is the timeshift of a recording that runs.
  bool (*playbackIsTimeshift)() = nullptr;
  bool (*tunerRecords)(int tuner) = nullptr;  // for the front-panel LEDs
  // Seconds to the next timer; -1 when none is pending.
  int64_t (*secondsToNextTimer)() = nullptr;
  // The scheduler woke the receiver for a timer.
  bool (*timerWake)() = nullptr;
  void (*resumeScheduler)() = nullptr;
  // The event kinds handled by that code: playback ended, recording error (device), timer prompt
  // (argument), recording time over (recording id).
  void (*playbackEnded)() = nullptr;
  void (*recordingError)(intptr_t device) = nullptr;
  void (*timerPrompt)(intptr_t argument) = nullptr;
  void (*recordingTimeOver)(intptr_t recordingId) = nullptr;
};

void osd_setRecordingQueries(const OsdRecordingQueries& queries);
const OsdRecordingQueries& osd_recordingQueries();

// The answers with the defaults of "nothing registered".
bool osd_recordingRuns();
bool osd_playbackRuns();
bool osd_playbackIsTimeshift();
bool osd_somethingRecordsOrPlays();
int64_t osd_secondsToNextTimer();
bool osd_timerWake();
