/*
 * Registers the manager, its table and its four dialogs as classes, so that each of them can be
 * created by class.
 */
#include "app/chman/chman_register.h"

#include "app/chman/chman_dialogs.h"
#include "app/chman/chman_manager.h"
#include "app/chman/chman_table.h"

void chman_register() {
  class_registerType<ChManager>();
  class_registerType<ChManTable>();
  class_registerType<EditChannelDialog>();
  class_registerType<FavNameDialog>();
  class_registerType<DeleteGroupDialog>();
  class_registerType<PIDInputDialog>();
}
