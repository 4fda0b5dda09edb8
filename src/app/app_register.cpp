#include "app/app_register.h"

#include "app/channelbar/channelbar_register.h"

void app_register() {
  // Each family of screens registers itself here.
  channelBar_register();
}
