/*
 * Builds and drives the timer editor: a six-row form of channel, name, start, end, repeat and
 * target. Its action rows open a channel list or a time dialog, and each of these calls back
 * through the dialog's serial into the editTimerSet functions. The dialog keeps start and end as
 * local seconds; every change passes through timerClampEnd with the current target and redraws
 * both times. OK, through editFormHandleEvent and accept, writes the form into timer via
 * editTimerStore. Closing calls done with 1 for answer 1 and 0 for any other answer.
 */
#include "app/managers/edit_timer_dialog.h"

#include "app/channelbar/chman_provider.h"
#include "app/install/edit_form.h"
#include "app/managers/channel_list_dialog.h"
#include "app/managers/timer_rules.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/input_dialogs.h"
#include "pvr/timers/timer_store.h"
#include "runtime/time/mjd.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int32_t kDialogWidth = 560, kFormWidth = 530, kValueX = 200;
constexpr int32_t kNameMax = 32;

const InputOption kRepeats[] = {
    {nullptr, STR_MGR_REPEAT_ONCE, 0},  {nullptr, STR_MGR_REPEAT_2DAYS, 1},  {nullptr, STR_MGR_REPEAT_3DAYS, 2},
    {nullptr, STR_MGR_REPEAT_4DAYS, 3}, {nullptr, STR_MGR_REPEAT_5DAYS, 4},  {nullptr, STR_MGR_REPEAT_6DAYS, 5},
    {nullptr, STR_MGR_REPEAT_DAILY, 6}, {nullptr, STR_MGR_REPEAT_WEEKLY, 7}, {nullptr, STR_MGR_REPEAT_WEEKDAYS, 8}};
// Both target lists use 0 for switch and 2 for USB, so a USB target keeps its value whether or not
// the disk option is offered.
const InputOption kTargetsWithDisk[] = {
    {nullptr, STR_MGR_TARGET_SWITCH, 0}, {nullptr, STR_MGR_TARGET_DISK, 1}, {nullptr, STR_MGR_TARGET_USB, 2}};
const InputOption kTargetsWithoutDisk[] = {{nullptr, STR_MGR_TARGET_SWITCH, 0}, {nullptr, STR_MGR_TARGET_USB, 2}};

// Callbacks name the dialog by serial: it may be gone when they run.
void* tagOf(EditTimerDialog* d) { return reinterpret_cast<void*>(uintptr_t(d->serial)); }
EditTimerDialog* dialogOf(void* tag) {
  return live_findAs<EditTimerDialog>(uint32_t(reinterpret_cast<uintptr_t>(tag)));
}

std::u16string channelName(uint32_t id) {
  RecordRef<Channel> c = channelById(id);
  return c ? std::u16string(c->name.c_str()) : std::u16string();
}

void showTimes(EditTimerDialog* d) {
  formSetValueText(d->form, kEditRowStart, timerDateTimeText(d->localStart).c_str());
  formSetValueText(d->form, kEditRowEnd, timerDateTimeText(d->localEnd).c_str());
}

// Runs when the channel list reports a choice; it does nothing if the editor has closed meanwhile.
void chosen(uint32_t channelId, void* tag) {
  if (EditTimerDialog* d = dialogOf(tag)) editTimerSetChannel(d, channelId);
}

void openChannels(InputTable*, int32_t, void* tag) {
  EditTimerDialog* d = dialogOf(tag);
  if (!d) return;
  RecordRef<Channel> c = channelById(d->timer.channelId);
  ChannelListRecord r;
  r.current = d->timer.channelId;
  r.radio = c && c->radio;
  r.chosen = chosen;
  r.userData = tag;
  if (ChannelListDialog* list = channelListDialogNew(r)) desktopShowAndFocus(desktopGet(), list);
}

// The local seconds a time dialog shows.
int64_t timeOf(TimeInputDialog* t) { return int64_t(time_fromMjd(timeDialogDate(t))) + timeDialogTime(t); }

void startSet(Dialog* dialog, int32_t answer, void* tag) {
  EditTimerDialog* d = dialogOf(tag);
  if (d && answer == 1) editTimerSetStart(d, timeOf(static_cast<TimeInputDialog*>(dialog)));
}

void endSet(Dialog* dialog, int32_t answer, void* tag) {
  EditTimerDialog* d = dialogOf(tag);
  if (d && answer == 1) editTimerSetEnd(d, timeOf(static_cast<TimeInputDialog*>(dialog)));
}

