/*
 * A four-operation calculator dialog run by a small state machine. calculatorKey folds each digit,
 * operation, OK or BACK key into a CalculatorState. The dialog's key handler only forwards those
 * keys and then copies the state's shown text into the display label. Every result must be finite
 * and inside ±1e12; leaving that range or dividing by zero resets the state to an error, which the
 * next digit clears.
 */
#include "app/menus/calculator.h"

#include <cmath>
#include <cstdio>

#include "gui/core/keys.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/widgets/label.h"
#include "runtime/text/utf8.h"

namespace {

// Twelve typed digits at most keep an entry below kLimit, so a typed number is always in range.
constexpr int32_t kWidth = 560, kDigits = 12;
constexpr double kLimit = 1e12;

// %.10g keeps at most ten significant digits, so 123456789012 shows as 1.23456789e+11. Each ASCII
// character is widened one to one.
std::u16string textOf(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.10g", value);
  std::u16string text;
  for (const char* c = buffer; *c; c++) text += char16_t(*c);
  return text;
}

int32_t opOf(intptr_t key) {
  switch (key) {
    case kKeyColour1:
      return '+';
    case kKeyColour2:
      return '-';
    case kKeyColour3:
      return '*';
    case kKeyColour4:
      return '/';
    default:
      return 0;
  }
}

// Applies the pending operation to the entry; false when the result is no number in range.
bool apply(CalculatorState& s) {
  // With no pending operation, the entry itself becomes the result; this is how the first number
  // of a sum is taken in.
  double r = s.entry;
  switch (s.op) {
    case '+':
      r = s.result + s.entry;
      break;
    case '-':
      r = s.result - s.entry;
      break;
    case '*':
      r = s.result * s.entry;
      break;
    case '/':
      if (s.entry == 0) return false;
      r = s.result / s.entry;
      break;
    default:
      break;
  }
  // This check runs after every operation, so 1e6*1e6 = 1e12 already fails.
  if (!std::isfinite(r) || std::fabs(r) >= kLimit) return false;
  s.result = r;
  return true;
}

// Everything is reset, so after an error the pending operation and the result are gone and only E
// is shown.
void fail(CalculatorState& s) {
  s = CalculatorState{};
  s.error = true;
  s.shown = u"E";
}

int calculatorKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<CalculatorDialog*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    const intptr_t key = event->p[0];
    if (key == kKeyExit || key == kKeyMenu) {
      dialogClose(d, 0);
      return 1;
    }
    // Only calculator keys are consumed here. Other keys, and all key releases, go to the dialog's
    // default handling.
    if (isDigitKey(key) || opOf(key) || key == kKeyOk || key == kKeyBack) {
      calculatorKey(d->state, key);
      labelSetText(d->display, d->state.shown.c_str());
      widgetRedraw(d->display);
      return 1;
    }
  }
  return dialogHandleEvent(self, event);
}

}  // namespace

void calculatorKey(CalculatorState& s, intptr_t key) {
  if (isDigitKey(key)) {
    // A digit after an error starts from a fresh state.
    if (s.error) s = CalculatorState{};
    if (!s.entering) {
      s.entering = true;
      s.shown.clear();
    }
    // A lone 0 is replaced rather than extended, so typing 0 then 5 shows 5.
    if (s.shown == u"0") s.shown.clear();
    if (s.shown.size() < size_t(kDigits)) s.shown += char16_t(key);
    // The entry is parsed again from the shown digits after every key, which keeps the entry and
    // the display equal.
    s.entry = std::stod(std::string(s.shown.begin(), s.shown.end()));
    return;
  }
  if (key == kKeyBack) {
    // BACK only edits a number still being typed; after an operation or a result it does nothing.
    if (!s.entering) return;
    if (!s.shown.empty()) s.shown.pop_back();
    if (s.shown.empty()) s.shown = u"0";
    s.entry = std::stod(std::string(s.shown.begin(), s.shown.end()));
    return;
  }
  if (s.error) return;
  const int32_t op = opOf(key);
  if (op || key == kKeyOk) {
    // A second operation key in a row only replaces the operation.
    if (s.entering || key == kKeyOk) {
      // For 7 + 5 OK: '+' applies no operation, so the result is 7. OK then applies 7+5 = 12.
      // Because OK leaves op at 0, another OK keeps 12 by taking the entry as it is.
      if (!apply(s)) return fail(s);
      s.entry = s.result;
    }
    // OK stores op 0 here, which ends the chain.
    s.op = op;
    s.entering = false;
    s.shown = textOf(s.result);
  }
}

int CalculatorDialog::classInit(Object* self, void*) {
  auto* d = static_cast<CalculatorDialog*>(self);
  DialogRecord r;
  r.titleId = STR_TOOLS_CALCULATOR;
  r.width = kWidth;
  r.height = 200;
  r.helpHeight = 34;
  // With okCloses 0, OK gives the result instead of closing the dialog.
  r.okCloses = 0;
  if (!object_initAsParent(d, &r, kClassId)) return 0;
  d->handleEvent = calculatorKeys;
  if (!(d->display = labelNew(d->state.shown.c_str())) || !(d->keysLine = labelNew(resString(STR_CALCULATOR_KEYS))))
    return 0;
  const Rect inner = dialogInnerRect(d);
  labelSetAlignment(d->display, kAlignEnd, kAlignCentre);
  labelSetAlignment(d->keysLine, kAlignCentre, kAlignCentre);
  widgetResize(d->display, inner.width - 16, 40);
  widgetResize(d->keysLine, inner.width - 16, 32);
  containerAddChild(d, d->display, inner.x + 8, inner.y + 8);
  containerAddChild(d, d->keysLine, inner.x + 8, inner.y + 56);
  return 1;
}

void CalculatorDialog::classDestroy(Object* self) {
  auto* d = static_cast<CalculatorDialog*>(self);
  widgetDestroy(d->display);
  widgetDestroy(d->keysLine);
  d->display = nullptr;
  d->keysLine = nullptr;
}

std::string CalculatorDialog::shownText() const { return wstr_toUtf8String(state.shown.c_str()); }
