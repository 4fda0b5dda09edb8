/*
 * Builds a demonstration form of the toolkit's basic widgets and handles its keys. widgetForm_open
 * creates the form window and attaches it to the desktop, then lets build add captions, input
 * boxes, spin groups, a switch, a progress bar and cell, a picture and a help bar; if any step
 * fails, everything made so far is closed. The form's handler turns OK into a move to the next row
 * and EXIT into close, which destroys the separately attached spin-group windows, then the
 * children, then the window. All of this shares the single g_form record, which keeps serials
 * rather than pointers and is reset whenever the form closes.
 */
#include "widget_form.h"

#include <vector>

#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/looks.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/inputbox.h"
#include "gui/widgets/label.h"
#include "gui/widgets/progress_bar.h"
#include "gui/widgets/spin_control.h"
#include "gui/widgets/spin_group.h"
#include "gui/widgets/switch_button.h"
#include "runtime/time/mjd.h"

namespace {

// Each row's y is kFirstRow + row * kRowHeight, e.g. row 5 lies at 16 + 5 * 40 = 216; captions
// fill the 152 pixels from kCaptionX to 8 short of kFieldX.
constexpr int32_t kWidth = 640, kHeight = 496;
constexpr int32_t kCaptionX = 16, kFieldX = 176, kRowHeight = 40, kFirstRow = 16;
constexpr intptr_t kSwitchKey = 404;  // KEY_COLOUR_2

// The form's rows, each the serial of the widget that takes the focus there, and the windows it
// owns besides its children (the spin groups).
struct Form {
  uint32_t window = kNoSerial;
  std::vector<uint32_t> rows;
  std::vector<uint32_t> groups;
  // Serial of the progress bar that the switch callback moves; kNoSerial until build makes it.
  uint32_t bar = kNoSerial;
};
// The single form's state; widgetForm_open refuses a second form while window still resolves to a
// live object.
Form g_form;

// The row whose widget holds the focus (directly or as the group around it); -1 when none.
int focusedRow() {
  // Rows are looked up by serial, so a destroyed widget yields null and is skipped; focus on any
  // spin of a group counts for that group's row, because only the group's first spin is listed in
  // rows.
  Widget* focus = desktopFocus(desktopPeek());
  for (size_t i = 0; i < g_form.rows.size(); i++) {
    Widget* row = live_findAs<Widget>(g_form.rows[i]);
    if (row && (row == focus ||
                (focus && widgetParent(focus) == widgetParent(row) && object_as<SpinGroup>(widgetParent(row)))))
      return int(i);
  }
  return -1;
}

void close(WidgetContainer* window) {
  // Groups are windows of their own, not children of the form, so they are destroyed here
  // explicitly, before the children.
  for (uint32_t serial : g_form.groups) widgetDestroy(live_findAs<Widget>(serial));
  for (uint32_t serial : containerChildSerials(window)) widgetDestroy(containerFindChild(window, serial));
  EventPayload payload;
  payload.word[0] = reinterpret_cast<intptr_t>(window);
  // The window is destroyed through a posted event rather than directly, because close also runs
  // from within formHandler on this same window.
  eventPost(nullptr, kEventDestroyWindow, &payload);
  // Resetting clears window, so a later widgetForm_open may build the form again.
  g_form = Form{};
}

int formHandler(EventListener* self, const UiEvent* event) {
  auto* window = static_cast<WidgetContainer*>(self);
  // Only key presses are intercepted; every other event, and every other key, goes to the
  // container's own handling.
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    if (event->p[0] == kKeyExit) {
      close(window);
      return 1;
    }
    if (event->p[0] == kKeyOk) {
      const int row = focusedRow();
      // With the focus on no row, OK is reported as unhandled (0) and is not passed to the
      // container.
      if (row < 0) return 0;
      // Wraps round: with seven rows (name, PIN, four groups, switch), OK on the switch at index 6
      // gives (6 + 1) % 7 = 0, the name box.
      desktopSetFocus(desktopGet(), live_findAs<Widget>(g_form.rows[(size_t(row) + 1) % g_form.rows.size()]));
      return 1;
    }
  }
  return containerHandleEvent(self, event);
}

Label* caption(WidgetContainer* form, const char16_t* text, int32_t row) {
  Label* label = labelNew(text);
  if (!label) return nullptr;
  widgetResize(label, kFieldX - kCaptionX - 8, 32);
  labelSetAlignment(label, kAlignStart, kAlignCentre);
  labelSetBackground(label, themeColour(0, 1));
  containerAddChild(form, label, kCaptionX, kFirstRow + row * kRowHeight);
  return label;
}

void addRow(Widget* w) { g_form.rows.push_back(w->serial); }

// A spin group laid over its row; the form passes OK on from its controls.
bool addGroup(WidgetContainer* form, SpinGroup* group, int32_t row, int32_t value) {
  if (!group) return false;
  groupSetValue(group, value);
  const Rect r = widgetRect(form);
  // The group is not a child of the form, so it is placed in screen coordinates taken from the
  // form's rect, 2 pixels up and left of the field position.
  widgetMove(group, r.x + kFieldX - 2, r.y + kFirstRow + row * kRowHeight - 2);
  // Walks the spins left to right through their right-hand neighbours and makes the form the owner
  // of each, so the form receives the keys they pass on.
  for (SpinControl* spin = groupSpin(group, 0); spin; spin = object_as<SpinControl>(widgetNeighbour(spin, kLinkRight)))
    spin->owner = form->serial;
  g_form.groups.push_back(group->serial);
  // Only the first spin stands for the row; focusedRow matches the other spins through their
  // shared group parent.
  addRow(groupSpin(group, 0));
  return true;
}

