#pragma once
// The sleep-timer prompt of the SLEEP key: "Sleep timer: Off" or 15 to 120 minutes, LEFT and RIGHT
// step by 15 (wrapping), OK sets the sleep timer (or removes it for Off), EXIT and the time-out leave
// it as it was. It opens on the minutes left of a running sleep timer. Event task, under the toolkit
// lock.
#include <cstdint>
#include <string>

#include "gui/windows/message_prompt.h"

constexpr int32_t kSleepStep = 15, kSleepMax = 120;

class SleepTimer : public MessagePrompt {
 public:
  ORB_CLASS(SleepTimer, 189, MessagePrompt)
  static int classInit(Object* self, void* argument);
  int32_t minutes = 0;  // 0: off
  std::u16string shown;
};

// The next choice from `minutes` one step up (1) or down (-1): off, 15 ... 120, wrapping.
int32_t sleepStep(int32_t minutes, int direction);
// The choice that the minutes left of a running sleep timer round to; 0 when none runs.
int32_t sleepChoiceFor(int64_t secondsLeft);
