#include "app/update/update_register.h"

#include "app/system/services.h"
#include "app/update/ota_dialog.h"
#include "app/update/ota_job.h"
#include "app/update/ota_progress.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "pvr/timers/timer_hooks.h"

namespace {

// The software-update timer's check: the progress dialog in the configured mode (from the scheduler
// task, under the toolkit lock).
void startConfiguredCheck() {
  GuiLockGuard lock;
  if (auto* progress = object_create<OTAProgressDialog>(nullptr)) desktopShowAndFocus(desktopGet(), progress);
}

}  // namespace

void update_register() {
  class_registerType<OTADialog>();
  class_registerType<OTAProgressDialog>();
  TimerUi ui = timersUi();
  ui.softwareCheck = startConfiguredCheck;
  timersSetUi(ui);
  // A check task its dialog left runs on until its tuning ends: shutdown waits for it.
  services_add("update", otaAllowLeaving, otaStopLeaving);
}
