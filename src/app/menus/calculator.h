#pragma once
// The calculator of the tools menu: digits enter a number, the colour keys are the four operations
// (red +, green -, yellow x, blue /), OK gives the result, BACK takes the last digit back. Dividing
// by zero or leaving the range shows an error until the next digit.
#include <cstdint>
#include <string>

#include "gui/windows/dialog.h"

class Label;

struct CalculatorState {
  double result = 0;
  double entry = 0;
  int32_t op = 0;         // 0 none, or '+', '-', '*', '/'
  bool entering = false;  // digits go into the entry
  bool error = false;
  std::u16string shown = u"0";
};

void calculatorKey(CalculatorState& state, intptr_t key);

class CalculatorDialog : public Dialog {
 public:
  ORB_CLASS(CalculatorDialog, 166, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;

  CalculatorState state;
  Label* display = nullptr;
  Label* keysLine = nullptr;
};
