#pragma once
// The player: one for the life of the program. It plays a private copy of a recording through a DVR
// device session, with pause, trick speeds, steps and jumps, and holds the timeshift buffer's
// playback while the recorder writes it.
//
// Locking: one mutex guards the player's state and is held while it drives the DVR device (whose
// own lock never calls back into the player); hooks and posted events come after it is released.
// Callable from any task; the device's end-of-play callback runs on the device's end task.
#include <cstdint>

#include "pvr/recordings/recording.h"

constexpr int kPlayerStopped = 0, kPlayerPlaying = 2, kPlayerRewinding = 3, kPlayerForwarding = 4, kPlayerPaused = 5;
constexpr int kRewindWrap = 20, kForwardWrap = 4;
constexpr int32_t kTrickWrapSeconds = 300;

// What the player asks of the live picture; unset entries do nothing.
struct PlayerHooks {
  void (*liveStop)() = nullptr;    // playback takes the decoders
  void (*liveResume)() = nullptr;  // leaving a pause: TV control's decoders run again
  void (*liveFreeze)() = nullptr;  // a timeshift begins: the live picture stands still
  void (*ended)() = nullptr;       // the end of the file was reached (default: event 20 to the desktop)
  void (*liveBack)() = nullptr;    // a playback stopped: the decoders go back to the live sources
};
void playerSetHooks(const PlayerHooks& hooks);
PlayerHooks playerHooks();

struct PlayerView {
  int mode = kPlayerStopped, previousMode = kPlayerStopped, step = 0;
  int32_t device = -1;
  uint32_t recordingId = 0;
  bool firstPlay = false;
  bool pausedByEnd = false;  // paused by the end of the file, not by the user
};
PlayerView playerView();

bool playerIsPlaying();
// Plays `r` (null: the recording being played, else the first recording slot's). 1 playing.
int playerPlay(const RecordingRef& r);
int playerPause();
int playerResume();
int playerStop();
// The next trick step (or `step` when not 0); the step reached, 0 when refused (mode and step stay).
int playerRewind(int step);
int playerForward(int step);
// Back (0) or forward (1) one start picture; a jump to seconds from the start. Pause first. 1 done.
int playerStep(int direction);
int playerJump(int32_t seconds);
// Takes timeshift recording `r` (kind 1 or 2) paused at its start while the recorder writes it. 1 done.
int playerStartTimeshift(const RecordingRef& r);
// The copy being played (null when stopped).
RecordingRef playerRecording();
// Connects the player to TV control's recorder hooks (start-up).
void playerConnect();
