/*
 * Builds the two record-key prompts and the helpers they compute with. RecordTypeSelector's init
 * gets the mounted stores from recordTypeChoices, then sizes and centres a dialog around a menu of
 * them. Activating an entry closes the dialog and starts the instant recording.
 * RecordTimeSelector's init finds the on-air channel's recording and sets its lower bound with
 * recordTimeLeast. It starts from the planned duration and swaps in timeKeys, so LEFT and RIGHT
 * step through recordTimeStep. On OK, timeAnswered writes the new duration and wakes the
 * scheduler.
 */
#include "app/viewing/record_selectors.h"

#include <algorithm>

#include "app/viewing/view_record.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_slots.h"
#include "devices/storage/storage.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/scrollable_menu.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_control.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer.h"
#include "runtime/time/clock.h"
#include "store/config/config.h"
#include "store/config/configuration.h"

namespace {

// kRowHeight is the height each menu row adds to the dialog.
constexpr int32_t kTypeWidth = 460, kRowHeight = 32;  // room for the longest translated title

// A missing bundle string becomes empty, so the concatenations never see a null pointer.
std::u16string bundleText(int32_t id) {
  const char16_t* s = resBundleString(id);
  return s ? s : u"";
}

// The cursor is read before dialogClose, because the dialog and its menu are destroyed when it
// closes.
void typeChosen(ScrollableMenu* menu, int32_t, void* user) {
  const auto target = static_cast<uint16_t>(smenuCursor(menu));
  dialogClose(static_cast<Dialog*>(user), 1);
  viewMakeInstant(target);
}

// to_string gives narrow ASCII digits, so each one is widened to char16_t before it is appended.
void showTime(RecordTimeSelector* s) {
  s->shown = bundleText(STR_RECORD_DURATION) + u": ";
  for (char c : std::to_string(s->minutes)) s->shown += char16_t(c);
  s->shown += u" " + bundleText(STR_SLEEP_MINUTES);
  promptSetText(s, s->shown.c_str());
}

// Only presses of LEFT or RIGHT are taken here, and returning 1 marks them used. Every other event
// goes to promptHandleEvent, so OK, EXIT and the time-out keep the prompt's own behaviour.
int timeKeys(EventListener* self, const UiEvent* event) {
  auto* s = static_cast<RecordTimeSelector*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && (isLeftKey(event->p[0]) || isRightKey(event->p[0]))) {
    s->minutes = recordTimeStep(s->minutes, isRightKey(event->p[0]) ? 1 : -1, s->least);
    showTime(s);
    return 1;
  }
  return promptHandleEvent(self, event);
}

// OK (button 0) sets the new end of the recording when it still runs.
void timeAnswered(MessagePrompt* prompt, int32_t answer, void*) {
  auto* s = static_cast<RecordTimeSelector*>(prompt);
  // The recording may have ended while the prompt was open, so it must still be in a slot. Minutes
  // become seconds, and the scheduler is woken only when the new duration was accepted.
  if (answer != 0 || !tvRecordingInSlotWithId(s->recordingId)) return;
  if (recordingSetPlannedDuration(catalogueFind(s->recordingId), s->minutes * 60, clock_now())) schedulerWake();
}

}  // namespace

// With nothing mounted the list is empty, and RecordTypeSelector then makes no dialog.
std::vector<uint16_t> recordTypeChoices(bool diskMounted, bool usbMounted) {
  std::vector<uint16_t> targets;
  if (diskMounted) targets.push_back(kTimerToDisk);
  if (usbMounted) targets.push_back(kTimerToUsb);
  return targets;
}

// A recording that has run 1000 s gives 1000 / 900 = 1, plus 1, which is 2 steps or 30 minutes.
// Exactly 900 s also gives 30, since the result lies strictly above what is recorded. A negative
// elapsed time counts as 0, giving 15. 14400 s would give 255, which is capped to 240.
int32_t recordTimeLeast(int64_t elapsedSeconds) {
  const int64_t steps = std::max<int64_t>(0, elapsedSeconds) / (kRecordTimeStep * 60) + 1;
  return int32_t(std::min<int64_t>(steps * kRecordTimeStep, kRecordTimeMax));
}

