#include "app/app_register.h"

#include "app/channelbar/channelbar_register.h"
#include "app/osd/osd_manager.h"
#include "app/system/shell.h"

void app_register() {
  // Each family of screens registers itself here.
  channelBar_register();
  shell_setRootBuilder(osdBuildAndShowRoot);
}
