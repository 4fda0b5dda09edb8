/*
 * Builds the parental control screen and the PIN change dialog. ParentalControl shows a five-row
 * option form over the lock and rating fields of the configuration, with a one-entry menu under it
 * that opens ChangePasswordDialog. Stepping a row goes through pinRequest first, and the window
 * waits in g_waiting by its serial. Every key that leaves the screen collects the rows into a
 * configuration copy and stores it. The dialog checks the three typed PINs with pinChangeCheck and
 * stores the new one as a number.
 */
#include "app/menus/parental_control.h"

#include "app/menus/menu_window.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/widgets/mobile_keyboard.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "gui/windows/window_title.h"

namespace {

// kRows must equal the size of parentalRows(), because the form is built from that table and the
// last row index is taken as kRows - 1.
constexpr int32_t kFormWidth = 560, kValueX = 410, kPinDigits = 4;
constexpr int32_t kRows = 5;

// The window whose change waits for the PIN (one parental screen at a time).
uint32_t g_waiting = 0;

bool pressed(const UiEvent* e) { return e->kind == kEventKey && e->p[1] == kKeyPressed; }

std::vector<InputOption> lockOptions() { return {{nullptr, STR_MENU_ON, 1}, {nullptr, STR_MENU_OFF, 0}}; }

// Every way out stores the rows; a store that fails keeps the screen open with its message.
void storeAndClose(ParentalControl* w) {
  Configuration* copy = configCopy();
  // With no copy the rows are not collected, and settingsStore returns 0 for a null copy, so the
  // window stays open.
  if (copy) settingsCollect(w->form, parentalRows(), *copy);
  if (settingsStore(copy)) menuWindowClose(w);
}

// Moves the row's choice one step (the form's own cycling).
void stepRow(ParentalControl* w, int32_t step) {
  InputTable* f = w->form;
  InputRow& r = f->rows[f->current];
  if (r.options.count <= 0) return;
  // Wraps both ways, and the second modulo makes a negative remainder positive. With 6 options,
  // current 0 and step -1: ((-1 % 6) + 6) % 6 = 5, the last choice.
  const int32_t next = ((r.options.current + step) % r.options.count + r.options.count) % r.options.count;
  formSelectOption(f, f->current, r.options.options[next].value);
}

int pinGiven(void*, int32_t granted, void*) {
  // The window is found by serial rather than by pointer, so an answer arriving after the window
  // is gone changes nothing. A refused PIN leaves the row as it was.
  auto* w = live_findAs<ParentalControl>(g_waiting);
  g_waiting = 0;
  if (w && granted) stepRow(w, w->pendingStep);
  return 1;
}

void focusForm(ParentalControl* w, int32_t row) {
  formSelectRow(w->form, row);
  // Both the window's focus child and the desktop focus are set, because menuKeys reads the
  // desktop focus to decide where keys go.
  containerSetFocusChild(w, w->form);
  desktopSetFocus(desktopGet(), w->form);
}

void focusMenu(ParentalControl* w) {
  containerSetFocusChild(w, w->menu);
  desktopSetFocus(desktopGet(), w->menu);
}

void changePin(Menu*, int32_t, void*) {
  if (auto* d = object_create<ChangePasswordDialog>()) desktopShowAndFocus(desktopGet(), d);
}

int menuKeys(EventListener* self, const UiEvent* event) {
  auto* w = static_cast<ParentalControl*>(self);
  if (!pressed(event)) return containerHandleEvent(self, event);
  const intptr_t key = event->p[0];
  const bool inMenu = desktopGet() && desktopGet()->focus == w->menu;
  // OK stores and closes only from the form; inside the menu it reaches the menu, which opens the
  // PIN change dialog.
  if (key == kKeyBack || key == kKeyExit || key == kKeyMenu || (key == kKeyOk && !inMenu)) {
    storeAndClose(w);
    return 1;
  }
  if (inMenu) {
    // From the menu, down wraps to the first form row and up to the last.
    if (isDownKey(key) || key == kKeyChDown) {
      focusForm(w, 0);
      return 1;
    }
    if (isUpKey(key) || key == kKeyChUp) {
      focusForm(w, kRows - 1);
      return 1;
    }
    return containerHandleEvent(self, event);
  }
  const int32_t row = w->form->current;
  // Moving past either end of the form gives the focus to the menu. Leaving upward from row 0 also
  // moves the form's selection to the last row first.
  if (((isUpKey(key) || key == kKeyChUp) && row == 0) || ((isDownKey(key) || key == kKeyChDown) && row == kRows - 1)) {
    if (row == 0) formSelectRow(w->form, kRows - 1);
    focusMenu(w);
    return 1;
  }
  // Left or volume down gives -1, right or volume up gives +1, and any other key gives 0 and falls
  // through.
  const int32_t step = isLeftKey(key) || key == kKeyVolDown ? -1 : isRightKey(key) || key == kKeyVolUp ? 1 : 0;
  if (step) {
    w->pendingStep = step;
    // The step and the window's serial are kept for pinGiven, because the PIN callback is given no
    // pointer to the window.
    g_waiting = w->serial;
    // Given already: the change at once; otherwise once the PIN dialog accepts.
    pinRequest(pinGiven, nullptr, 1, 1, nullptr);
    return 1;
  }
  return containerHandleEvent(self, event);
}

bool fourDigits(const std::u16string& s) {
  if (s.size() != size_t(kPinDigits)) return false;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

uint32_t numberOf(const std::u16string& s) {
  uint32_t n = 0;
  // Digits are not checked here, so only strings accepted by fourDigits are passed in. "0123"
  // gives 123, and four digits stay below 10000.
  for (char16_t c : s) n = n * 10 + uint32_t(c - u'0');
  return n;
}

std::u16string rowText(InputTable* form, int32_t row) {
  const char16_t* text = nullptr;
  return formRowText(form, row, &text) && text ? std::u16string(text) : std::u16string();
}

void showFailure(int32_t textId) {
  PromptRecord r;
  r.text = resString(textId);
  r.type = kPromptOk;
  MessagePrompt* p = promptCreate(&r, 2);
  if (!p) return;
  RecordRef<Configuration> config = configGet();
  // The prompt closes after the configured OSD time, or after 3 when there is no configuration
  // record.
  promptSetTimeout(p, config ? config->osdTime : 3, 0);
  desktopShowAndFocus(desktopGet(), p);
}

int passwordKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<ChangePasswordDialog*>(self);
  if (!pressed(event)) return dialogHandleEvent(self, event);
  // A failed check or a failed store leaves the dialog open; only a successful store closes it
  // with answer 1.
  if (event->p[0] == kKeyOk) {
    RecordRef<Configuration> config = configGet();
    const std::u16string next = rowText(d->form, 1);
    const int32_t failure =
        pinChangeCheck(rowText(d->form, 0), next, rowText(d->form, 2), config ? config->pin : kDefaultPin);
    if (failure) {
      showFailure(failure);
      return 1;
    }
    Configuration* copy = configCopy();
    if (copy) copy->pin = numberOf(next);
    if (!settingsStore(copy)) return 1;
    dialogClose(d, 1);
    return 1;
  }
  if (settingsCancelKey(event)) {
    dialogClose(d, 0);
    return 1;
  }
  return dialogHandleEvent(self, event);
}

}  // namespace