Inputbox* box(WidgetContainer* form, int32_t row, const InputboxRecord& record) {
  Inputbox* b = inputboxNew(&record);
  if (!b) return nullptr;
  widgetResize(b, 240, 32);
  containerAddChild(form, b, kFieldX, kFirstRow + row * kRowHeight);
  addRow(b);
  return b;
}

void switched(SwitchButton* button, int32_t, void*) {
  // Option index 0, 1 or 2 sets 25, 50 or 75; the first matches the bar's starting value of 25.
  if (auto* bar = live_findAs<ProgressBar>(g_form.bar)) barSetValue(bar, 25 * (switchIndex(button) + 1));
}

bool build(WidgetContainer* form) {
  const char16_t* captions[] = {resString(STR_NAME), resString(STR_PIN),     resString(STR_TIME),
                                resString(STR_DATE), resString(STR_ANGLE),   resString(STR_FREQUENCY),
                                resString(STR_MODE), resString(STR_PROGRESS)};
  // Eight captions fill rows 0 to 7; the progress cell in row 8 has no caption.
  for (int32_t row = 0; row < 8; row++)
    if (!caption(form, captions[row], row)) return false;

  InputboxRecord name{nullptr, kInputAny, 16, 0};
  Inputbox* nameBox = box(form, 0, name);
  if (!nameBox) return false;
  inputSetMultiTap(nameBox, 1);
  // The name box is the container's focus child, so showing and focusing the form puts the focus
  // on it.
  containerSetFocusChild(form, nameBox);
  // Accepts digits only, at most 4, shown as '*', and starts with a preset text.
  InputboxRecord pin{u"1234", kInputDigits, 4, u'*'};
  if (!box(form, 1, pin)) return false;

  if (!addGroup(form, spinTimeHMS(), 2, 0)) return false;
  if (!addGroup(form, spinDate(0), 3, date_toMjd(1, 11, 2026))) return false;
  if (!addGroup(form, spinSigned(18000, 1), 4, 1925)) return false;
  DigitGroupArgs digits;
  if (!addGroup(form, spinFrequency(digits), 5, 474000)) return false;

  static const SwitchOptionRecord options[] = {
      {{0, 0, STR_OK, 0, 1}}, {{0, 0, STR_PROMPT_CANCEL, 0, 2}}, {{0, 0, STR_SAVE_CHANGES, 0, 3}}};
  SwitchButtonRecord record;
  record.count = 3;
  record.key = kSwitchKey;
  record.iconId = 73;
  record.options = options;
  record.callback = switched;
  SwitchButton* button = switchButtonNew(record);
  if (!button) return false;
  widgetResize(button, 300, 32);
  containerAddChild(form, button, kFieldX, kFirstRow + 6 * kRowHeight);
  addRow(button);

  ProgressBar* bar = progressBarNew();
  if (!bar) return false;
  widgetResize(bar, 300, 32);
  barSetRange(bar, 0, 100);
  bar->value = 25;
  containerAddChild(form, bar, kFieldX, kFirstRow + 7 * kRowHeight);
  g_form.bar = bar->serial;

  ProgressCell* cell = progressCellNew();
  if (!cell) return false;
  cellSetCaption(cell, STR_INPUT_HELP);
  cellSetRow(cell, 1);
  widgetResize(cell, 420, kCellHeight);
  containerAddChild(form, cell, kCaptionX, kFirstRow + 8 * kRowHeight);
  // The cell's own bar runs from 0 to 8 and starts at 6.
  barSetRange(cellBar(cell), 0, 8);
  cellBar(cell)->value = 6;

  ImageWidget* picture = imageWidgetNew();
  if (!picture) return false;
  imageSet(picture, themeIcon(41));
  // Placed 96 pixels in from the right edge on the first row's line, at x = 544.
  containerAddChild(form, picture, kWidth - 96, kFirstRow);

  HelpBar* help = helpBarNew();
  if (!help) return false;
  widgetResize(help, kWidth - 8, 54);
  // At y = 496 - 58 = 438, its 54 pixels end at 492, inside the form's 496.
  containerAddChild(form, help, 4, kHeight - 58);
  return true;
}

}  // namespace

bool widgetForm_open(int32_t x, int32_t y) {
  eventManagerGet();
  GuiLockGuard lock;
  if (live_find(g_form.window)) return false;  // one form at a time
  WidgetContainer* form = containerNew(formHandler);
  if (!form) return false;
  // Cleared before the new serial is stored, so no rows or groups from an earlier form remain.
  g_form = Form{};
  g_form.window = form->serial;
  widgetSetBounds(form, x, y, kWidth, kHeight);
  widgetSetLook(form, appWindowLook());
  Desktop* desktop = desktopGet();
  containerAttach(desktop, form);
  // The groups are windows of their own, attached after the form so that they lie above it.
  if (!build(form)) {
    // close destroys whatever build added before it failed, and posts the destruction of the
    // window.
    close(form);
    return false;
  }
  desktopShowAndFocus(desktop, form);
  return true;
}
