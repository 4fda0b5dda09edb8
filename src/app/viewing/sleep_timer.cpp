/*
 * Holds the sleep-timer prompt and its step and rounding helpers. classInit makes an OK/Cancel
 * prompt and swaps in sleepKeys. It copies timer 0 and, when that copy succeeds, opens on the
 * rounded minutes left. LEFT and RIGHT move through sleepStep and rewrite the text with
 * showChoice. OK passes the minutes to timerSetSleep.
 */
#include "app/viewing/sleep_timer.h"

#include <algorithm>

#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "pvr/timers/timer_makers.h"
#include "pvr/timers/timer_store.h"
#include "store/config/config.h"
#include "store/config/configuration.h"

namespace {

void showChoice(SleepTimer* s) {
  const char16_t* title = resBundleString(STR_SLEEP_TIMER_TITLE);
  s->shown = std::u16string(title ? title : u"") + u": ";
  // Zero shows the off text instead of a number.
  if (s->minutes == 0) {
    const char16_t* off = resBundleString(STR_SLEEP_OFF);
    s->shown += off ? off : u"";
  } else {
    for (char c : std::to_string(s->minutes)) s->shown += char16_t(c);
    const char16_t* unit = resBundleString(STR_SLEEP_MINUTES);
    s->shown += u" " + std::u16string(unit ? unit : u"");
  }
  promptSetText(s, s->shown.c_str());
}

int sleepKeys(EventListener* self, const UiEvent* event) {
  auto* s = static_cast<SleepTimer*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && (isLeftKey(event->p[0]) || isRightKey(event->p[0]))) {
    s->minutes = sleepStep(s->minutes, isRightKey(event->p[0]) ? 1 : -1);
    showChoice(s);
    return 1;
  }
  return promptHandleEvent(self, event);
}

// OK (button 0) sets the chosen time; anything else leaves the sleep timer as it was.
void answered(MessagePrompt* prompt, int32_t answer, void*) {
  if (answer == 0) timerSetSleep(static_cast<SleepTimer*>(prompt)->minutes);
}

}  // namespace

// The choice wraps: 120 up gives 0 (off), 0 down gives 120, and 15 down gives off.
int32_t sleepStep(int32_t minutes, int direction) {
  const int32_t next = minutes + direction * kSleepStep;
  if (next > kSleepMax) return 0;
  if (next < 0) return kSleepMax;
  return next;
}

// Rounds to the nearest step. 1000 s gives (1000 + 450) / 900 = 1, which is 15. 1400 s gives 2,
// which is 30. The clamp keeps a timer with seconds left from reading as off, and caps the choice
// at 120.
int32_t sleepChoiceFor(int64_t secondsLeft) {
  if (secondsLeft <= 0) return 0;
  const int64_t steps = (secondsLeft + kSleepStep * 30) / (kSleepStep * 60);
  return int32_t(std::clamp<int64_t>(steps, 1, kSleepMax / kSleepStep)) * kSleepStep;
}

int SleepTimer::classInit(Object* self, void* argument) {
  (void)argument;
  PromptRecord record;
  record.type = kPromptOkCancel;
  record.callback = answered;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* s = static_cast<SleepTimer*>(self);
  s->handleEvent = sleepKeys;
  TimerValues running;
  // The timer's start minus now is taken as the seconds left. Without a timer the choice stays 0
  // (off).
  if (timerCopy(0, &running)) s->minutes = sleepChoiceFor(running.start - timersNow());
  showChoice(s);
  RecordRef<Configuration> config = configGet();
  promptSetTimeout(s, config ? int32_t(config->osdTime) * 2 : 6, 1);
  return 1;
}
