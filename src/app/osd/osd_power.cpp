// Power: the bookkeeping at construction, standby and wake, and the start-up procedure that ends by
// putting the start-up channel on air. Standby never blocks the event task: the receiver simply stays
// off (the power flag) until the power key wakes it, and timers keep firing meanwhile.
#include <cstdio>

#include "app/osd/osd_config.h"
#include "app/osd/osd_hooks.h"
#include "app/osd/osd_jobs.h"
#include "app/osd/osd_manager.h"
#include "app/osd/osd_power_on.h"
#include "app/osd/osd_screens.h"
#include "app/update/ota_job.h"
#include "app/update/ota_progress.h"
#include "broadcast/tv/tv_control.h"
#include "devices/decoder/video_still.h"
#include "devices/panel/front_panel.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "runtime/input/input.h"
#include "runtime/process.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"
#include "store/config/configuration.h"

namespace {

constexpr int kTimerWakeWindow = 120;  // seconds
constexpr int kDeliveryTerrestrial = 3600, kDeliveryCable = 3700, kDeliveryIp = 3800;
constexpr ClassId kPromptClass = 63;
constexpr int kWaitPollMs = 200;
bool g_startupFinished = false;

void print(const char* format, int a, int b = -1) {
  if (b < 0)
    std::printf(format, a);
  else
    std::printf(format, a, b);
  std::fflush(stdout);
}

bool variantHas(const int* variants, int count) {
  const int variant = productVariant();
  for (int i = 0; i < count; i++)
    if (variants[i] == variant) return true;
  return false;
}

// The product variant receives the channel's delivery system.
bool acceptable(const Channel& channel) {
  // Terrestrial, cable and IP transports hang from the pseudo-satellites of their systems.
  RecordRef<Transport> transport = transportOfChannel(&channel);
  const uint32_t system = transport ? transport->satelliteId : 0;
  static constexpr int kTerrestrial[] = {2, 6, 9, 11, 13, 15, 17}, kCable[] = {3, 7, 10, 11, 14, 16, 17},
                       kIp[] = {4, 8, 12, 13, 14, 15, 16, 17};
  if (system == kDeliveryTerrestrial) return variantHas(kTerrestrial, 7);
  if (system == kDeliveryCable) return variantHas(kCable, 7);
  if (system == kDeliveryIp) return variantHas(kIp, 8);
  return true;
}

bool waitingWindowShown() {
  GuiLockGuard lock;
  Desktop* desktop = desktopPeek();
  if (!desktop) return false;
  for (uint32_t serial : containerChildSerials(desktop)) {
    Object* child = live_find(serial);
    if (child && (object_isA(child, OTAProgressDialog::kClassId) || object_isA(child, kPromptClass)) &&
        widgetIsShown(static_cast<Widget*>(child)))
      return true;
  }
  return false;
}

// The task appOSDManagerOnStartWaitEnd: waits for the update progress and prompts to go, then lets
// the manager finish its start-up.
void waitEnd(void*) {
  while (waitingWindowShown()) process_sleep(kWaitPollMs);
  eventPost(nullptr, kAppStartupWaitOver, nullptr);
  process_exit();
}

// The start-up check of the software-update module: with the broadcast configured as the update
// method, the check that asks only when it finds an update. The other methods (sending, the USB store,
// the serial line) are the user's to start.
void startUpCheck() {
  RecordRef<Configuration> config = configGet();
  const uint32_t mode = config ? config->update.mode : uint32_t(kOtaBroadcast);
  if (mode != kOtaBroadcast && mode != kOtaBroadcastAsk) return;
  int32_t ask = kOtaBroadcastAsk;
  osdOpenScreen(OTAProgressDialog::kClassId, &ask);
}

}  // namespace

int osdReceiverOn() { return power_isOn(); }
bool osdStartupFinished() { return g_startupFinished; }

void osdPowerOnBookkeeping(OSDManager*) {
  RecordRef<Configuration> config = configGet();
  if (!config) return;
  PowerOnInput in;
  in.bootReason = fp_bootReason();
  const int64_t next = osd_secondsToNextTimer();
  in.timerWake = !osdReceiverOn() && next >= 0 && next < kTimerWakeWindow;
  in.powerMode = config->powerState;
  in.restartCount = config->restartCount;
  const PowerOnPlan plan = powerOnPlan(in);
  if (plan.save)
    osdEditConfiguration([&plan](Configuration& c) {
      c.powerState = plan.powerMode;
      c.restartCount = plan.restartCount;
      if (plan.restarted) c.setting104 = 1;  // the restarted byte
    });
  fp_setPowerMode(plan.panelMode);
  fp_showStandby(plan.displayOn ? 0 : 1);
  if (plan.resumeScheduler)
    if (auto resume = osd_recordingQueries().resumeScheduler) resume();
}

void osdSwitchOnLedsAndDecoders() {
  const auto& q = osd_recordingQueries();
  for (int tuner = 0; tuner < 2; tuner++)
    if (q.tunerRecords && q.tunerRecords(tuner)) {
      print("fp_led_enable(%d)\n", 4 + tuner);
      fp_setLed(4 + tuner, 1);
    }
}

