/*
 * Registers each class of the timer, recording, disk and copy managers with class_registerType,
 * one call per class, including the list player, the file copy dialog and every table provider.
 */
#include "app/managers/managers_register.h"

#include "app/managers/channel_list_dialog.h"
#include "app/managers/copy_manager.h"
#include "app/managers/edit_timer_dialog.h"
#include "app/managers/file_copy_dialog.h"
#include "app/managers/hdd_manager.h"
#include "app/managers/list_player.h"
#include "app/managers/pvr_man_provider.h"
#include "app/managers/pvr_manager.h"
#include "app/managers/timer_man_provider.h"
#include "app/managers/timer_manager.h"

void managers_register() {
  class_registerType<TimerManager>();
  class_registerType<TimerManTable>();
  class_registerType<TimerManTableProvider>();
  class_registerType<EditTimerDialog>();
  class_registerType<ChannelListDialog>();
  class_registerType<PVRManagerExt>();
  class_registerType<PVRManTableExt>();
  // FolderManTableProvider lists subfolders only; PVRManTableExtProvider also lists recordings and
  // adopted media.
  class_registerType<FolderManTableProvider>();
  class_registerType<PVRManTableExtProvider>();
  class_registerType<HDDManager>();
  class_registerType<HDDManTable>();
  class_registerType<HDDManTableProvider>();
  class_registerType<CopyManager>();
  class_registerType<CopyManTableExt>();
  class_registerType<FileCopyDialog>();
  class_registerType<ListPlayer>();
}
