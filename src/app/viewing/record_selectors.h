#pragma once
// The record key's prompts. RecordTypeSelector (TV viewing): where the instant recording goes — one
// entry per mounted store; OK makes the recording there (after the PIN when recordings are locked),
// EXIT leaves. RecordTimeSelector (while the channel on air records): "Recording duration: 90 min",
// LEFT and RIGHT step by 15 minutes between the next step above what is recorded and 240, OK sets the
// recording's new end, EXIT and the time-out leave it as it was. Both open through osdOpenScreen
// with no argument and are destroyed when they close. Event task, under the toolkit lock.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/windows/dialog.h"
#include "gui/windows/message_prompt.h"
#include "pvr/recordings/recording.h"

class ScrollableMenu;

class RecordTypeSelector : public Dialog {
 public:
  ORB_CLASS(RecordTypeSelector, 190, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  ScrollableMenu* menu = nullptr;
};

constexpr int32_t kRecordTimeStep = 15, kRecordTimeMax = 240;  // minutes

class RecordTimeSelector : public MessagePrompt {
 public:
  ORB_CLASS(RecordTimeSelector, 205, MessagePrompt)
  static int classInit(Object* self, void* argument);
  uint32_t recordingId = 0;
  int32_t minutes = 0, least = kRecordTimeStep;
  std::u16string shown;
};

// The timer targets offered for the mounted stores: the disk, then the USB store.
std::vector<uint16_t> recordTypeChoices(bool diskMounted, bool usbMounted);
// The shortest choice for a recording that has run `elapsedSeconds`: the next 15-minute step above.
int32_t recordTimeLeast(int64_t elapsedSeconds);
// The next choice from `minutes` one step up (1) or down (-1), kept within `least` .. 240.
int32_t recordTimeStep(int32_t minutes, int direction, int32_t least);
// The running recording (not a timeshift) of the channel on air; null when there is none.
RecordingRef recordingOfChannelOnAir();
