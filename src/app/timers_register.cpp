#include "app/timers_register.h"

#include "app/system/services.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_store.h"
#include "store/channels/channel_db.h"

namespace {

// Timers that fell due while the receiver was off are purged or moved on, then the task starts.
void startScheduler() {
  schedulerOpen();
  timerOpen();
  timerPurge(timersNow());
  schedulerWake();
}

}  // namespace

void timers_register() {
  timerRegisterKind();
  ChannelDbHooks hooks = channelDbHooks();
  hooks.removeTimersOfChannel = timerRemoveOfChannel;
  channelDbSetHooks(hooks);
  services_add("timers", startScheduler, schedulerClose);
}
