#pragma once
// The tools menu (calculator, calendar) and the conditional-access menu of the main menu.
#include <string>

#include "app/menus/menu_window.h"
#include "gui/windows/app_window.h"

class WindowTitle;

class Tools : public ApplicationWindow {
 public:
  ORB_CLASS(Tools, 164, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;
  WindowTitle* title = nullptr;
  Menu* menu = nullptr;
};

// Without a common-interface module in this build the menu says so; EXIT and BACK leave it.
class MainMenuCAS : public ApplicationWindow {
 public:
  ORB_CLASS(MainMenuCAS, 266, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;
  WindowTitle* title = nullptr;
  Menu* menu = nullptr;
};
