/*
 * Builds the timeshift prompt and the end-of-playback prompt on MessagePrompt. Key presses are
 * turned into prompt buttons so that every answer goes through the prompt's own finishing path.
 * The timeshift dialog redraws the time elapsed since `startMs` on every tick. The end dialog's
 * answer is handed to playStopAnswer, which stops the player, leaves it, or starts the next
 * recording of the folder.
 */
#include "pvr/recordings/playback_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/core/ui_event.h"
#include "gui/core/widget.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"
#include "runtime/time/clock.h"

namespace {

constexpr int32_t kTimeshiftWidth = 450, kPlayStopWidth = 600;
constexpr int32_t kTickMs = 1000;
constexpr int32_t kOkCap = 71, kExitCap = 70, kPlayCap = 99;

// Finishes the prompt as its own keys do: the callback once, then the prompt goes.
int answerWith(MessagePrompt* p, int32_t answer) {
  // The synthetic key press names the button's key, and the prompt then finishes exactly as if
  // that button had been pressed.
  UiEvent key{};
  key.kind = kEventKey;
  key.p[1] = kKeyPressed;
  // Reuse the prompt's own finishing path through a button of that index.
  if (answer >= 0 && answer < static_cast<int32_t>(p->buttons.size())) {
    key.p[0] = p->buttons[static_cast<size_t>(answer)].key;
    return promptHandleEvent(p, &key);
  }
  return 0;
}

void refresh(TimeShiftingDialog* d) {
  // Example: a startMs of 10000 and a clock of 75500 give 65 seconds. A positive maxSeconds caps
  // that value, and a clock behind the start shows 0.
  int64_t elapsed = (clock_nowMs() - d->startMs) / 1000;
  if (d->maxSeconds > 0) elapsed = std::min<int64_t>(elapsed, d->maxSeconds);
  d->text = timeShiftingText(static_cast<int32_t>(std::max<int64_t>(elapsed, 0)));
  widgetRedraw(d);
}

int timeShiftingHandle(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<TimeShiftingDialog*>(self);
  if (event->kind == kEventTick) {
    refresh(d);
    return 1;
  }
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    intptr_t key = event->p[0];
    // Any other pressed key returns 0 without reaching the prompt; key releases and other events
    // fall through to promptHandleEvent.
    if (key == kKeyPause) return answerWith(d, kTimeshiftResume);
    if (key == kKeyBack || isExitKey(key)) return answerWith(d, kTimeshiftClose);
    if (key == kKeyChUp || key == kKeyChDown) {
      // Handed to the manager by the answer: a third, hidden button carries the key.
      d->buttons.push_back({u"", -1, static_cast<int32_t>(key)});
      return answerWith(d, static_cast<int32_t>(d->buttons.size() - 1));
    }
    return 0;
  }
  return promptHandleEvent(self, event);
}

int playStopHandle(EventListener* self, const UiEvent* event) {
  auto* p = static_cast<PlayStopDialog*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    intptr_t key = event->p[0];
    // Pressed keys other than these three still reach the prompt's own handling.
    if (key == kKeyOk) return answerWith(p, kPlayStopStay);
    if (key == kKeyBack || isExitKey(key)) return answerWith(p, kPlayStopStop);
    if (key == kKeyPause) return answerWith(p, kPlayStopNext);
  }
  return promptHandleEvent(self, event);
}

// The recording after `played` of its media kind in its folder, wrapping; null when it is alone.
RecordingRef nextInFolder(const Recording& played) {
  // Example: with media paths a, b and c and b played, the result is c. With c played, none of the
  // others is greater, so the result wraps to a.
  std::vector<RecordingRef> all = recordingListFolder(recordingFolder(played));
  std::vector<RecordingRef> same;
  for (const RecordingRef& r : all)
    if (r->mediaKind == played.mediaKind && r->id != played.id) same.push_back(r);
  if (same.empty()) return nullptr;
  for (const RecordingRef& r : same)
    if (r->mediaPath > played.mediaPath) return r;
  return same.front();
}

}  // namespace