// The time dialog opens on the current local start or end, and the same local seconds set both its
// date and its time.
void openTime(EditTimerDialog* d, bool start) {
  DialogRecord r;
  r.titleId = start ? STR_MGR_START : STR_MGR_END;
  r.callback = start ? startSet : endSet;
  r.userData = tagOf(d);
  TimeInputDialog* t = timeDialogNew(&r);
  if (!t) return;
  const int64_t shown = start ? d->localStart : d->localEnd;
  timeDialogSetDate(t, shown);
  timeDialogSetTime(t, shown);
  desktopShowAndFocus(desktopGet(), t);
}

void openStart(InputTable*, int32_t, void* tag) {
  if (EditTimerDialog* d = dialogOf(tag)) openTime(d, true);
}
void openEnd(InputTable*, int32_t, void* tag) {
  if (EditTimerDialog* d = dialogOf(tag)) openTime(d, false);
}

// Reads the option now selected in the target row and applies it, which may move the end.
void targetChanged(InputTable* form, int32_t, void* tag) {
  EditTimerDialog* d = dialogOf(tag);
  if (d) editTimerSetTarget(d, uint16_t(editFormOption(form, kEditRowTarget)));
}

bool accept(Dialog* dialog) {
  editTimerStore(static_cast<EditTimerDialog*>(dialog));
  return true;
}

int handleKeys(EventListener* self, const UiEvent* event) { return editFormHandleEvent(self, event, accept); }

// Any answer other than 1 is passed to done as 0. Nothing is called when done is null.
void closed(Dialog* dialog, int32_t answer, void*) {
  auto* d = static_cast<EditTimerDialog*>(dialog);
  if (d->done) d->done(d, answer == 1 ? 1 : 0, d->owner);
}

// A new timer: TV control's channel, else the first of the current list, else of the other list;
// named after it; to the disk, else the USB store, else switch only; from the current minute for an hour.
TimerValues newTimer(bool disk, bool usb) {
  TimerValues t;
  t.kind = kTimerRecordOrSwitch;
  RecordRef<Channel> c = tvCurrentChannel();
  const int mode = tvMode();
  if (!c && tvListSize(mode) > 0) c = tvListAt(mode, 0);
  if (!c && tvListSize(1 - mode) > 0) c = tvListAt(1 - mode, 0);
  if (c) {
    t.channelId = c->serial;
    t.name = c->name.c_str();
  }
  t.target = timerDefaultTarget(disk, usb);
  t.start = timersNow() / 60 * 60;  // from the current minute
  t.duration = 3600;
  return t;
}

}  // namespace

int EditTimerDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& rec = *static_cast<EditTimerRecord*>(argument);
  // A null timer means a new one, built by newTimer; otherwise the record's timer is copied.
  const bool isNew = rec.timer == nullptr;
  DialogRecord dialog;
  dialog.titleId = isNew ? STR_MGR_NEW_TIMER : STR_MGR_EDIT_TIMER;
  dialog.width = kDialogWidth;
  dialog.height = 300;
  dialog.helpHeight = kEditHelpHeight;
  dialog.callback = closed;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<EditTimerDialog*>(self);
  d->isNew = isNew;
  d->done = rec.done;
  d->owner = rec.owner;
  // Whether the disk is mounted when the editor opens decides which target list is offered, three
  // options with the disk or two without.
  d->diskMounted = managerMounted("hdd");
  d->timer = isNew ? newTimer(d->diskMounted, managerMounted("usb")) : *rec.timer;
  // timer.start keeps the stored time, while localStart and localEnd are the shifted seconds that
  // are shown and edited.
  d->localStart = d->timer.start + timersLocalOffset();
  d->localEnd = timerClampEnd(d->localStart, d->localStart + d->timer.duration, d->timer.target);
  void* tag = tagOf(d);
  const InputActionData channel{0, kKeyRight, openChannels, tag};
  const InputTextData name{d->timer.name.c_str(), kInputAny, kNameMax, 0};
  const InputActionData start{0, kKeyRight, openStart, tag};
  const InputActionData end{0, kKeyRight, openEnd, tag};
  // A repeat value beyond kRepeatWeekdays falls back to option 0, once.
  const InputOptionData repeat{9, d->timer.repeat <= kRepeatWeekdays ? d->timer.repeat : 0, kRepeats};
  InputOptionData target{d->diskMounted ? 3 : 2, 0, d->diskMounted ? kTargetsWithDisk : kTargetsWithoutDisk,
                         targetChanged, tag};
  const InputRowRecord rows[kEditRows] = {{kLabelText, STR_MGR_COL_CHANNEL, nullptr, kRowAction, &channel},
                                          {kLabelText, STR_MGR_COL_NAME, nullptr, kRowText, &name},
                                          {kLabelText, STR_MGR_START, nullptr, kRowAction, &start},
                                          {kLabelText, STR_MGR_END, nullptr, kRowAction, &end},
                                          {kLabelText, STR_MGR_REPEAT, nullptr, kRowOptions, &repeat},
                                          {kLabelText, STR_MGR_COL_TARGET, nullptr, kRowOptions, &target}};
  // The form of the record editors, with this dialog's narrower value column.
  InputTableRecord form;
  form.rowCount = kEditRows;
  form.rows = rows;
  form.width = kFormWidth;
  form.valueX = kValueX;
  if (!(d->form = formNew(&form))) return 0;
  // The form is taken off the desktop before it is added to the dialog.
  containerRemoveChild(desktopGet(), d->form);
  // With okCloses 0, OK is left to handleKeys, so accept runs before closing.
  d->okCloses = 0;
  d->handleEvent = handleKeys;
  // The content is 16 narrower than the dialog and 8 taller than the form; the form is then
  // centred in the inner width.
  dialogFitContent(d, kDialogWidth - 16, widgetRect(d->form).height + 8);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, d->form, inner.x + (inner.width - kFormWidth) / 2, inner.y + 4);
  containerSetFocusChild(d, d->form);
  // If the offered list lacks the timer's target, for example disk (1) while no disk is mounted,
  // the target falls back to switch only.
  if (!formSelectOption(d->form, kEditRowTarget, d->timer.target)) d->timer.target = kTimerSwitchOnly;
  formSetValueText(d->form, kEditRowChannel, channelName(d->timer.channelId).c_str());
  showTimes(d);
  return 1;
}

