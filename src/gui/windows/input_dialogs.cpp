/*
 * Builds two ready-made dialogs: one holds a single input box across its content width, the other
 * holds a date spin group and a time-of-day spin group side by side. Each classInit initialises
 * the Dialog parent first, then creates, sizes and places its children and gives one of them
 * focus; classDestroy destroys those children. The time dialog's key handler may post wizard
 * events before ordinary dialog handling, but only while the gate registered through
 * timeDialogSetPostGate returns true. The setters and getters convert between a time value in
 * seconds and the two groups' values.
 */
#include "gui/windows/input_dialogs.h"

#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/spin_control.h"
#include "gui/widgets/spin_group.h"
#include "gui/windows/layout.h"
#include "gui/windows/window_help.h"
#include "runtime/time/mjd.h"

namespace {

constexpr int32_t kInputHeight = 32;
constexpr int32_t kTimeDialogWidth = 224;

// Shared by every time dialog; while it is null no wizard event is posted.
bool (*g_postGate)() = nullptr;

}  // namespace

// Returns 0 on a null argument, a failed parent initialisation or a failed input box.
int TextInputDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  auto* record = static_cast<TextInputRecord*>(argument);
  if (!object_initAsParent(self, &record->dialog, kClassId)) return 0;
  auto* d = static_cast<TextInputDialog*>(self);
  d->handleEvent = textDialogHandleEvent;
  d->help = &kTextInputHelp;
  if (!(d->input = inputboxNew(&record->input))) return 0;
  // The input box sits at the content's top-left corner, as wide as the content and kInputHeight
  // tall.
  const Rect content = dialogInnerRect(d);
  widgetResize(d->input, content.width, kInputHeight);
  containerAddChild(d, d->input, content.x, content.y);
  containerSetFocusChild(d, d->input);
  return 1;
}

void TextInputDialog::classDestroy(Object* self) {
  auto* d = static_cast<TextInputDialog*>(self);
  widgetDestroy(d->input);
  d->input = nullptr;
}

// object_create takes a non-const argument pointer, hence the cast.
TextInputDialog* textDialogNew(const TextInputRecord* r) {
  return object_create<TextInputDialog>(const_cast<TextInputRecord*>(r));
}

// The dialog's own help replaces the one its input box sends.
int textDialogHandleEvent(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<TextInputDialog*>(self);
  const bool gained = event->kind == kEventFocus && event->p[0] == kFocusGained;
  const bool green = event->kind == kEventKey && event->p[1] == kKeyPressed && event->p[0] == kKeyColour2;
  // A help request stops here and returns 1; focus gain and the green key still go on to
  // dialogHandleEvent.
  if (gained || green || event->kind == kEventHelp) {
    helpBarSet(d->helpBar, d->help);
    if (event->kind == kEventHelp) return 1;
  }
  return dialogHandleEvent(self, event);
}

int32_t timeDialogDateStyle(int32_t menuLanguage) { return menuLanguage == 0 ? 1 : menuLanguage == 1 ? 3 : 0; }

int TimeInputDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  // A copy, so the default width can be filled in without touching the caller's record.
  DialogRecord record = *static_cast<DialogRecord*>(argument);
  if (record.width == 0) record.width = kTimeDialogWidth;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* d = static_cast<TimeInputDialog*>(self);
  d->handleEvent = timeDialogHandleEvent;
  if (!(d->date = spinDate(timeDialogDateStyle(resMenuLanguage()))) || !(d->time = spinTimeHMS())) return 0;
  // With no height given, the dialog is fitted to the date group: for the default width of 224 the
  // content is 208 wide and the date's height plus 4 tall.
  if (record.height == 0) dialogFitContent(d, record.width - 16, widgetRect(d->date).height + 4);
  // Room for both groups with a margin inside the frame on each side, so no digit touches it.
  constexpr int32_t kFrames = 16, kGaps = 4, kMargin = 12;
  // For example, a 120-wide date and a 90-wide time need 120 + 90 + 4 + 16 + 24 = 254, so a
  // 224-wide dialog grows to 254.
  const int32_t needed = widgetRect(d->date).width + widgetRect(d->time).width + kGaps + kFrames + 2 * kMargin;
  if (widgetRect(d).width < needed) widgetResize(d, needed, widgetRect(d).height);
  // One row centred across the dialog's top, holding the date then the time, each centred
  // vertically in the row.
  TableLayout* layout = layoutCreate(d);
  RowLayout* row = layoutAddRow(layout, kLayoutCentre, kLayoutStart);
  rowAddCell(row, d->date, kLayoutStart, kLayoutCentre);
  rowAddCell(row, d->time, kLayoutStart, kLayoutCentre);
  layoutApply(layout, d, kLayoutCentre, kLayoutStart);
  // The arrows run from the date's last field into the time's first.
  if (auto* last = live_findAs<Widget>(d->date->last))
    if (auto* first = live_findAs<Widget>(d->time->first)) last->links[kLinkRight] = first->serial;
  // Focus starts on the date group.
  containerSetFocusChild(d, d->date);
  return 1;
}

void TimeInputDialog::classDestroy(Object* self) {
  auto* d = static_cast<TimeInputDialog*>(self);
  // Only the groups still held: one destroyed first (as a window of the desktop) has left the dialog.
  for (uint32_t serial : containerChildSerials(d)) {
    Widget* child = containerFindChild(d, serial);
    if (child && (child == d->date || child == d->time)) widgetDestroy(child);
  }
  d->date = d->time = nullptr;
}

TimeInputDialog* timeDialogNew(const DialogRecord* r) {
  return object_create<TimeInputDialog>(const_cast<DialogRecord*>(r));
}

int timeDialogHandleEvent(EventListener* self, const UiEvent* event) {
  // Posting happens only for key presses while a registered gate allows it; the event still
  // reaches dialogHandleEvent afterwards either way.
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && g_postGate && g_postGate()) {
    const intptr_t key = event->p[0];
    // BACK posts the back event, OK the next event, any exit key the end event; every other key
    // posts nothing.
    const int32_t kind = key == kKeyBack  ? kEventWizardBack
                         : key == kKeyOk  ? kEventWizardNext
                         : isExitKey(key) ? kEventWizardEnd
                                          : 0;
    if (kind) eventPost(nullptr, kind, nullptr);
  }
  return dialogHandleEvent(self, event);
}

void timeDialogSetTime(TimeInputDialog* d, int64_t time) {
  // The double modulo keeps the result in 0..86399 for negative times too: -3600 gives -3600 +
  // 86400 = 82800, that is 23:00.
  if (d) groupSetValue(d->time, int32_t(((time % 86400) + 86400) % 86400));
}
void timeDialogSetDate(TimeInputDialog* d, int64_t time) {
  if (d) groupSetValue(d->date, time_toMjd(time));
}
// A null dialog reads as 0 here and in timeDialogDate.
int32_t timeDialogTime(const TimeInputDialog* d) { return d ? groupValue(d->time) : 0; }
int32_t timeDialogDate(const TimeInputDialog* d) { return d ? groupValue(d->date) : 0; }
void timeDialogSetPostGate(bool (*allowed)()) { g_postGate = allowed; }
