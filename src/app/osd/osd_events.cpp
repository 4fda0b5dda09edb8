// The manager's event table: the application event kinds it takes before the current viewing state.
#include <cstring>

#include "app/osd/osd_config.h"
#include "app/osd/osd_hooks.h"
#include "app/osd/osd_jobs.h"
#include "app/osd/osd_manager.h"
#include "app/osd/osd_parts.h"
#include "app/osd/osd_screens.h"
#include "app/osd/osd_state.h"
#include "app/update/ota_job.h"
#include "app/update/ota_progress.h"
#include "broadcast/tv/tv_control.h"
#include "devices/flash/flash_store.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "gui/windows/pin_dialog.h"
#include "runtime/input/input.h"
#include "runtime/pool.h"
#include "store/config/config.h"
#include "store/config/configuration.h"

namespace {

constexpr int64_t kSoftwareCheckTimerMargin = 300;  // seconds

// The record of a deferred call (kind 50), in pool POOL_FTA_APPLICATION.
struct DeferredCall {
  void (*function)(void*);
  void* argument;
};

// Posts a call to run later on the event task (kind 50); the record is freed when it has run.
void postDeferredCall(void (*function)(void*), void* argument) {
  auto* call = static_cast<DeferredCall*>(pool_alloc(POOL_FTA_APPLICATION, sizeof(DeferredCall)));
  if (!call) return;
  *call = {function, argument};
  EventPayload p;
  p.word[0] = reinterpret_cast<intptr_t>(call);
  eventPost(nullptr, kAppDeferredCall, &p);
}

void startInstallation(OSDManager* m, intptr_t argument) {
  if (m->stateId == OSD_STATE_INSTALLATION) return;
  // Without the wizard in this build nothing would take the screen: TV stays on.
  if (!class_constructor(kInstallationWizardClass)) return;
  osdSetState(m, OSD_STATE_INSTALLATION);
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  tvStop();
  osdOpenScreen(kInstallationWizardClass, &argument);  // the wizard's init reads the argument word
}

void installationDone(OSDManager* m) {
  if (osdReceiverOn()) osdEditConfiguration([](Configuration& c) { c.firstInstallation = 0; });
  osdSetState(m, OSD_STATE_TV);
  tvResume(false);
  if (RecordRef<Channel> channel = tvCurrentChannel()) {
    osdTune(m, channel.get());
    osdShowChannelBar(m, 0, 1);
  }
}

void languageChanged(intptr_t language) {
  const uint16_t index = static_cast<uint16_t>(language & 0xFFFF);
  RecordRef<Configuration> config = configGet();
  if (config && config->menuLanguage != index)
    osdEditConfiguration([index](Configuration& c) { c.menuLanguage = index; });
  resSelectLanguage(menuLanguageCodeOf(index));
}

// The message while the flash store is written out; the write waits for its end.
void storeFlush(intptr_t wait) {
  PromptRecord r;
  r.text = resString(STR_PLEASE_WAIT);
  MessagePrompt* prompt = promptCreate(&r, 2);
  if (prompt) widgetShow(prompt);
  flash_flush(static_cast<int32_t>(wait ? wait : 1));
  if (prompt) widgetDestroy(prompt);
}

// The check of the USB store for an update package, unless a timer is due soon: the progress dialog
// would hold the screen when it fires.
void softwareCheck() {
  const int64_t next = osd_secondsToNextTimer();
  if (next >= 0 && next < kSoftwareCheckTimerMargin) return;
  int32_t mode = kOtaUsbDownload;
  osdOpenScreen(OTAProgressDialog::kClassId, &mode);
}

// The header of a module's software download goes to the progress dialog; the record is freed here.
void moduleHeader(uint8_t* header) {
  if (!header) return;
  OtaRequest request;
  request.mode = kOtaModuleHeader;
  std::memcpy(request.header, header, kModuleHeaderSize);
  pool_free(POOL_FTA_APPLICATION_UPDATE, header, kModuleHeaderSize);
  osdOpenScreen(OTAProgressDialog::kClassId, &request);
}

bool isManagerTopWindow(OSDManager* m) { return desktopTopWindow(desktopGet()) == m; }

int handleKey(OSDManager* m, const UiEvent* event) {
  // Behind a job a key started (a recording starting or stopping), in the order pressed.
  if (osdJobKey(event)) return 1;
  if (osdParentalKey(m, event)) return 1;
  // The red key belongs to the linked services while the channel on air offers any.
  if (event->p[0] == kKeyColour1 && event->p[1] == kKeyPressed && osdLinkedServiceKey(m)) return 1;
  if (m->current) return m->current->handleKey(m, event);
  return 0;
}

}  // namespace

