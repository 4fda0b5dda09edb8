/*
 * Registers each family of screens, the recording, timer and PVR hooks, the channel bar and the
 * viewing states with the layers below, then gives the shell the builder of the on-screen root.
 * Each call here only registers; nothing shows until the shell starts and calls that builder.
 */
#include "app/app_register.h"

#include "app/channelbar/channelbar_register.h"
#include "app/chman/chman_register.h"
#include "app/ci/ci_register.h"
#include "app/guide/guide_register.h"
#include "app/install/install_register.h"
#include "app/managers/managers_register.h"
#include "app/menus/menus_register.h"
#include "app/osd/osd_manager.h"
#include "app/pvr_hooks.h"
#include "app/system/shell.h"
#include "app/timers_register.h"
#include "app/update/update_register.h"
#include "app/viewing/view_states_register.h"
#include "pvr/recordings/recordings_register.h"

void app_register() {
  // Each family of screens registers itself here.
  recordings_register();
  timers_register();
  pvrHooks_register();
  channelBar_register();
  chman_register();
  viewStates_register();
  guide_register();
  install_register();
  managers_register();
  menus_register();
  update_register();
  ci_register();
  shell_setRootBuilder(osdBuildAndShowRoot);
}