const std::vector<SettingRow>& parentalRows() {
  // Built once. Its order is the form's row order, since settingsCollect writes form row i into
  // rows[i]. Each getter widens its field and each setter narrows the chosen value back.
  static const std::vector<SettingRow> rows = {
      {STR_PARENTAL_RECORDINGS_LOCK, lockOptions(), [](const ConfigValues& v) { return int32_t(v.lockAsksPin); },
       [](ConfigValues& v, int32_t x) { v.lockAsksPin = uint8_t(x); }},
      {STR_PARENTAL_CHANNEL_LOCK, lockOptions(), [](const ConfigValues& v) { return int32_t(v.channelLock); },
       [](ConfigValues& v, int32_t x) { v.channelLock = uint8_t(x); }},
      {STR_PARENTAL_RATING_LIMIT,
       {{nullptr, STR_PARENTAL_RATING_OFF, 0},
        {nullptr, STR_PARENTAL_RATING_ALL, 1},
        {nullptr, STR_PARENTAL_RATING_6, 2},
        {nullptr, STR_PARENTAL_RATING_12, 3},
        {nullptr, STR_PARENTAL_RATING_17, 4},
        {nullptr, STR_PARENTAL_RATING_ADULT, 5}},
       [](const ConfigValues& v) { return int32_t(v.parentalLimit); },
       [](ConfigValues& v, int32_t x) { v.parentalLimit = uint32_t(x); }},
      {STR_PARENTAL_RECORDING_LOCK, lockOptions(), [](const ConfigValues& v) { return int32_t(v.lockRecording); },
       [](ConfigValues& v, int32_t x) { v.lockRecording = uint8_t(x); }},
      {STR_PARENTAL_MULTIFEED_LOCK, lockOptions(), [](const ConfigValues& v) { return int32_t(v.lockMultifeed); },
       [](ConfigValues& v, int32_t x) { v.lockMultifeed = uint8_t(x); }},
  };
  return rows;
}

