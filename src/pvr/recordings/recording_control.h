#pragma once
// Starting and stopping recordings from the application's side: the store and the recording's
// metadata are chosen here, the capture runs in a recording slot of TV control. Also what follows a
// recording error, a clock jump, and a recording cut off by the end of the program.
//
// Runs on the event task and the scheduler task; hooks are called without any lock held.
#include <cstdint>
#include <string>

#include "pvr/recordings/recording.h"

// What a recording is made for: a timer, or (duration 0) an instant, user or timeshift recording.
struct RecordingTimer {
  uint32_t channelId = 0;
  int64_t start = 0;     // seconds since 1970
  int64_t duration = 0;  // 0: none
  std::u16string name;
};

// The parts above that follow recordings; unset entries do nothing (notice: posted to the desktop).
struct RecordingHooks {
  void (*notice)(int code, int argument) = nullptr;
  // The start of the first timer with a target that starts after `after`; 0 when none.
  int64_t (*nextTimerStart)(int64_t after) = nullptr;
  // The title of the channel's present event; empty when not known.
  std::u16string (*presentTitle)(uint32_t channelId) = nullptr;
  // Whether the channel's current audio track is not its default one.
  bool (*alternativeAudio)(uint32_t channelId) = nullptr;
  // A recording started (wake the scheduler, show the indicator, enter the DVR state) or stopped.
  void (*started)(const Recording& r) = nullptr;
  void (*stopped)(const Recording& r, bool show) = nullptr;
};
void recordingSetHooks(const RecordingHooks& hooks);
RecordingHooks recordingHooks();

// Starts a recording of kind `kind` (1..5) and media kind `mediaKind` for `timer`, on the store that
// `folder` names when it is mounted (else the disk, else the USB store). 1 started, 0 failed; a failed
// start leaves no files and no catalogue entry.
int recordingStart(const RecordingTimer& timer, int kind, int mediaKind, const std::string& folder);
int recordingStartAt(const RecordingTimer& timer, int kind, int mediaKind, const std::string& folder, int64_t now,
                     RecordingRef* made = nullptr);
// The duration a new recording gets (step 4 of a start): from the timer, else the configured default;
// at most 14400 s; instant and user recordings end when the next timer begins. -1 when the timer's
// end has passed.
int32_t recordingDurationFor(const RecordingTimer& timer, int kind, int64_t now, uint32_t configuredDefault);
// Stops the recording (null: TV control's default choice): TV control ends its slot, the metadata gets
// the finished flag and the recorded duration. 1 stopped.
int recordingStop(const RecordingRef& r, bool keepTimeshift, bool show);
int recordingStopAt(const RecordingRef& r, bool keepTimeshift, bool show, int64_t now);
// Sets when the running recording ends: `seconds` from its start, kept above what it has recorded by
// `now` and within 14400 s; its metadata is rewritten. The planned duration set, 0 when `r` is null.
// (The scheduler learns the new end when it is woken.) The times of a recording are the recorder's:
// see the locking rule in recording.h; recordingPlannedDuration reads under it.
int32_t recordingSetPlannedDuration(const RecordingRef& r, int32_t seconds, int64_t now);
int32_t recordingPlannedDuration(const Recording& r);
// A recording slot's device reported an error: every recording on the same store stops, and notice 19
// follows while the store is still mounted.
void recordingError(int32_t device);
// The clock jumped by `seconds`: running recordings keep their real start (their start moves with the
// clock) and their metadata is rewritten.
void recordingClockJump(int64_t seconds);
// Recordings left unfinished by a program that ended while they ran (not in any slot now) get the
// duration their media file really holds and the finished flag. The number mended.
int recordingRepairUnfinished();
// The running recordings' metadata (timeshift buffers aside) rewritten with the duration they have
// captured so far, so a recording cut off by the end of the program says how long it really is. The
// scheduler calls this on every pass; a recording's final metadata is never overwritten by it.
void recordingRefreshRunning();
// Whether anything records (timeshift included).
bool recordingIsRunning();
// Stops every running recording.
void recordingStopAll();
