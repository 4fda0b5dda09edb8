/*
 * Rules for the timer screens that touch no widget: which timer kinds the list shows, how the
 * record key steps a timer's target past stores that are not mounted, a new timer's default
 * target, the limits an edited end must keep, and moving a Monday-to-Friday start off the weekend.
 * The text helpers format local seconds with the shared time formatter, the date in the menu
 * language's style.
 */
#include "app/managers/timer_rules.h"

#include "app/managers/manager_ids.h"
#include "devices/storage/storage.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/input_dialogs.h"
#include "pvr/recordings/recording.h"
#include "pvr/timers/timer.h"
#include "pvr/timers/timer_repeat.h"
#include "runtime/time/time_format.h"

// Kinds 1 to 15 stay out of the list unless one equals kTimerRecordOrSwitch.
bool timerListed(uint32_t kind) { return kind == kTimerRecordOrSwitch || kind > 15; }

// Stores that are not mounted are skipped. From switch only, with just the USB store mounted, the
// step goes straight to 2. The USB target and any unknown target fall back to switch only.
uint16_t timerNextTarget(uint16_t target, bool diskMounted, bool usbMounted) {
  switch (target) {
    case kTimerSwitchOnly:
      return diskMounted ? kTimerToDisk : usbMounted ? kTimerToUsb : kTimerSwitchOnly;
    case kTimerToDisk:
      return usbMounted ? kTimerToUsb : kTimerSwitchOnly;
    default:
      return kTimerSwitchOnly;
  }
}

uint16_t timerDefaultTarget(bool diskMounted, bool usbMounted) {
  return diskMounted ? kTimerToDisk : usbMounted ? kTimerToUsb : kTimerSwitchOnly;
}

// The minimum is applied first, then the maximum, and both are measured from the start. An end
// before the start becomes start+60. A switch-only end at start+70000 comes back as start+65535.
int64_t timerClampEnd(int64_t start, int64_t end, uint16_t target) {
  const int64_t most = target == kTimerSwitchOnly ? kSwitchTimerMaxSeconds : kRecordingMaxDuration;
  if (end < start + kTimerMinSeconds) end = start + kTimerMinSeconds;
  if (end > start + most) end = start + most;
  return end;
}

// Weekday 0 moves on one day (86400 s) and weekday 6 moves on two (172800 s). Both land on the
// Monday at the same clock time.
int64_t timerWeekdayStart(int64_t localStart, uint16_t repeat) {
  if (repeat != kRepeatWeekdays) return localStart;
  switch (timerLocalWeekday(localStart, 0)) {
    case 0:
      return localStart + 86400;
    case 6:
      return localStart + 172800;
    default:
      return localStart;
  }
}

// Modes up to kRepeatWeekly map onto consecutive string ids from the once text, so mode 3 gives
// STR_MGR_REPEAT_ONCE+3. The weekday mode is checked first because it has a text of its own.
int32_t timerRepeatTextId(uint16_t repeat) {
  if (repeat == kRepeatWeekdays) return STR_MGR_REPEAT_WEEKDAYS;
  return repeat <= kRepeatWeekly ? STR_MGR_REPEAT_ONCE + repeat : STR_MGR_REPEAT_ONCE;
}

int32_t timerTargetIcon(uint16_t target, bool conflict) {
  if (conflict) return kIconTimerConflict;
  return target == kTimerToDisk ? kIconTimerDisk : target == kTimerToUsb ? kIconTimerUsb : kIconTimerSwitch;
}

std::u16string timerTimeText(int64_t local) {
  char16_t buf[kTimeTextUnits];
  return time_format(local, 0, buf);
}

std::u16string timerDateText(int64_t local) {
  char16_t buf[kTimeTextUnits];
  return date_formatSeconds(local, timeDialogDateStyle(resMenuLanguage()), buf);
}

std::u16string timerDateTimeText(int64_t local) { return timerDateText(local) + u' ' + timerTimeText(local); }

// Only a result of exactly 1 counts as mounted; any other return reads as not mounted.
bool managerMounted(const char* volume) { return storage_isMounted(volume) == 1; }
