#pragma once
// The handlers of the timer kinds, run on the scheduler task with a copy of the timer that fired:
// record or switch (kind 0), standby (kind 1), software-update check (kind 2). Each returns 1 when it
// acted, 0 when the user declined or a task took over, -1 when the timer was dropped.
#include "pvr/timers/timer.h"

int timerHandleRecordOrSwitch(const TimerValues& timer);
int timerHandleStandby(const TimerValues& timer);
int timerHandleSoftwareCheck(const TimerValues& timer);

// The PVR folder of a target: the internal disk (1) or the USB store (2); null for a switch timer.
const char* timerPvrFolder(uint16_t target);
// Whether a recording-prompt task runs (one at a time).
bool timerPromptTaskRunning();
