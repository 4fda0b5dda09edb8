#include "app/app_register.h"

#include "app/install/install_register.h"

void app_register() {
  // Each family of screens registers itself here.
  install_register();
}
