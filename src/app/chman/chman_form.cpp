/*
 * Helpers that the channel manager's dialogs share: building an input table inside a dialog,
 * reading its rows as text or as bounded decimals, formatting numbers, an OK notice, and a "please
 * wait" prompt that lives for one scope.
 */
#include "app/chman/chman_form.h"

#include <string>

#include "gui/core/desktop.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/message_prompt.h"

InputTable* chmanFormInit(Dialog* d, const InputRowRecord* rows, int32_t count, int32_t width, int32_t valueX) {
  InputTableRecord r;
  r.rowCount = count;
  r.rows = rows;
  r.width = width;
  r.valueX = valueX;
  InputTable* form = formNew(&r);
  if (!form) return nullptr;
  // The new form is taken off the desktop so that it belongs only to the dialog.
  containerRemoveChild(desktopGet(), form);
  d->okCloses = 0;
  // The dialog is sized to the form plus 16 pixels across and 8 down. The form is then centred
  // across and placed 4 pixels below the top.
  dialogFitContent(d, width + 16, widgetRect(form).height + 8);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, form, inner.x + (inner.width - width) / 2, inner.y + 4);
  containerSetFocusChild(d, form);
  return form;
}

std::u16string chmanFormText(InputTable* form, int32_t row) {
  const char16_t* text = nullptr;
  return formRowText(form, row, &text) && text ? std::u16string(text) : std::u16string();
}

// Up to nine digits fit an int32_t (at most 999,999,999) before the check against max. Signs and
// spaces fail, and "0123" gives 123.
bool chmanFormNumber(InputTable* form, int32_t row, int32_t max, int32_t* out) {
  const std::u16string text = chmanFormText(form, row);
  if (text.empty() || text.size() > 9) return false;
  int32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  if (value > max) return false;
  *out = value;
  return true;
}

std::u16string chmanDecimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

void chmanNotice(int32_t textId) {
  PromptRecord r;
  r.text = resString(textId);
  r.type = kPromptOk;
  if (MessagePrompt* notice = promptCreate(&r, 0)) desktopShowAndFocus(desktopGet(), notice);
}

ChManWait::ChManWait() {
  PromptRecord r;
  r.text = resString(STR_CHMAN_WAIT);
  if ((prompt_ = promptCreate(&r, 2))) widgetShow(prompt_);
}

ChManWait::~ChManWait() { widgetDestroy(prompt_); }
