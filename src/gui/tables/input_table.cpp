/*
 * Implements a form of input rows. Init copies each row record into a pool-allocated row array:
 * text rows keep a length-clipped private string, option rows a private copy of their option
 * array, and digit rows a hidden spin group placed at the row's value column. One shared input box
 * edits whichever text row is current; leaving the row saves its text back, and entering a text
 * row loads its settings and shows the box. Keys move between enabled rows, cycle options, run
 * actions or hand the focus to a row's spin group. Changes repaint only the affected row through
 * partialUpdate.
 */
#include "gui/tables/input_table.h"

#include <new>

#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/tables/table_keys.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "gui/widgets/inputbox.h"
#include "gui/widgets/spin_group.h"
#include "gui/windows/partial_update.h"
#include "runtime/pool.h"

namespace {

// The same formula sizes both the allocation and the free, so the row count must match between
// them.
int32_t rowTableBytes(int32_t count) { return int32_t(sizeof(InputRow)) * count; }

bool isOptionRow(const InputRow& r) { return r.record.type == kRowOptions || r.record.type == kRowComputed; }
// Digit row types form a contiguous range; buildGroup sends any type in that range that it does
// not name to spinFrequency.
bool isDigitRow(int32_t type) { return type >= kRowDigits && type <= kRowFrequency; }
bool validRow(const InputTable* f, int32_t row) { return f && row >= 0 && row < f->rowCount; }

SpinGroup* buildGroup(InputTable* f, int32_t row, const InputDigitData& d, int32_t type) {
  DigitGroupArgs args;
  args.owner = f;
  args.row = row;
  args.count = d.count;
  // Only plain digit rows stop at their ends; every other digit type wraps around.
  args.wrap = type == kRowDigits ? 0 : 1;
  args.height = f->rowHeight;
  args.font = f->font;
  args.narrow = d.narrow;
  args.placement = d.placement;
  switch (type) {
    case kRowDigits:
    case kRowDigitsWrap:
      return spinDigits(args);
    case kRowDigits60:
    case kRowDigits60b:
      return spinDigits60(args);
    case kRowDigits2:
      return spinDigits2(args);
    default:
      return spinFrequency(args);
  }
}

// Copies the row record's type data into the form's row; 0 when a group cannot be built.
int copyRow(InputTable* f, int32_t index, const InputRowRecord& record) {
  InputRow& r = f->rows[index];
  r.record = record;
  // A label id is kept only for text and icon labels; other label kinds get 0.
  if (record.labelKind != kLabelText && record.labelKind != kLabelIcon) r.record.labelId = 0;
  const void* data = record.data;
  switch (record.type) {
    case kRowText:
      if (data) r.textData = *static_cast<const InputTextData*>(data);
      r.text = r.textData.text ? r.textData.text : u"";
      // A negative maximum means no limit; a maximum of 4 cuts "12345" down to "1234".
      if (r.textData.maxLength >= 0 && int32_t(r.text.size()) > r.textData.maxLength)
        r.text.resize(size_t(r.textData.maxLength));
      // The caller's text pointer is dropped; from here on the row reads only its own string.
      r.textData.text = nullptr;
      break;
    case kRowOptions:
      if (data) r.options = *static_cast<const InputOptionData*>(data);
      // A positive count with an array is copied, so the caller's array need not outlive the form.
      // A missing array, or a count of zero or less, leaves an empty list with count 0.
      if (r.options.count > 0 && r.options.options) {
        r.optionCopy = static_cast<InputOption*>(
            pool_alloc(POOL_FTA_APPLICATION_ARRAY, int32_t(sizeof(InputOption)) * r.options.count));
        if (!r.optionCopy) return 0;
        for (int32_t i = 0; i < r.options.count; i++) r.optionCopy[i] = r.options.options[i];
      } else {
        r.options.count = 0;
      }
      r.options.options = r.optionCopy;
      break;
    case kRowComputed:
      if (data) r.computed = *static_cast<const InputComputedData*>(data);
      break;
    case kRowAction:
      if (data) r.action = *static_cast<const InputActionData*>(data);
      break;
    default:
      if (isDigitRow(record.type)) {
        if (data) r.digits = *static_cast<const InputDigitData*>(data);
        // A failed group build fails the whole init. Otherwise the group stays hidden until the
        // form's shown event.
        if (!(r.group = buildGroup(f, index, r.digits, record.type))) return 0;
        widgetHide(r.group);
      }
  }
  return 1;
}

void placeGroups(InputTable* f) {
  const Rect r = widgetRect(f);
  for (int32_t i = 0; i < f->rowCount; i++)
    if (f->rows[i].group) widgetMove(f->rows[i].group, r.x + f->valueX, r.y + i * f->rowHeight);
}

void saveText(InputTable* f) {
  // Only a valid current text row takes the input box's text back; any other row is left alone.
  if (!validRow(f, f->current) || f->rows[f->current].record.type != kRowText) return;
  f->rows[f->current].text = inputText(f->input);
}

void enterRow(InputTable* f) {
  if (!validRow(f, f->current)) return;
  InputRow& row = f->rows[f->current];
  if (row.record.type == kRowText) {
    const Rect r = widgetRect(f);
    inputSetMaxLength(f->input, row.textData.maxLength);
    f->input->mode = row.textData.mode;
    inputSetMask(f->input, row.textData.mask);
    inputSetText(f->input, row.text.c_str());
    inputSetCaret(f->input, int32_t(row.text.size()));
    // The box covers the current row's value area, from the value column to the form's right edge.
    widgetSetBounds(f->input, r.x + f->valueX, r.y + f->current * f->rowHeight, r.width - f->valueX, f->rowHeight);
    widgetShow(f->input);
    focusSend(f->input, kFocusGained);
  } else {
    widgetHide(f->input);
  }
  // Help is set on every row entry, whatever the row type.
  widgetSetHelp(f, formRowHelp(row.record.type));
}

void redrawRow(InputTable* f, int32_t row) { partialUpdate(f, kChangeEntry, row); }

int cycleOption(InputTable* f, int step) {
  InputRow& r = f->rows[f->current];
  int32_t* current = r.record.type == kRowOptions ? &r.options.current : &r.computed.current;
  const int32_t count = r.record.type == kRowOptions ? r.options.count : r.computed.count;
  if (count <= 0) return 0;
  *current = ((*current + step) % count + count) % count;
  partialUpdate(f, kChangeItem, f->current);
  const FormCallback changed = r.record.type == kRowOptions ? r.options.changed : r.computed.changed;
  void* user = r.record.type == kRowOptions ? r.options.userData : r.computed.userData;
  // The callback runs after the repaint and receives the new index.
  if (changed) changed(f, *current, user);
  return 1;
}

// Up to the first character that is no digit, after blanks and a sign; no digits read as 0.
int32_t parseSigned(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') i++;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; i++)
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
  return int32_t(negative ? -value : value);
}

}  // namespace

