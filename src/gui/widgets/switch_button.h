#pragma once
// A button that steps through its options with one key: each press of the activation key makes the
// next option current (round to the first) and tells the callback which option was current before.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/widget.h"

struct Image;
class SwitchButton;

using SwitchCallback = void (*)(SwitchButton* button, int32_t previousValue, void* user);

// An option as screens write them: five words of which word 2 is the caption string id and word 4
// the value.
struct SwitchOptionRecord {
  int32_t words[5];
};

struct SwitchButtonRecord {
  int32_t count = 0;
  int32_t key = 0;     // the activation key code
  int32_t iconId = 0;  // drawn at the right end
  const SwitchOptionRecord* options = nullptr;
  SwitchCallback callback = nullptr;
  void* user = nullptr;
};

class SwitchButton : public Widget {
 public:
  ORB_CLASS(SwitchButton, 71, Widget)
  // The argument must point to a SwitchButtonRecord; without one the construction fails.
  static int classInit(Object* self, void* argument);
  std::string shownText() const override;  // the current caption and the extra text

  struct Option {
    const char16_t* caption;
    int32_t value;
  };
  int32_t index = 0;
  int32_t key = 0;
  int32_t iconId = 0;
  Image* icon = nullptr;
  std::vector<Option> options;
  SwitchCallback callback = nullptr;
  void* user = nullptr;
  std::u16string extra;
};

SwitchButton* switchButtonNew(const SwitchButtonRecord& record);
int switchHandleEvent(EventListener* self, const UiEvent* event);
// Makes the option with that value current, without the callback; 0 when none has it.
int switchSelect(SwitchButton* button, int32_t value);
int32_t switchIndex(const SwitchButton* button);
void switchSetExtraText(SwitchButton* button, const char16_t* text);
