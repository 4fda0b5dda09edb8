/*
 * Opens application screens for a script under the toolkit lock, either a screen by its registered
 * class name or a channel search by a delivery kind name mapped to its kind code.
 */
#include "app_screens.h"

#include "app/install/channel_search.h"
#include "app/install/installation.h"
#include "app/osd/osd_screens.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"

bool appScreens_open(const std::string& name) {
  eventManagerGet();
  GuiLockGuard lock;
  ClassId id = osdScreenClass(name.c_str());
  return id != kNoClass && osdOpenScreen(id) != nullptr;
}

bool appScreens_openSearch(const std::string& kind) {
  const int32_t code = kind == "satellite"     ? kKindSatellite
                       : kind == "cable"       ? kKindCable
                       : kind == "terrestrial" ? kKindTerrestrial
                       : kind == "ip"          ? kKindIp
                                               : 0;
  // An unknown kind name maps to 0 and returns false before the event manager is touched or the
  // lock is taken.
  if (!code) return false;
  eventManagerGet();
  GuiLockGuard lock;
  return channelSearchOpen(code);
}