void EditTimerDialog::classDestroy(Object* self) {
  auto* d = static_cast<EditTimerDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

EditTimerDialog* editTimerNew(const EditTimerRecord& record) {
  return object_create<EditTimerDialog>(const_cast<EditTimerRecord*>(&record));
}

// Keeps the length: the end moves with the start and is then clamped. For example, 20:00–21:00
// moved to start at 22:00 gives an end of 23:00 before clamping.
void editTimerSetStart(EditTimerDialog* d, int64_t localStart) {
  const int64_t length = d->localEnd - d->localStart;
  d->localStart = localStart;
  d->localEnd = timerClampEnd(localStart, localStart + length, d->timer.target);
  showTimes(d);
}

// Only the end moves; it is clamped against the current start and target.
void editTimerSetEnd(EditTimerDialog* d, int64_t localEnd) {
  d->localEnd = timerClampEnd(d->localStart, localEnd, d->timer.target);
  showTimes(d);
}

void editTimerSetTarget(EditTimerDialog* d, uint16_t target) {
  d->timer.target = target;
  formSelectOption(d->form, kEditRowTarget, target);
  d->localEnd = timerClampEnd(d->localStart, d->localEnd, target);
  showTimes(d);
}

// The name follows the channel only while it still equals the old channel's name, so a name the
// user typed survives a channel change. The new name is cut to kNameMax characters.
void editTimerSetChannel(EditTimerDialog* d, uint32_t channelId) {
  const std::u16string oldName = channelName(d->timer.channelId);
  const std::u16string name = editFormText(d->form, kEditRowName);
  d->timer.channelId = channelId;
  const std::u16string newName = channelName(channelId);
  formSetValueText(d->form, kEditRowChannel, newName.c_str());
  if (name == oldName) {
    d->form->rows[kEditRowName].text = newName.substr(0, kNameMax);
    if (d->form->current == kEditRowName) formSelectRow(d->form, kEditRowName);
    widgetRedraw(d->form);
  }
}

// The end is clamped again against the final target. The start goes through timerWeekdayStart for
// the chosen repeat, and the duration is the clamped end minus localStart, stored as uint16_t.
void editTimerStore(EditTimerDialog* d) {
  d->timer.repeat = uint16_t(editFormOption(d->form, kEditRowRepeat));
  d->timer.target = uint16_t(editFormOption(d->form, kEditRowTarget));
  d->timer.name = editFormText(d->form, kEditRowName).c_str();
  const int64_t end = timerClampEnd(d->localStart, d->localEnd, d->timer.target);
  d->timer.start = timerWeekdayStart(d->localStart, d->timer.repeat);
  d->timer.duration = uint16_t(end - d->localStart);
}
