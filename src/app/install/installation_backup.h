#pragma once
// The installation backup: a menu of two items. "Save a backup" writes the user database into the
// backup archive and tells how that went; "Load a backup" opens LoadConfigurationDialog (or tells
// that there is nothing to load). BACK, EXIT and MENU close it.
#include "gui/windows/app_window.h"

class Menu;
class WindowTitle;

class InstallationBackup : public ApplicationWindow {
 public:
  ORB_CLASS(InstallationBackup, 121, ApplicationWindow)
  // Builds the window hidden on the Desktop.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  WindowTitle* title = nullptr;
  Menu* menu = nullptr;
};

enum BackupItem : int32_t { kBackupSave = 0, kBackupLoad = 1 };

// Opens the backup menu, shown and focused; false when it cannot be made.
bool installationBackupOpen();
// Runs an item as OK on it does.
void installationBackupRun(int32_t item);