void osdPostUpdateHeader(const uint8_t* header) {
  if (!header) return;
  auto* copy = static_cast<uint8_t*>(pool_alloc(POOL_FTA_APPLICATION_UPDATE, kModuleHeaderSize));
  if (!copy) return;
  std::memcpy(copy, header, kModuleHeaderSize);
  EventPayload p;
  p.word[0] = reinterpret_cast<intptr_t>(copy);
  eventPost(nullptr, kAppUpdateHeader, &p);
}

int osdHandleEvent(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<OSDManager*>(self);
  if (!m->current && event->kind != kAppNotice) return containerHandleEvent(self, event);
  switch (event->kind) {
    case kEventKey:
      if (int taken = handleKey(m, event)) return taken;
      return containerHandleEvent(self, event);
    case kEventFocus:
      if (event->p[0] == kFocusGained) osdShowPendingNotices(m);
      return containerHandleEvent(self, event);
    case kEventShown:
      // Opened once the manager's own showing (which ends by focusing the manager) is over.
      if (osdReceiverOn())
        postDeferredCall([](void*) { osdOpenScreen(kInstallationClass); }, nullptr);
      else
        osdStartUpEnd(m);
      return containerHandleEvent(self, event);
    case kEventClosePopUps:
      return 0;
    case kEventStandbyEntered:
      osdStandby(m);
      return 1;
    case kEventStandbyLeft:
      osdWake(m);
      return 1;
    case kAppStartInstallation:
      startInstallation(m, event->p[0]);
      return 1;
    case kAppInstallationDone:
      installationDone(m);
      return 1;
    case kAppNotice:
      osdHandleNoticeEvent(m, event);
      return 1;
    case kAppPinRequest:
      if (const auto* request = reinterpret_cast<const PinRequest*>(event->p[0])) pinDialogOpen(request);
      return 1;
    case kAppPinDialogGone:
      return 1;
    case kAppClosePinDialog:
      pinDialogClose();
      return 1;
    case kAppPlaybackEnded:
      if (auto f = osd_recordingQueries().playbackEnded) f();
      return 1;
    case kAppRecordingError:
      if (auto f = osd_recordingQueries().recordingError) f(event->p[0]);
      return 1;
    case kAppTimerPrompt:
      if (auto f = osd_recordingQueries().timerPrompt; f && osdReceiverOn()) f(event->p[0]);
      return 1;
    case kAppRecordingTimeOver:
      if (auto f = osd_recordingQueries().recordingTimeOver) f(event->p[0]);
      return 1;
    case kAppReshowChannelBar:
      if (isManagerTopWindow(m)) osdShowChannelBar(m, 0, 1);
      return 1;
    case kAppRefreshChannelBar: {
      const OsdChannelBarOps& bar = osd_channelBarOps();
      const bool shown = m->channelBar && bar.isShown && bar.isShown(m->channelBar);
      osdShowChannelBar(m, shown ? 1 : 0, shown ? 0 : 1);
      return 1;
    }
    case kAppRepostNotice: {
      const intptr_t code = event->p[0];
      if (code >= 0 && code < kNoticeCount) m->notices.rows[code].flags |= kNoticePending;
      osdShowPendingNotices(m);
      return 1;
    }
    case kAppLanguageChanged:
      languageChanged(event->p[0]);
      return 1;
    case kAppStoreFlush:
      storeFlush(event->p[0]);
      return 1;
    case kAppDestroyWindow:
      if (auto* w = reinterpret_cast<Widget*>(event->p[0]); w && desktopIsChild(desktopGet(), w)) widgetDestroy(w);
      return 1;
    case kAppStartupWaitOver:
      osdStartUpWaitOver(m);
      return 1;
    case kAppDeferredCall:
      if (auto* call = reinterpret_cast<DeferredCall*>(event->p[0])) {
        if (call->function) call->function(call->argument);
        pool_free(POOL_FTA_APPLICATION, call, sizeof(DeferredCall));
      }
      return 1;
    case kAppParentalHold:
      osdHandleParentalHold(m, static_cast<uint32_t>(event->p[0]), event->p[1] != 0);
      return 1;
    case kAppTunerStatus:
      osdHandleTunerStatus(m, static_cast<int>(event->p[0]), static_cast<int>(event->p[1]));
      return 1;
    case kAppSoftwareCheck:
      softwareCheck();
      return 1;
    case kAppUpdateHeader:
      moduleHeader(reinterpret_cast<uint8_t*>(event->p[0]));
      return 1;
    case kAppTvRequest:
    case kAppTvRequest32:
    case kAppTvRequest34:
    case kAppTvRequest47:
    case kAppChannelSearch:
      // Their receivers (TV control's request queue, the channel search) take no requests from the
      // manager in this build.
      return 1;
    case kAppSubtitleRequest:
      osdRestartSubtitles(m);
      return 1;
    default:
      return containerHandleEvent(self, event);
  }
}
