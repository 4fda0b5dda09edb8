/*
 * Registers every guide class type on each call. It installs the clock-change callback only once,
 * however often registration runs.
 */
#include "app/guide/guide_register.h"

#include <mutex>

#include "app/guide/eit_epg_provider.h"
#include "app/guide/epg_grid.h"
#include "app/guide/epg_grid_look.h"
#include "app/guide/epg_window.h"
#include "app/guide/event_info_dialog.h"
#include "pvr/timers/time_events.h"

void guide_register() {
  class_registerType<EPG>();
  class_registerType<EPGProvider>();
  class_registerType<EPGGrid>();
  class_registerType<EPGGridLook>();
  class_registerType<DVBEventInfoDialog>();
  class_registerType<EITEPGProvider>();
  // Without call_once, a second registration would add gridClockChanged again.
  static std::once_flag once;
  std::call_once(once, [] { timeEventsAddCallback(gridClockChanged); });
}
