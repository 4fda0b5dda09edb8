#include "app_screens.h"

#include "app/install/antenna_configuration.h"
#include "app/install/installation.h"
#include "app/install/installation_backup.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"

const char* appScreens_names() { return "Installation, AntennaConfiguration, InstallationBackup"; }

bool appScreens_knows(const std::string& name) {
  return name == "Installation" || name == "AntennaConfiguration" || name == "InstallationBackup";
}

bool appScreens_open(const std::string& name) {
  eventManagerGet();
  GuiLockGuard lock;
  Widget* screen = nullptr;
  if (name == "Installation") screen = object_create<Installation>();
  if (name == "AntennaConfiguration") screen = object_create<AntennaConfiguration>();
  if (name == "InstallationBackup") screen = object_create<InstallationBackup>();
  return screen && desktopShowAndFocus(desktopGet(), screen);
}