void osdPanelShowTime(OSDManager* m) {
  if (osdReceiverOn()) return;
  if (m->clearPictureOnTick) {
    m->clearPictureOnTick = 0;
    video_clearStill();
  }
  RecordRef<Configuration> config = configGet();
  const int64_t local = config ? localNow(config.get()) : 0;
  const int hour = int((local / 3600) % 24), minute = int((local / 60) % 60);
  if (m->lastClockMinute == hour * 60 + minute) return;
  m->lastClockMinute = hour * 60 + minute;
  fp_showClock(hour, minute);
  print("fp_set_time_on_lcd(%d, %d)\n", hour, minute);
}

void osdStandby(OSDManager* m) {
  if (m->standbyInProgress) return;
  m->standbyInProgress = 1;
  m->startupWaiting = 0;
  fp_showText("BYE");
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  osdSuspendNotice(m);
  osdStopNoSignalWatch(m);
  const bool records = osd_recordingRuns();
  if (!records) {
    // The tuners stop on the jobs' task (stopping the table watch waits for the tuner): a change under
    // way ends first (at most 5 s), without holding the toolkit lock it may need; the changes asked
    // for but not begun are dropped (a burst of zaps or the video watch's restarts would keep it waiting).
    osdJobRun([] {
      tvDropQueuedChanges();
      guiLockSuspend();
      for (int i = 0; i < 25 && tvChanging(); i++) process_sleep(200);
      guiLockResume();
      tvStop();
      for (int tuner = 0; tuner < 2; tuner++) print("fp_led_disable(%d)\n", 4 + tuner);
    });
  }
  const int64_t next = osd_secondsToNextTimer();
  uint32_t mode = 1;
  if (next > 0) {
    const int64_t wake = (configGet() ? localNow(configGet().get()) : 0) + next;
    RecordRef<Channel> channel = tvCurrentChannel();
    fp_setWakeup(int((wake / 3600) % 24), int((wake / 60) % 60), 0, 0, 0, channel ? channel->number : 0);
    mode = 3;
  }
  osdEditConfiguration([mode](Configuration& c) {
    c.restartCount = 0;
    c.powerState = mode;
  });
  fp_setPowerMode(static_cast<int32_t>(mode));
  m->lastClockMinute = -1;
  osdPanelShowTime(m);
  ticksStartEvery(m->clockListener, kClockMs);
  video_clearStill();
  m->clearPictureOnTick = 1;
  m->standbyInProgress = 0;
}

void osdWake(OSDManager* m) {
  ticksStop(m->clockListener);
  osdSwitchOnLedsAndDecoders();
  fp_setPowerMode(0);
  osdEditConfiguration([](Configuration& c) { c.powerState = 0; });
  // Standby stopped TV control: it takes requests again before the start-up channel is tuned. While
  // standby's stop of the tuners is still under way, the start-up follows it (unless the receiver
  // went back into standby meanwhile).
  const auto startUp = [](OSDManager* on) {
    tvResume(false);
    osdSetState(on, OSD_STATE_TV);
    osdStartUp(on);
  };
  if (!osdJobPending()) return startUp(m);
  osdJobRun([startUp] {
    GuiLockGuard lock;
    if (OSDManager* on = osdManagerPeek(); on && osdReceiverOn()) startUp(on);
  });
}

void osdStartUp(OSDManager* m) {
  const int64_t next = osd_secondsToNextTimer();
  const bool offForTimer = !osdReceiverOn() && ((next >= 0 && next >= kTimerWakeWindow) || osd_timerWake());
  if (!offForTimer && !osd_recordingRuns()) {
    startUpCheck();
    // The check's progress and its question (or any other question) are answered before the channel
    // comes on air; a task that cannot start lets the start-up end at once.
    if (waitingWindowShown() && process_create(waitEnd, nullptr, 0, 4096, "appOSDManagerOnStartWaitEnd") >= 0) {
      m->startupWaiting = 1;
      g_startupFinished = false;  // until the wait is over
      return;
    }
  }
  osdStartUpEnd(m);
}

void osdStartUpWaitOver(OSDManager* m) {
  if (!m->startupWaiting) return;
  m->startupWaiting = 0;
  osdStartUpEnd(m);
}

void osdStartUpEnd(OSDManager* m) {
  RecordRef<Configuration> config = configGet();
  if (config && config->firstInstallation && class_constructor(kInstallationWizardClass)) {
    EventPayload p;
    eventPost(nullptr, kAppStartInstallation, &p);
  } else {
    const int mode = tvMode(), size = tvListSize(mode);
    int start = tvPosition(mode);
    if (start < 0) start = 0;
    bool tuned = false;
    for (int i = 0; i < size && !tuned; i++) {
      RecordRef<Channel> channel = tvListAt(mode, (start + i) % size);
      if (channel && acceptable(*channel.get())) tuned = osdTune(m, channel.get()) != 0;
    }
    if (!tuned) {
      tvStop();
      osdShowNotice(m, kNoticeNoChannel, 0, nullptr, 0, nullptr, 0);
    }
  }
  ticksStartEvery(m->clockListener, kClockMs);
  g_startupFinished = true;
}
