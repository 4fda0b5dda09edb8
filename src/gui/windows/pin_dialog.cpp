/*
 * Runs a single PIN dialog. pinDialogOpen copies the request into shared state and either creates
 * a digit-input dialog or reuses the one still alive under the stored serial. The dialog's key
 * handler first offers keys to the application's pass-through hook. On OK it checks the entry with
 * the request's checker or the default one: success clears the PIN-required flag, closes the
 * dialog and calls back; failure sets the flag, shows a wrong-PIN prompt, and either clears the
 * input for a retry or closes. The close callback forgets the serial and announces that the dialog
 * is gone.
 */
#include "gui/windows/pin_dialog.h"

#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"

namespace {

PinChecker g_defaultChecker = nullptr;
int (*g_passThrough)(const UiEvent*) = nullptr;
// One PIN dialog at a time: the one open, by serial, and the request it answers.
uint32_t g_dialog = kNoSerial;
PinRequest g_request;

// Exactly kPinDigits digits are required: "0123" passes, while "123", "12a4" and null fail.
bool fourDigits(const char16_t* pin) {
  int n = 0;
  for (; pin && pin[n]; n++)
    if (pin[n] < u'0' || pin[n] > u'9') return false;
  return n == kPinDigits;
}

void gone(Dialog*, int32_t, void*) {
  g_dialog = kNoSerial;
  pinDialogGone();
}

int pinHandleEvent(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<TextInputDialog*>(self);
  if (event->kind == kEventKey && g_passThrough && g_passThrough(event)) return 1;
  if (event->kind != kEventKey || event->p[1] != kKeyPressed || event->p[0] != kKeyOk)
    return textDialogHandleEvent(self, event);
  const char16_t* pin = inputText(d->input);
  PinChecker checker = g_request.checker ? g_request.checker : g_defaultChecker;
  if (fourDigits(pin) && checker && checker(pin)) {
    pinSetRequired(0);
    // Copied first: closing announces the dialog gone to the windows, which may open a new request
    // and overwrite g_request.
    const PinRequest request = g_request;
    dialogClose(d, 1);
    if (request.callback) request.callback(nullptr, 1, request.argument);
    return 1;
  }
  pinSetRequired(1);
  PromptRecord r;
  r.text = resString(STR_WRONG_PIN);
  r.type = kPromptOk;
  // The wrong-PIN notice sits one layer above the usual.
  MessagePrompt* wrong = promptCreate(&r, 1);
  if (g_request.retry) {
    inputSetText(d->input, nullptr);
    widgetRedraw(d->input);
  } else {
    dialogClose(d, 0);
  }
  if (wrong) desktopShowAndFocus(desktopGet(), wrong);
  return 1;
}

}  // namespace

void pinSetDefaultChecker(PinChecker checker) { g_defaultChecker = checker; }
void pinSetPassThrough(int (*keys)(const UiEvent* event)) { g_passThrough = keys; }

TextInputDialog* pinDialogOpen(const PinRequest* request) {
  if (!request) return nullptr;
  g_request = *request;
  auto* d = live_findAs<TextInputDialog>(g_dialog);
  if (!d) {
    TextInputRecord r;
    r.dialog.titleId = STR_ENTER_PIN;
    r.dialog.width = kPinDialogWidth;
    r.dialog.helpHeight = 34;
    r.dialog.okCloses = 0;  // OK is the check
    r.dialog.callback = gone;
    r.input = {nullptr, kInputDigits, kPinDigits, u'*'};
    if (!(d = textDialogNew(&r))) return nullptr;
    d->handleEvent = pinHandleEvent;
    dialogFitContent(d, kPinDialogWidth - 16, 32 + 8);
    const Rect box = widgetRect(d);
    // The dialog is centred horizontally and placed a third of the way down, with y rounded down
    // to a multiple of 16: 146 becomes 144.
    widgetMove(d, (kDesktopWidth - box.width) / 2, ((kDesktopHeight - box.height) / 3) & ~15);
    g_dialog = d->serial;
  }
  // The input is emptied for a reused dialog as well as a new one.
  inputSetText(d->input, nullptr);
  desktopShowAndFocus(desktopGet(), d);
  return d;
}

// Returns null once the dialog no longer lives, even though g_request still holds the last
// request.
PinCallback pinDialogCallback() { return live_findAs<TextInputDialog>(g_dialog) ? g_request.callback : nullptr; }

void pinDialogClose() {
  if (auto* d = live_findAs<TextInputDialog>(g_dialog)) dialogClose(d, 0);
}