int InputTable::classInit(Object* self, void* argument) {
  // A null record fails init, and formHandleEvent is always installed as the handler.
  if (!argument) return 0;
  HandleEvent handler = formHandleEvent;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  const auto& rec = *static_cast<const InputTableRecord*>(argument);
  auto* f = static_cast<InputTable*>(self);
  if (rec.rowCount < 1 || !rec.rows) return 0;
  f->valueX = rec.valueX;
  // A row height of zero or less falls back to 32.
  f->rowHeight = rec.rowHeight > 0 ? rec.rowHeight : 32;
  f->font = rec.font;
  f->rows = static_cast<InputRow*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, rowTableBytes(rec.rowCount)));
  if (!f->rows) return 0;
  for (int32_t i = 0; i < rec.rowCount; i++) new (&f->rows[i]) InputRow();
  // The count is set only once every row has been constructed.
  f->rowCount = rec.rowCount;
  f->ownLook = object_create<InputTableLook>();
  InputboxRecord box;
  if (!f->ownLook || !(f->input = inputboxNew(&box))) return 0;
  f->ownLook->labelFont = themeFont(kFontNormal);
  f->ownLook->valueFont = themeFont(rec.font);
  inputSetFont(f->input, themeFont(rec.font));
  widgetSetLook(f, f->ownLook);
  // The base resize is called directly; the height is the row count times the row height.
  f->Widget::resize(rec.width, rec.rowCount * f->rowHeight);
  // The input box is added at the value column, offset 0, and stays hidden until a text row is
  // entered.
  containerAddChild(f, f->input, rec.valueX, 0);
  widgetHide(f->input);
  for (int32_t i = 0; i < rec.rowCount; i++)
    if (!copyRow(f, i, rec.rows[i])) return 0;
  placeGroups(f);
  return 1;
}

