#include "app/update/update_register.h"

#include "app/update/ota_dialog.h"
#include "app/update/ota_progress.h"

void update_register() {
  class_registerType<OTADialog>();
  class_registerType<OTAProgressDialog>();
}
