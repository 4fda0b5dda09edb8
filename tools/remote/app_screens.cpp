#include "app_screens.h"

#include "app/install/installation.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"

const char* appScreens_names() { return "Installation"; }

bool appScreens_knows(const std::string& name) { return name == "Installation"; }

bool appScreens_open(const std::string& name) {
  eventManagerGet();
  GuiLockGuard lock;
  Widget* screen = nullptr;
  if (name == "Installation") screen = object_create<Installation>();
  return screen && desktopShowAndFocus(desktopGet(), screen);
}
