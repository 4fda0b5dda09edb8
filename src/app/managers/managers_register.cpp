#include "app/managers/managers_register.h"

#include "app/managers/channel_list_dialog.h"
#include "app/managers/edit_timer_dialog.h"
#include "app/managers/timer_man_provider.h"
#include "app/managers/timer_manager.h"

void managers_register() {
  class_registerType<TimerManager>();
  class_registerType<TimerManTable>();
  class_registerType<TimerManTableProvider>();
  class_registerType<EditTimerDialog>();
  class_registerType<ChannelListDialog>();
}
