#include "app_screens.h"

#include "app/osd/osd_screens.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"

bool appScreens_open(const std::string& name) {
  eventManagerGet();
  GuiLockGuard lock;
  ClassId id = osdScreenClass(name.c_str());
  return id != kNoClass && osdOpenScreen(id) != nullptr;
}
