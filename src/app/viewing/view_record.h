#pragma once
// What the keys do to recordings and the player: timeshift, instant recording, the trick keys, stop,
// the zap check while something records or plays, and the jump window. Event task, under the toolkit
// lock.
#include <cstdint>

class OSDManager;

bool viewPlayerPaused();
void viewStartTimeshift(OSDManager* m);
// The record key in TV viewing: the choice of store for the instant recording (timeshift in the
// freeze state); notice 21 without a mounted store.
void viewRecordInstant(OSDManager* m);
// Makes the instant recording of the channel on air to the timer target (after the PIN when recordings
// are locked), replacing the record key's earlier timers.
void viewMakeInstant(uint16_t target);
// The record key while recording: the duration prompt when the channel on air records.
void viewRecordTime(OSDManager* m);
// The timeshift's window: the time it has held the picture; PAUSE resumes, BACK/EXIT/MENU close it,
// a channel key goes through the zap check.
void viewTimeshiftWindow(OSDManager* m);
// The stop-timeshift question (and its confirmation); then, with a channel key, the zap.
void viewStopTimeshiftPrompt(OSDManager* m, intptr_t key);
// A channel key while something records or plays: stop first (asking when it must) and zap.
void viewZapCheck(OSDManager* m, intptr_t key);
// Rewind or forward one speed step with its indicator; at the wrap the wrap's indicator shows and,
// 400 ms later, the fastest speed comes back (viewWindWrapOver).
void viewWind(OSDManager* m, bool forward);
void viewWindWrapOver(OSDManager* m);
void viewPauseResume(OSDManager* m);
void viewStopPlayer(OSDManager* m);
void viewSkip(OSDManager* m, bool forward);
// The blue key during a playback: the played recording starts again at its end (its play-from-
// timeshift flag, kept in its metadata) or no longer does; indicator 20 or 4.
void viewTimeshiftPlayToggle(OSDManager* m);
// Whether the recording played restarts at its end.
bool viewPlaysFromTimeshift();
// The end of a playback: a recording with the flag set plays again from its start; 1 when it did.
int viewRestartAtEnd(OSDManager* m);

// The jump window of the recording/playback state.
bool viewJumpShown(OSDManager* m);
void viewJumpOpen(OSDManager* m);
// A key for the shown jump window; 1 taken.
int viewJumpKey(OSDManager* m, intptr_t key);
void viewJumpClose(OSDManager* m);
