#include "app/app_register.h"

#include "pvr/recordings/recordings_register.h"

void app_register() {
  // Each family of screens registers itself here.
  recordings_register();
}
