#pragma once
// The two dialogs of playback: the timeshift dialog, which shows how long the live picture has been
// held, and the dialog at the end of a recording, which asks what comes next. Both are message prompts
// that answer through their callback once and then go.
#include <cstdint>

#include "gui/windows/message_prompt.h"

// Answers of the timeshift dialog: PAUSE resumes, BACK/EXIT/MENU close; a channel key is answered
// with its key code (the manager's zap check decides).
constexpr int32_t kTimeshiftResume = 0, kTimeshiftClose = 1;

class TimeShiftingDialog : public MessagePrompt {
 public:
  ORB_CLASS(TimeShiftingDialog, 192, MessagePrompt)
  // The argument points to a PromptRecord of which callback and user data are read.
  static int classInit(Object* self, void* argument);
  int64_t startMs = 0;     // when the timeshift began (clock_nowMs)
  int32_t maxSeconds = 0;  // the elapsed time shown never exceeds the buffer's duration
};
// Shown and focused; `startMs` and `maxSeconds` as above.
TimeShiftingDialog* timeShiftingDialogOpen(int64_t startMs, int32_t maxSeconds, PromptCallback callback,
                                           void* userData);
// The dialog's text for `elapsedSeconds`.
std::u16string timeShiftingText(int32_t elapsedSeconds);

// Answers of the end-of-recording dialog: OK stays at the end, BACK/EXIT/MENU stop, PAUSE plays the
// next recording of the folder.
constexpr int32_t kPlayStopStay = 0, kPlayStopStop = 1, kPlayStopNext = 2;

class PlayStopDialog : public MessagePrompt {
 public:
  ORB_CLASS(PlayStopDialog, 237, MessagePrompt)
  static int classInit(Object* self, void* argument);
};
PlayStopDialog* playStopDialogOpen(PromptCallback callback, void* userData);
// What the dialog's answer does to the player: stays, stops it, or plays the next recording of the
// same media kind in the folder of the one played (after it in the folder's order, wrapping to the
// first; stops when there is none). Returns the answer.
int32_t playStopAnswer(int32_t answer);
