#include "app/install/edit_form.h"

#include "app/install/manager_window.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/string_ids.h"

int editFormHandleEvent(EventListener* self, const UiEvent* event, bool (*accept)(Dialog* dialog)) {
  auto* d = static_cast<Dialog*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && event->p[0] == kKeyOk) {
    if (accept(d))
      dialogClose(d, 1);
    else
      managerNotice(STR_INST_INVALID_VALUES);
    return 1;
  }
  return dialogHandleEvent(self, event);
}

InputTable* editFormInit(Dialog* d, const InputRowRecord* rows, int32_t count, HandleEvent handler) {
  InputTableRecord r;
  r.rowCount = count;
  r.rows = rows;
  r.width = kEditFormWidth;
  r.valueX = kEditValueX;
  InputTable* form = formNew(&r);
  if (!form) return nullptr;
  containerRemoveChild(desktopGet(), form);
  d->okCloses = 0;
  d->handleEvent = handler;
  dialogFitContent(d, kEditDialogWidth - 16, widgetRect(form).height + 8);
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, form, inner.x + (inner.width - kEditFormWidth) / 2, inner.y + 4);
  containerSetFocusChild(d, form);
  return form;
}

std::u16string editFormText(InputTable* form, int32_t row) {
  const char16_t* text = nullptr;
  return formRowText(form, row, &text) && text ? std::u16string(text) : std::u16string();
}

bool editFormNumber(InputTable* form, int32_t row, int32_t min, int32_t max, int32_t* out) {
  const std::u16string text = editFormText(form, row);
  if (text.empty() || text.size() > 9) return false;
  int32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  if (value < min || value > max) return false;
  *out = value;
  return true;
}

int32_t editFormOption(InputTable* form, int32_t row) {
  int32_t value = 0;
  formRowValue(form, row, &value);
  return value;
}