// From 30 with least 30, a step down stays at 30. From 240, a step up stays at 240.
int32_t recordTimeStep(int32_t minutes, int direction, int32_t least) {
  return std::clamp(minutes + direction * kRecordTimeStep, least, kRecordTimeMax);
}

// Free slots, both timeshift kinds and slots of other channels are skipped. The first remaining
// slot whose recording the catalogue finds wins. Without a current channel the result is null.
RecordingRef recordingOfChannelOnAir() {
  RecordRef<Channel> c = tvCurrentChannel();
  if (!c) return nullptr;
  for (int slot = 0; slot < kTvSlots; ++slot) {
    const int kind = tvSlotKind(slot);
    if (kind == kRecFree || kind == kRecTimeshift || kind == kRecTimeshift2 || tvSlotChannel(slot) != c->serial)
      continue;
    if (RecordingRef r = catalogueFind(tvSlotRecordingId(slot))) return r;
  }
  return nullptr;
}

int RecordTypeSelector::classInit(Object* self, void* argument) {
  (void)argument;
  const std::vector<uint16_t> targets = recordTypeChoices(storage_isMounted("hdd") > 0, storage_isMounted("usb") > 0);
  // With no store mounted, init fails before the parent is set up, so no dialog opens.
  if (targets.empty()) return 0;
  DialogRecord record;
  record.titleId = STR_INSTANT_RECORDING;
  record.width = kTypeWidth;
  // Two stores give a height of 120 + 2 × 32 = 184.
  record.height = 120 + int32_t(targets.size()) * kRowHeight;
  record.okCloses = 0;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* d = static_cast<RecordTypeSelector*>(self);
  std::vector<MenuEntry> entries;
  for (uint16_t t : targets)
    entries.push_back(MenuEntry{t, 0, t == kTimerToDisk ? STR_MGR_TARGET_DISK : STR_MGR_TARGET_USB});
  ScrollableMenuRecord m;
  m.count = int32_t(entries.size());
  // The menu is 32 narrower than the dialog and is centred in the inner rectangle below.
  m.width = kTypeWidth - 32;
  m.entries = entries.data();
  m.activated = typeChosen;
  m.userData = d;
  // Every entry is visible at once: there are at most two.
  m.visibleRows = m.count;
  if (!(d->menu = smenuNew(&m))) return 0;
  const Rect screen = widgetRect(desktopGet());
  widgetMove(d, (screen.width - kTypeWidth) / 2, (screen.height - record.height) / 2);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, d->menu, inner.x + (inner.width - widgetRect(d->menu).width) / 2, inner.y);
  containerSetFocusChild(d, d->menu);
  return 1;
}

// The menu was made by classInit, so it is destroyed with the dialog.
void RecordTypeSelector::classDestroy(Object* self) { widgetDestroy(static_cast<RecordTypeSelector*>(self)->menu); }

int RecordTimeSelector::classInit(Object* self, void* argument) {
  (void)argument;
  RecordingRef r = recordingOfChannelOnAir();
  // No prompt opens when the channel on air is not recording.
  if (!r) return 0;
  PromptRecord record;
  record.type = kPromptOkCancel;
  record.callback = timeAnswered;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* s = static_cast<RecordTimeSelector*>(self);
  s->handleEvent = timeKeys;
  s->recordingId = r->id;
  s->least = recordTimeLeast(clock_now() - int64_t{r->start});
  // Opens on the planned duration, rounded up to a step.
  const int32_t planned = (std::max(r->plannedDuration, 0) + kRecordTimeStep * 60 - 1) / (kRecordTimeStep * 60);
  // A plan of 3600 s gives (3600 + 899) / 900 = 4, which is 60 minutes. A plan already passed is
  // raised to least.
  s->minutes = std::clamp(planned * kRecordTimeStep, s->least, kRecordTimeMax);
  showTime(s);
  RecordRef<Configuration> config = configGet();
  // The time-out is twice the configured OSD time, or 6 without a configuration.
  promptSetTimeout(s, config ? int32_t(config->osdTime) * 2 : 6, 1);
  return 1;
}
