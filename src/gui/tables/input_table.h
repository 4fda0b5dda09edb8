#pragma once
// The form: labelled rows of text inputs, option lists, digit groups, actions and information, one
// row current. Text rows share one input box that moves over the current row; digit-group rows hold
// their own group. The form owns its row table, the copies of the row data, its groups and its look.
#include <cstdint>
#include <string>

#include "gui/core/look.h"
#include "gui/core/widget_container.h"
#include "gui/theme/look_sources.h"
#include "gui/widgets/spin_control.h"

class Inputbox;
class InputTable;
class SpinGroup;
struct Font;

enum InputRowType : int32_t {
  kRowInfo = 0,
  kRowText = 1,
  kRowOptions = 2,
  kRowComputed = 3,
  kRowCustom = 4,
  kRowAction = 5,
  kRowDigits = 6,
  kRowDigitsWrap = 7,
  kRowDigits60 = 8,
  kRowDigits60b = 9,
  kRowDigits2 = 10,
  kRowFrequency = 11,
};
constexpr int32_t kRowTypes = 12;
enum InputLabelKind : int32_t { kLabelText = 0, kLabelIcon = 1 };

using FormCallback = void (*)(InputTable* form, int32_t value, void* userData);
// Asked for the caption (`text` non-null) or the value (`value` non-null) of the current option;
// non-zero when it gave what was asked.
using FormCaption = int (*)(InputTable* form, int32_t row, const char16_t** text, int32_t* value);

struct InputTextData {
  const char16_t* text = nullptr;  // copied
  int32_t mode = 0;
  int32_t maxLength = 32;
  char16_t mask = 0;
};
// An option of a list row: its caption (the text, else the string id) and value. Not a menu entry,
// whose value comes first.
struct InputOption {
  const char16_t* text = nullptr;
  int32_t captionId = 0;
  int32_t value = 0;
};
struct InputOptionData {
  int32_t count = 0;
  int32_t current = 0;
  const InputOption* options = nullptr;  // copied
  FormCallback changed = nullptr;        // (form, new index, user data)
  void* userData = nullptr;
  FormCallback ok = nullptr;  // (form, 0, okUserData)
  void* okUserData = nullptr;
};
struct InputComputedData {
  int32_t count = 0;
  int32_t current = 0;
  FormCaption caption = nullptr;
  FormCallback changed = nullptr;
  void* userData = nullptr;
};
using FormAction = void (*)(InputTable* form, int32_t row, void* userData);
struct InputActionData {
  int32_t unused = 0;
  intptr_t key = 0;
  FormAction action = nullptr;
  void* userData = nullptr;
};
struct InputDigitData {
  int32_t count = 1;  // 1..6
  FormCallback ok = nullptr;
  void* userData = nullptr;
  int32_t unused = 0;
  int32_t narrow = 0;
  int32_t placement = 0;
};

struct InputRowRecord {
  int32_t labelKind = kLabelText;
  int32_t labelId = 0;
  const char16_t* labelText = nullptr;  // not copied; null: the string of the label id
  int32_t type = kRowInfo;
  const void* data = nullptr;  // by type, see above; type 4 keeps the pointer for the screen
};

struct InputTableRecord {
  int32_t rowCount = 0;
  const InputRowRecord* rows = nullptr;
  int32_t width = 0;
  int32_t valueX = 0;
  int32_t rowHeight = 32;
  int32_t font = 1;
};

// One form row: the record words and the form's own copies of the type data.
struct InputRow {
  InputRowRecord record;
  std::u16string text;  // a text row's buffer
  InputTextData textData;
  InputOptionData options;
  InputOption* optionCopy = nullptr;
  InputComputedData computed;
  InputActionData action;
  InputDigitData digits;
  SpinGroup* group = nullptr;
  int32_t enabled = 1;
};

class InputTableLook : public Look {
 public:
  ORB_CLASS(InputTableLook, 44, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
  Rect rowRect(const InputTable* form, int32_t row) const;

  Font* labelFont = nullptr;
  Font* valueFont = nullptr;
};

class InputTable : public WidgetContainer, public SpinOwner, public HelpSource {
 public:
  ORB_CLASS(InputTable, 45, WidgetContainer)
  // The argument points to an InputTableRecord; attaches the form to the Desktop hidden.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;
  void move(int32_t x, int32_t y) override;
  int32_t currentRow() const override { return current; }
  bool isDigitGroupRow(int32_t row) const override;
  const HelpDescription* helpDescription() const override;

  int32_t rowCount = 0;
  int32_t valueX = 0;
  int32_t rowHeight = 32;
  int32_t font = 1;
  int32_t current = 0;
  InputRow* rows = nullptr;  // rowCount rows, pool POOL_FTA_APPLICATION_ARRAY
  Inputbox* input = nullptr;
  InputTableLook* ownLook = nullptr;
};

InputTable* formNew(const InputTableRecord* record);
int formHandleEvent(EventListener* self, const UiEvent* event);
int formSelectRow(InputTable* form, int32_t row);
void formSetEnabled(InputTable* form, int32_t row, int32_t flag);
int formSelectOption(InputTable* form, int32_t row, int32_t value);
int formRowValue(InputTable* form, int32_t row, int32_t* out);
// The value shown by an information or action row (copied); 0 for a row of another type.
int formSetValueText(InputTable* form, int32_t row, const char16_t* text);
int formRowText(InputTable* form, int32_t row, const char16_t** out);
// The row's digit group, or null.
SpinGroup* formRowGroup(InputTable* form, int32_t row);
// The help description of a row type (null for a type without one).
const HelpDescription* formRowHelp(int32_t type);
// The next (step 1) or previous (step -1) enabled row after `from`, cyclically; -1 when no other
// row is enabled (one full cycle is never exceeded).
int32_t formNextEnabled(const InputTable* form, int32_t from, int32_t step);