void InputTable::classDestroy(Object* self) {
  auto* f = static_cast<InputTable*>(self);
  if (f->rows) {
    for (int32_t i = 0; i < f->rowCount; i++) {
      InputRow& r = f->rows[i];
      // Rows without a group pass null, which widgetDestroy ignores.
      widgetDestroy(r.group);
      if (r.optionCopy)
        pool_free(POOL_FTA_APPLICATION_ARRAY, r.optionCopy, int32_t(sizeof(InputOption)) * r.options.count);
      // The destructor runs explicitly because each row was built with placement new in pool
      // memory.
      r.~InputRow();
    }
    pool_free(POOL_FTA_APPLICATION_ARRAY, f->rows, rowTableBytes(f->rowCount));
    f->rows = nullptr;
  }
  widgetDestroy(f->input);
  f->input = nullptr;
  widgetSetLook(f, nullptr);
  object_delete(f->ownLook);
  f->ownLook = nullptr;
}

std::string InputTable::shownText() const {
  if (!validRow(this, current)) return {};
  // Rows are numbered from 1 in the state dump.
  return "row " + std::to_string(current + 1);
}

void InputTable::move(int32_t x, int32_t y) {
  WidgetContainer::move(x, y);
  // The groups are placed again after the container move, from the form's new rectangle.
  placeGroups(this);
}

bool InputTable::isDigitGroupRow(int32_t row) const { return validRow(this, row) && rows[row].group; }

const HelpDescription* InputTable::helpDescription() const {
  return validRow(this, current) ? formRowHelp(rows[current].record.type) : nullptr;
}

InputTable* formNew(const InputTableRecord* record) {
  return object_create<InputTable>(const_cast<InputTableRecord*>(record));
}

int32_t formNextEnabled(const InputTable* f, int32_t from, int32_t step) {
  if (!f || f->rowCount < 1) return -1;
  // Checks at most rowCount - 1 other rows, wrapping around and never returning from itself.
  // Example: 5 rows, from 0, step -1 checks 4, 3, 2, 1; it gives -1 when no other row is enabled.
  for (int32_t i = 1; i < f->rowCount; i++) {
    const int32_t row = ((from + step * i) % f->rowCount + f->rowCount) % f->rowCount;
    if (f->rows[row].enabled) return row;
  }
  return -1;
}

int formSelectRow(InputTable* f, int32_t row) {
  // An invalid, disabled or already current row returns 0 without saving anything.
  if (!validRow(f, row) || !f->rows[row].enabled || row == f->current) return 0;
  // The text is saved before current changes, because saveText reads the current row.
  saveText(f);
  const int32_t old = f->current;
  f->current = row;
  enterRow(f);
  // Both the old and the new row are repainted, so the selection moves on screen.
  redrawRow(f, old);
  redrawRow(f, row);
  return 1;
}

void formSetEnabled(InputTable* f, int32_t row, int32_t flag) {
  if (!validRow(f, row)) return;
  f->rows[row].enabled = flag;
  redrawRow(f, row);
  // Disabling the current row moves the selection forward to the next enabled row; with none, the
  // selection stays where it is.
  if (row == f->current && !flag) {
    const int32_t next = formNextEnabled(f, row, 1);
    if (next >= 0) formSelectRow(f, next);
  }
}

int formSelectOption(InputTable* f, int32_t row, int32_t value) {
  if (!validRow(f, row) || f->rows[row].record.type != kRowOptions) return 0;
  InputOptionData& o = f->rows[row].options;
  // The match is by option value, not by index, and the first match wins; an unknown value returns
  // 0 and changes nothing.
  for (int32_t i = 0; i < o.count; i++)
    if (o.options[i].value == value) {
      o.current = i;
      partialUpdate(f, kChangeItem, row);
      return 1;
    }
  return 0;
}

int formSetValueText(InputTable* f, int32_t row, const char16_t* text) {
  if (!validRow(f, row) || !text) return 0;
  InputRow& r = f->rows[row];
  // Only info and action rows take a display text.
  if (r.record.type != kRowInfo && r.record.type != kRowAction) return 0;
  r.text = text;
  partialUpdate(f, kChangeItem, row);
  return 1;
}

