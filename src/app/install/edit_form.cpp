/*
 * editFormInit builds an InputTable, moves it from the desktop into the dialog, sizes the dialog
 * around it and installs the editor's key handler. That handler forwards to editFormHandleEvent
 * along with its own accept function, which runs on OK and decides whether the dialog closes and
 * whether a wizard page advances. The text, number and option readers pull values back out of the
 * form for those accept functions.
 */
#include "app/install/edit_form.h"

#include "app/install/manager_window.h"
#include "app/install/wizard_page.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/string_ids.h"

namespace {

// BACK takes a character while the current row is a text row with text in it.
bool backEdits(Dialog* d) {
  auto* form = object_as<InputTable>(d->focusChild);
  // A missing form, no rows or an out-of-range current row all count as not editing, so BACK then
  // leaves the page.
  if (!form || !form->rows || form->current < 0 || form->current >= form->rowCount) return false;
  const InputRow& row = form->rows[form->current];
  return row.record.type == kRowText && !row.text.empty();
}

}  // namespace

int editFormHandleEvent(EventListener* self, const UiEvent* event, bool (*accept)(Dialog* dialog)) {
  auto* d = static_cast<Dialog*>(self);
  // Only key presses are handled here; other events and other key phases go to the dialog's
  // default handling.
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return dialogHandleEvent(self, event);
  const intptr_t key = event->p[0];
  if (key == kKeyOk) {
    // Read before accept and dialogClose run, so the wizard step after closing follows the
    // dialog's state at the moment OK was pressed.
    const bool page = wizardIsPage(d);
    if (accept(d)) {
      dialogClose(d, 1);
      if (page) wizardPost(kWizardNext);
    } else {
      managerNotice(STR_INST_INVALID_VALUES);
    }
    return 1;
  }
  // As a page of the wizard, BACK goes to the previous page and EXIT ends the wizard, nothing stored.
  const int32_t kind = wizardKindOfKey(key);
  // BACK on a text row that holds text falls through to the dialog's own handling, so it deletes a
  // character instead of leaving the page.
  if (wizardIsPage(d) && (kind == kWizardEnd || (kind == kWizardBack && !backEdits(d)))) {
    dialogClose(d, 0);
    wizardPost(kind);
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
  // The form is taken off the desktop so it can be added as the dialog's child below.
  containerRemoveChild(desktopGet(), form);
  d->okCloses = 0;
  d->handleEvent = handler;
  // The content is 16 narrower than the dialog and 8 taller than the form. That leaves the 4 top
  // margin used below plus 4 beneath; a form 120 high asks for 128.
  dialogFitContent(d, kEditDialogWidth - 16, widgetRect(form).height + 8);
  const Rect inner = dialogInnerRect(d);
  // Centred horizontally: with an inner width of 624 and the form's 608, the form sits 8 right of
  // inner.x.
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
  // Texts longer than 9 characters are refused before parsing, so value * 10 cannot overflow
  // int32_t; 999999999 is the largest text accepted.
  if (text.empty() || text.size() > 9) return false;
  int32_t value = 0;
  for (char16_t c : text) {
    // Signs, spaces and any other non-digit reject the whole text.
    if (c < u'0' || c > u'9') return false;
    // "0450" yields 450, because leading zeros are accepted.
    value = value * 10 + (c - u'0');
  }
  if (value < min || value > max) return false;
  *out = value;
  return true;
}

int32_t editFormOption(InputTable* form, int32_t row) {
  int32_t value = 0;
  // value starts at 0, which is returned if formRowValue does not set it.
  formRowValue(form, row, &value);
  return value;
}