// Example: 3725 seconds gives 01:02:05, from 3725/3600 = 1, 3725/60 % 60 = 2 and 3725 % 60 = 5.
// The ASCII digits are widened one by one.
std::u16string timeShiftingText(int32_t elapsedSeconds) {
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", elapsedSeconds / 3600, elapsedSeconds / 60 % 60,
                elapsedSeconds % 60);
  std::string digits = clock;
  return std::u16string(resBundleString(STR_TIMESHIFT_RUNNING)) + u"\n" + resBundleString(STR_TIMESHIFT_ELAPSED) +
         u" " + std::u16string(digits.begin(), digits.end());
}

int TimeShiftingDialog::classInit(Object* self, void* argument) {
  // A null argument gives a default record, which then has no callback or user data.
  PromptRecord record = argument ? *static_cast<PromptRecord*>(argument) : PromptRecord{};
  std::u16string text = timeShiftingText(0);
  const PromptButton buttons[] = {{resString(STR_TIMESHIFT_RESUME), kPlayCap, static_cast<int32_t>(kKeyPause)},
                                  {resString(STR_TIMESHIFT_CLOSE), kExitCap, static_cast<int32_t>(kKeyExit)}};
  record.text = text.c_str();
  record.type = kPromptCustom;
  record.buttonCount = 2;
  record.buttons = buttons;
  record.width = kTimeshiftWidth;
  // The custom key handler is installed only after the parent prompt has initialised.
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  static_cast<TimeShiftingDialog*>(self)->handleEvent = timeShiftingHandle;
  return 1;
}

TimeShiftingDialog* timeShiftingDialogOpen(int64_t startMs, int32_t maxSeconds, PromptCallback callback,
                                           void* userData) {
  PromptRecord record;
  record.callback = callback;
  record.userData = userData;
  auto* d = object_create<TimeShiftingDialog>(&record);
  if (!d) return nullptr;
  d->startMs = startMs;
  d->maxSeconds = maxSeconds;
  // The first refresh runs at once, so the dialog does not wait a tick to show the real elapsed
  // time.
  refresh(d);
  ticksStartEvery(d, kTickMs);
  desktopShowAndFocus(desktopGet(), d);
  return d;
}

int PlayStopDialog::classInit(Object* self, void* argument) {
  PromptRecord record = argument ? *static_cast<PromptRecord*>(argument) : PromptRecord{};
  const PromptButton buttons[] = {{resString(STR_YES), kOkCap, static_cast<int32_t>(kKeyOk)},
                                  {resString(STR_NO), kExitCap, static_cast<int32_t>(kKeyExit)},
                                  {resString(STR_PLAYBACK_NEXT), kPlayCap, static_cast<int32_t>(kKeyPause)}};
  record.text = resBundleString(STR_PLAYBACK_END);
  record.type = kPromptCustom;
  record.buttonCount = 3;
  record.buttons = buttons;
  record.width = kPlayStopWidth;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  static_cast<PlayStopDialog*>(self)->handleEvent = playStopHandle;
  return 1;
}

PlayStopDialog* playStopDialogOpen(PromptCallback callback, void* userData) {
  PromptRecord record;
  record.callback = callback;
  record.userData = userData;
  auto* d = object_create<PlayStopDialog>(&record);
  if (d) desktopShowAndFocus(desktopGet(), d);
  return d;
}

int32_t playStopAnswer(int32_t answer) {
  // kPlayStopStay, and any other answer, leaves the player as it is.
  if (answer == kPlayStopStop) {
    playerStop();
  } else if (answer == kPlayStopNext) {
    RecordingRef played = playerRecording();
    // With nothing playing, or no other recording of the same kind in the folder, the player is
    // stopped.
    RecordingRef next = played ? nextInFolder(*played) : nullptr;
    if (next)
      playerPlay(next);
    else
      playerStop();
  }
  return answer;
}
