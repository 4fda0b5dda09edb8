#pragma once
// Parental control: the locks and the age-rating limit over the configuration, changed only after
// the PIN was given, and the PIN change. Every way out stores the rows (there is no cancel).
#include <cstdint>
#include <string>
#include <vector>

#include "app/menus/settings_form.h"
#include "gui/windows/app_window.h"

class Menu;
class WindowTitle;

// The five rows in order: recordings lock, channel lock, rating limit, lock of recording, timers and
// guide, multifeed lock.
const std::vector<SettingRow>& parentalRows();

// The PIN change rules: 0 when the change holds, else the text to show. The current PIN must be four
// digits equal to the configured one, the new PIN four digits (both otherwise the wrong-PIN text),
// its repetition four digits and equal (otherwise the mismatch text).
int32_t pinChangeCheck(const std::u16string& current, const std::u16string& next, const std::u16string& again,
                       uint32_t configured);

class ParentalControl : public ApplicationWindow {
 public:
  ORB_CLASS(ParentalControl, 108, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  WindowTitle* title = nullptr;
  InputTable* form = nullptr;
  Menu* menu = nullptr;
  int32_t pendingStep = 0;  // the change waiting for the PIN
};

class ChangePasswordDialog : public Dialog {
 public:
  ORB_CLASS(ChangePasswordDialog, 109, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  InputTable* form = nullptr;
};