int formRowValue(InputTable* f, int32_t row, int32_t* out) {
  if (!validRow(f, row) || !out) return 0;
  InputRow& r = f->rows[row];
  switch (r.record.type) {
    case kRowText:
      // The current row first takes in the input box's unsaved edits.
      if (row == f->current) saveText(f);
      *out = parseSigned(r.text);
      return 1;
    case kRowOptions:
      if (r.options.current < 0 || r.options.current >= r.options.count) {
        *out = 0;
        return 0;
      }
      *out = r.options.options[r.options.current].value;
      return 1;
    case kRowComputed:
      // A computed row's number comes from its caption callback through out.
      return r.computed.caption ? r.computed.caption(f, row, nullptr, out) : 0;
    default:
      return 0;
  }
}

int formRowText(InputTable* f, int32_t row, const char16_t** out) {
  if (!validRow(f, row) || !out || f->rows[row].record.type != kRowText) return 0;
  if (row == f->current) saveText(f);
  *out = f->rows[row].text.c_str();
  return 1;
}

SpinGroup* formRowGroup(InputTable* f, int32_t row) { return validRow(f, row) ? f->rows[row].group : nullptr; }

int formHandleEvent(EventListener* self, const UiEvent* event) {
  auto* f = static_cast<InputTable*>(self);
  switch (event->kind) {
    case kEventFocus:
      if (event->p[0] == kFocusGained) {
        // On focus gained the form is repainted, then the current row is entered so a text row
        // shows the box; on focus lost the text is saved.
        partialUpdate(f, 0);
        enterRow(f);
      } else {
        saveText(f);
      }
      return 0;
    case kEventHidden:
      widgetHide(f->input);
      // The box and every group are hidden, null groups included, before the observers hear of the
      // event.
      for (int32_t i = 0; i < f->rowCount; i++) widgetHide(f->rows[i].group);
      return containerHandleEvent(self, event);
    case kEventShown:
      placeGroups(f);
      // The groups are placed before they are shown, so they appear at the form's current
      // position.
      for (int32_t i = 0; i < f->rowCount; i++) widgetShow(f->rows[i].group);
      return containerHandleEvent(self, event);
    case kEventKey:
      break;
    default:
      return containerHandleEvent(self, event);
  }
  // Only key presses are handled, and only while the form is shown and has a valid current row.
  if (event->p[1] != kKeyPressed || !widgetIsShown(f) || !validRow(f, f->current)) return 0;
  InputRow& row = f->rows[f->current];
  const intptr_t key = event->p[0];
  // On a text row the input box sees the key first; when the box consumes it, the text is saved at
  // once.
  if (row.record.type == kRowText && listenerHandle(f->input, event)) {
    saveText(f);
    return 1;
  }
  if (isTableUpKey(key) || isTableDownKey(key) || key == kTableKeySpace) {
    if (key == kTableKeySpace && row.record.type == kRowAction && row.action.action)
      row.action.action(f, f->current, row.action.userData);
    // The step is forward only for keys that isTableDownKey accepts; every other key in this
    // branch steps backward.
    const int32_t next = formNextEnabled(f, f->current, isTableDownKey(key) ? 1 : -1);
    if (next >= 0) formSelectRow(f, next);
    return 1;
  }
  // '1'..'9' name the first nine rows and '0' the eleventh; the tenth has no digit.
  if (key >= '1' && key <= '9') return formSelectRow(f, int32_t(key - '1'));
  if (key == '0') return formSelectRow(f, 10);
  if (isOptionRow(row) && (isFormLeftKey(key) || isFormRightKey(key))) {
    cycleOption(f, isFormRightKey(key) ? 1 : -1);
    return 1;
  }
  if (key == kTableKeyOk) {
    // An option row's ok callback runs, and 0 lets the event continue.
    if (row.record.type == kRowOptions && row.options.ok) {
      row.options.ok(f, 0, row.options.okUserData);
      return 0;
    }
    if (row.group) {
      // The group takes the focus only while the form itself holds the desktop focus; otherwise
      // the row's digit ok callback runs.
      if (hasFocusWithin(f) && desktopFocus(desktopGet()) == f) {
        widgetShow(row.group);
        desktopSetFocus(desktopGet(), row.group);
        return 1;
      }
      if (row.digits.ok) row.digits.ok(f, 0, row.digits.userData);
      return 0;
    }
  }
  // An action row's own key runs its action and consumes the event.
  if (row.record.type == kRowAction && key == row.action.key && row.action.action) {
    row.action.action(f, f->current, row.action.userData);
    return 1;
  }
  return 0;
}
