#pragma once
// The power-on bookkeeping of the manager's construction: from the boot reason, whether a timer woke
// the receiver, and the configuration's power mode and restart count, what the configuration and the
// front panel become. A plain decision, carried out by the manager.
#include <cstdint>

struct PowerOnInput {
  int32_t bootReason = 0;     // the front panel's: 0 normal, 2 woken for a timer
  bool timerWake = false;     // the receiver is off and a timer is due within 120 s
  uint32_t powerMode = 0;     // 0 off, 1 standby, 3 deep standby
  uint32_t restartCount = 0;  // compared as a signed 16-bit count
};

struct PowerOnPlan {
  uint32_t powerMode = 0;
  uint32_t restartCount = 0;
  bool restarted = false;  // the restarted byte is set
  bool save = false;
  int32_t panelMode = 0;  // the front panel's power mode afterwards (0 running)
  bool displayOn = true;
  bool resumeScheduler = false;
};

PowerOnPlan powerOnPlan(const PowerOnInput& in);
