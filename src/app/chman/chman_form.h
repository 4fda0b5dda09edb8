#pragma once
// The form inside the channel manager's dialogs: built into the dialog, the dialog sized to it, and
// the values of its text rows. Event task only.
#include <cstdint>
#include <string>

#include "gui/tables/input_table.h"
#include "gui/windows/dialog.h"

// Builds the form (width, value column) in the dialog and gives it the focus; OK no longer closes.
InputTable* chmanFormInit(Dialog* d, const InputRowRecord* rows, int32_t count, int32_t width, int32_t valueX);
std::u16string chmanFormText(InputTable* form, int32_t row);
// The decimal number in a text row; false for an empty row, a non-digit or a value above `max`.
bool chmanFormNumber(InputTable* form, int32_t row, int32_t max, int32_t* out);
std::u16string chmanDecimal(int32_t value);
// A notice with an OK button over the current screen.
void chmanNotice(int32_t textId);

class MessagePrompt;
// "Please wait" over the screen while a longer edit runs (a move, a renumbering sort, a filter, a
// group deletion): shown when made, gone when it goes out of scope.
class ChManWait {
 public:
  ChManWait();
  ~ChManWait();
  ChManWait(const ChManWait&) = delete;
  ChManWait& operator=(const ChManWait&) = delete;

 private:
  MessagePrompt* prompt_ = nullptr;
};
