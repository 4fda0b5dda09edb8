#pragma once
// What the record editors share: a dialog holding one form of labelled rows. OK checks the values
// (the editor's own test) and, when they hold, closes the dialog with answer 1 after handing them
// on; values that do not hold leave the dialog open with a message. EXIT closes it with answer 0.
#include <cstdint>
#include <string>

#include "gui/tables/input_table.h"
#include "gui/widgets/mobile_keyboard.h"
#include "gui/windows/dialog.h"

constexpr int32_t kEditDialogWidth = 640;
constexpr int32_t kEditFormWidth = 608;
constexpr int32_t kEditValueX = 310;
constexpr int32_t kEditHelpHeight = 34;  // the dialog record's help height

// Builds the form inside the dialog (already initialised as a Dialog), sizes the dialog to it and
// installs the editor's handler, which hands its events to editFormHandleEvent.
InputTable* editFormInit(Dialog* dialog, const InputRowRecord* rows, int32_t count, HandleEvent handler);
// OK runs `accept` (true when the values hold and were handed on); the rest is the dialog's.
int editFormHandleEvent(EventListener* self, const UiEvent* event, bool (*accept)(Dialog* dialog));
// The text of a text row.
std::u16string editFormText(InputTable* form, int32_t row);
// The number in a text row; false when the row holds no number in [min, max].
bool editFormNumber(InputTable* form, int32_t row, int32_t min, int32_t max, int32_t* out);
// The value of an option row (0 without one).
int32_t editFormOption(InputTable* form, int32_t row);
