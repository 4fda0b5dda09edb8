/*
 * Decides, from the boot reason, a timer wake and the stored power mode and restart count, which
 * power mode, restart count and panel state the plan carries. A normal boot counts restarts while
 * in mode 3 and keeps the receiver in standby once the count reaches 2. A timer or reason-2 boot
 * sets mode 1 with the display off and the scheduler resumed.
 */
#include "app/osd/osd_power_on.h"

namespace {

// The receiver restarted too often from deep standby: it stays in standby.
PowerOnPlan restartedTooOften(const PowerOnInput& in, bool displayOn) {
  PowerOnPlan p;
  p.restarted = true;
  p.restartCount = 0;
  // Mode 3 stays 3; any other mode becomes 1.
  p.powerMode = in.powerMode == 3 ? 3 : 1;
  p.save = true;
  p.panelMode = static_cast<int32_t>(p.powerMode);
  p.displayOn = displayOn;
  return p;
}

}  // namespace

PowerOnPlan powerOnPlan(const PowerOnInput& in) {
  // Only the low 16 bits count, read as signed: 0x1FFFF gives -1.
  const int16_t count = static_cast<int16_t>(in.restartCount & 0xFFFF);
  if (!in.timerWake && in.bootReason == 0) {
    if (count == 2) return restartedTooOften(in, true);
    PowerOnPlan p;
    p.powerMode = in.powerMode;
    p.restartCount = in.restartCount;
    if (in.powerMode == 3) {
      // A count of 1 becomes 2, so the next normal boot takes the restarted-too-often path.
      p.restartCount = static_cast<uint16_t>(count + 1);
      p.save = true;
    }
    return p;
  }
  if (in.bootReason == 2 || in.timerWake) {
    PowerOnPlan p;
    p.powerMode = 1;
    p.restartCount = in.restartCount;
    p.save = true;
    p.panelMode = 1;
    p.displayOn = false;
    p.resumeScheduler = true;
    return p;
  }
  if (count > 2) return restartedTooOften(in, false);
  PowerOnPlan p;
  p.save = true;
  return p;
}
