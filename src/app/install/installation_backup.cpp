/*
 * Builds the backup menu window and runs its two items. classInit gives the window a title and a
 * two-entry menu centred below it. It also hooks key handling so that BACK and the exit keys close
 * the window through the manager, while other events go on to the container. The menu's OK passes
 * the cursor to installationBackupRun: saving reports its result in a notice, and loading shows
 * the load dialog or a notice that there is nothing to load.
 */
#include "app/install/installation_backup.h"

#include "app/install/backup_archive.h"
#include "app/install/load_configuration_dialog.h"
#include "app/install/manager_window.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/menu.h"
#include "gui/windows/window_title.h"

namespace {

constexpr int32_t kMenuWidth = 480;
const MenuEntry kEntries[] = {{kBackupSave, 0, STR_INST_SAVE_BACKUP, nullptr, 0},
                              {kBackupLoad, 0, STR_INST_LOAD_BACKUP, nullptr, 0}};

// The cursor index is taken as the item, so the entries must stay in BackupItem order: save at 0,
// load at 1.
void activated(Menu* menu, int32_t, void*) { installationBackupRun(menuCursor(menu)); }

int handleKeys(EventListener* self, const UiEvent* event) {
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && (event->p[0] == kKeyBack || isExitKey(event->p[0]))) {
    managerClose(static_cast<InstallationBackup*>(self));
    return 1;
  }
  return containerHandleEvent(self, event);
}

}  // namespace

int InstallationBackup::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* w = static_cast<InstallationBackup*>(self);
  w->handleEvent = handleKeys;
  MenuRecord r;
  r.count = 2;
  r.width = kMenuWidth;
  r.entries = kEntries;
  r.activated = activated;
  if (!(w->title = titleNew(STR_INSTALLATION_BACKUP)) || !(w->menu = menuNew(&r))) return 0;
  const Rect content = appContentRect(w);
  widgetResize(w->title, content.width, -1);
  containerAddChild(w, w->title, content.x, content.y);
  // The menu is centred in the space left under the title: with room 300 and a menu 100 high, it
  // sits 100 below the title.
  const int32_t room = content.height - titleHeight(w->title);
  const int32_t height = widgetRect(w->menu).height;
  containerAddChild(w, w->menu, (widgetRect(w).width - kMenuWidth) / 2,
                    content.y + titleHeight(w->title) + (room - height) / 2);
  containerSetFocusChild(w, w->menu);
  return 1;
}

void InstallationBackup::classDestroy(Object* self) {
  auto* w = static_cast<InstallationBackup*>(self);
  widgetDestroy(w->menu);
  widgetDestroy(w->title);
  w->menu = nullptr;
  w->title = nullptr;
}

bool installationBackupOpen() {
  InstallationBackup* w = object_create<InstallationBackup>();
  return w && desktopShowAndFocus(desktopGet(), w);
}

void installationBackupRun(int32_t item) {
  if (item == kBackupSave) {
    managerNotice(backupSave() ? STR_INST_BACKUP_SAVED : STR_INST_BACKUP_NOT_SAVED);
  } else if (LoadConfigurationDialog* d = loadConfigurationNew()) {
    desktopShowAndFocus(desktopGet(), d);
  } else {
    managerNotice(STR_INST_NOTHING_TO_LOAD);
  }
}