int32_t pinChangeCheck(const std::u16string& current, const std::u16string& next, const std::u16string& again,
                       uint32_t configured) {
  // With 1234 configured, current "1243" returns STR_WRONG_PIN before the other fields are looked
  // at. Current "1234", new "5678" and again "5679" return STR_PINS_DIFFER.
  if (!fourDigits(current) || numberOf(current) != configured) return STR_WRONG_PIN;
  // A malformed new PIN reads as a wrong PIN; only a mismatching repetition has its own text.
  if (!fourDigits(next)) return STR_WRONG_PIN;
  if (!fourDigits(again) || again != next) return STR_PINS_DIFFER;
  return 0;
}

int ParentalControl::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* w = static_cast<ParentalControl*>(self);
  w->handleEvent = menuKeys;
  if (!(w->title = titleNew(STR_MENU_PARENTAL))) return 0;
  const Rect content = appContentRect(w);
  widgetResize(w->title, content.width, -1);
  containerAddChild(w, w->title, content.x, content.y);
  const ConfigValues values = configValuesNow();
  const std::vector<SettingRow>& rows = parentalRows();
  std::vector<InputOptionData> data;
  // Each record points at its element of data. For that reason data is filled completely first, so
  // its elements do not move, and both stay alive through formNew.
  for (const SettingRow& row : rows) data.push_back(settingOptions(row, values));
  std::vector<InputRowRecord> records;
  for (size_t i = 0; i < rows.size(); i++)
    records.push_back({kLabelText, rows[i].labelId, nullptr, kRowOptions, &data[i]});
  InputTableRecord r;
  r.rowCount = kRows;
  r.rows = records.data();
  r.width = kFormWidth;
  r.valueX = kValueX;
  if (!(w->form = formNew(&r))) return 0;
  containerRemoveChild(desktopGet(), w->form);
  // The form is centred horizontally 16 below the title, and the menu sits 24 below the form. A
  // window 720 wide puts both at x = 80.
  const int32_t x = (widgetRect(w).width - kFormWidth) / 2;
  const int32_t top = content.y + titleHeight(w->title) + 16;
  containerAddChild(w, w->form, x, top);
  // A single entry as wide as the form; activating it calls changePin with this window as user
  // data.
  static const MenuEntry kChange[] = {{0, 0, STR_CHANGE_PIN, nullptr, 0}};
  MenuRecord m;
  m.count = 1;
  m.width = kFormWidth;
  m.entries = kChange;
  m.activated = changePin;
  m.userData = w;
  if (!(w->menu = menuNew(&m))) return 0;
  widgetResize(w->menu, kFormWidth, w->menu->entryHeight);
  containerAddChild(w, w->menu, x, top + widgetRect(w->form).height + 24);
  containerSetFocusChild(w, w->form);
  return 1;
}

void ParentalControl::classDestroy(Object* self) {
  auto* w = static_cast<ParentalControl*>(self);
  // Drops a PIN wait held by this window, so a later answer is not tied to it.
  if (g_waiting == w->serial) g_waiting = 0;
  widgetDestroy(w->menu);
  widgetDestroy(w->form);
  widgetDestroy(w->title);
  w->menu = nullptr;
  w->form = nullptr;
  w->title = nullptr;
}

// The dialog record is filled before the base init, which takes it as its argument; the caller's
// argument is not used.
int ChangePasswordDialog::classInit(Object* self, void*) {
  auto* d = static_cast<ChangePasswordDialog*>(self);
  DialogRecord r;
  r.titleId = STR_CHANGE_PIN;
  r.width = 560;
  r.height = 200;
  r.helpHeight = 34;
  if (!object_initAsParent(d, &r, kClassId)) return 0;
  // One text description is shared by all three rows: digits only, length kPinDigits, echoed as
  // '*'.
  const InputTextData pin{nullptr, kInputDigits, kPinDigits, u'*'};
  const InputRowRecord rows[] = {{kLabelText, STR_PIN_CURRENT, nullptr, kRowText, &pin},
                                 {kLabelText, STR_PIN_NEW, nullptr, kRowText, &pin},
                                 {kLabelText, STR_PIN_AGAIN, nullptr, kRowText, &pin}};
  d->form = settingsFormInit(d, rows, 3, 520, 380, passwordKeys);
  return d->form != nullptr;
}

void ChangePasswordDialog::classDestroy(Object* self) {
  auto* d = static_cast<ChangePasswordDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}
