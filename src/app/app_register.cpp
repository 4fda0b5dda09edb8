#include "app/app_register.h"

#include "app/timers_register.h"

void app_register() {
  // Each family of screens registers itself here.
  timers_register();
}
