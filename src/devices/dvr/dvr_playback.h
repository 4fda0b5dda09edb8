#pragma once
// Playback of a recording's media file by a DVR slot: a task reads the file and hands its packets to
// the demultiplexer's DVR source, where the decoders take them. The recorded video, the chosen sound
// track and the clock reference are mapped onto the DVR source's pipes (av_control.h), whatever PIDs
// they were broadcast on; the PIDs come from the file's own PAT and PMT.
//
// Normal play is paced by the recording's clock reference, so the file plays at its recorded rate. Trick
// play moves through the index's start pictures at 2, 4 or 8 times that rate, showing each one it lands
// on; steps and jumps land on start pictures too. A recording without index entries (radio, or an index
// lost or damaged) is positioned by its clock reference instead: a move goes to the time asked for (on
// to the next start picture when it has video), steps move by a second, and trick play moves by time at
// the same rates. Besides the pipes, normal play hands the recording's other streams (teletext,
// subtitles, its tables) to the DVR source's taps on their own PIDs, as a tuner does, and its video from
// a start picture on (after a start, a move or a pause, what comes before the next one is held back). A
// recording still being written (a timeshift, or a recording played while it records) is followed as it
// grows. When the end of a finished file is reached, playback holds there and says so; trick play back
// to the start, or forward into the end of a growing file, goes on in normal play and says so.
//
// Locking: each playback has its own mutex, taken by the control calls and by its task, which never
// calls out with it held. The notifier is called on the playback task without any lock; it must only
// hand the news on (the DVR device posts it to its end task). Close waits for the task to end.
#include <cstdint>

// What a playback tells its slot.
enum class DvrPlaybackNews { Ended, NormalPlay };
using DvrPlaybackNotifier = void (*)(int32_t handle, DvrPlaybackNews news);

struct DvrPlaybackInfo {
  uint32_t totalSeconds = 0;                      // of the file as written so far (by the clock reference)
  uint32_t elapsedSeconds = 0;                    // where playback stands
  uint32_t packet = 0;                            // the next packet of the file to play
  int32_t entry = 0;                              // the index entry playback stands in (0 without an index)
  int speed = 0;                                  // 0 held, 1 normal, 2/4/8 forward, -2/-4/-8 back
  bool ended = false;                             // held at the end of a finished file
  int videoPid = -1, audioPid = -1, pcrPid = -1;  // as broadcast, -1 until the file's PMT is read
  int teletextPid = -1, subtitlePid = -1;         // likewise; -1 also when the recording has none
};

// Opens playback of `mediaPath` (with its index file, or none when empty) for DVR handle `h`, held
// at the start; `alternativeAudio` chooses the second sound track when there is one. A file that grew
// in the last two seconds is still being written, and so is a `written` one while any recorder runs:
// playback waits at its end. False when the file cannot be opened for reading. An open playback of the
// handle is closed first.
bool dvr_playbackOpen(int32_t h, const char* mediaPath, const char* indexPath, bool alternativeAudio, bool written,
                      DvrPlaybackNotifier notifier);
void dvr_playbackClose(int32_t h);
bool dvr_playbackActive(int32_t h);
// Open, on a file that holds something, or on one being written while a recorder runs.
bool dvr_playbackPlayable(int32_t h);
// 0 holds; 1 plays (from the start when held at the end); 2, 4, 8 forward and -2, -4, -8 back.
void dvr_playbackSetSpeed(int32_t h, int speed);
// To the start picture at or before `seconds` from the start (relative: from where playback stands).
bool dvr_playbackSeek(int32_t h, int64_t seconds, bool relative);
// One start picture back (0) or on (1); a second back or on without index entries.
bool dvr_playbackStep(int32_t h, int direction);
// Back to the start, held (the stop command).
void dvr_playbackRewindToStart(int32_t h);
bool dvr_playbackInfo(int32_t h, DvrPlaybackInfo* out);
// The same of the first open playback (the one the player runs); false when none is open.
bool dvr_playbackCurrent(DvrPlaybackInfo* out);
