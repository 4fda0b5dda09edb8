#pragma once
// The on-screen manager: the application root. One full-screen container, built once by
// appGetOSDManager, that owns the viewing state, receives every key no window took, shows the status
// notices, watches the tuners for lost signal and carries the receiver into and out of standby.
//
// Locking rule. Everything below runs on the event task under the toolkit lock, except:
// appGetOSDManager (any task: the build is serialised by a mutex of its own and a caller that finds
// it in progress waits with the toolkit lock let go), osd_tunerStatus (any task: it only posts), and
// the start-up wait task (reads the Desktop under the toolkit lock and posts). No hook or callback is
// called with the build mutex held.
#include <cstdint>
#include <mutex>
#include <string>

#include "app/osd/osd_notice_table.h"
#include "gui/core/app_events.h"
#include "gui/core/widget_container.h"

class Channel;
class EventListener;
class MessagePrompt;
class OSDState;
class OSDStateIndicator;

constexpr int kOsdTunerSlots = 8;
constexpr int32_t kNoSignalDebounceMs = 1000;
constexpr int32_t kBlinkMs = 500;
constexpr int32_t kClockMs = 1000;
constexpr ClassId kInstallationClass = 120;
constexpr ClassId kInstallationWizardClass = 85;  // built with a pointer to the start argument (intptr_t)

class OSDManager : public WidgetContainer {
 public:
  ORB_CLASS(OSDManager, 172, WidgetContainer)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  // The picture shows through wherever no window is: the manager's area is the colour key.
  int paint(GraphicsContext* gc) override;

  Widget* channelBar = nullptr;
  OSDStateIndicator* indicator = nullptr;
  uint32_t noticePrompt = kNoSerial;  // the prompt that shows the notices (by serial)
  EventListener* blinkListener = nullptr;
  int32_t hidingNotice = 0;  // 1 while the manager itself hides the notice prompt
  EventListener* clockListener = nullptr;
  std::mutex tunerLock;  // held while the no-signal check runs
  EventListener* noSignalListener = nullptr;
  int32_t stateId = OSD_STATE_TV;
  OSDState* current = nullptr;
  OSDState* states[11] = {};  // by state id: TV, DVR and teletext (the others use the TV state)
  int32_t standbyInProgress = 0;
  int32_t timeshiftWait = 0;
  int32_t nesting = 0;
  void (*afterRecording)() = nullptr;
  int32_t autoReturn = 1;
  // 1 while the start-up waits for the update progress and the questions on screen (kind 49 ends
  // it); standby clears it, so a wait that ends in standby does not put the channel on air.
  int32_t startupWaiting = 0;

  NoticeTable notices;
  std::u16string noticeText;  // the text the prompt shows
  int32_t lastClockMinute = -1;
  // The picture is cleared again on the first clock tick of standby: a decoder that was stopping may
  // have finished one more frame after the first clear.
  int32_t clearPictureOnTick = 0;
};

// The application root: builds it on the first call (from any task) and returns it.
OSDManager* appGetOSDManager();
// The manager when it is built, else null; never builds.
OSDManager* osdManagerPeek();
// Destroys the manager and forgets the application root (shutdown and tests).
void osdManagerDestroy();
// The application's root builder for the shell: builds the manager and shows it.
void osdBuildAndShowRoot();

// State.
void osdSetState(OSDManager* m, int32_t stateId);
void osdLeaveToViewing(OSDManager* m);
int osdTune(OSDManager* m, const Channel* channel);
void osdEnterApplication(OSDManager* m);
void osdLeaveApplication(OSDManager* m, int retune);

// Notices.
void osdShowNotice(OSDManager* m, int32_t code, int32_t timeout, const char16_t* text, intptr_t argument,
                   NoticeCallback callback, intptr_t callbackArgument);
void osdSuspendNotice(OSDManager* m);
void osdHideNotice(OSDManager* m);
void osdShowPendingNotices(OSDManager* m);
// The prompt that shows the notices, when it exists.
MessagePrompt* osdNoticePrompt(OSDManager* m);
// Posts a notice to the manager from any task (event kind 15).
void osdPostNotice(int32_t code, intptr_t argument);

// The header of a module's software download (64 bytes), from any task: copied into pool
// POOL_FTA_APPLICATION_UPDATE and posted to the manager (event kind 30, p1 the copy), which hands it
// to the software-update progress dialog and frees the copy.
void osdPostUpdateHeader(const uint8_t* header);

// Others.
void osdIndicate(OSDManager* m, int32_t code);
void osdRefuseKey(OSDManager* m);
void osdShowChannelBar(OSDManager* m, int refresh, int detail);
void osdSetAfterRecordingCallback(OSDManager* m, void (*callback)());
void osdSetAutoReturn(OSDManager* m, int32_t flag);
// A recording the manager started has stopped: the after-recording callback, once.
void osdRecordingStopped(OSDManager* m);

// The parental check's hold of TV control: the hook (any task) only posts event kind 54; the manager
// then asks the PIN for the held channel, or closes that question when the hold ended.
void osdRegisterParentalHook(bool on);
void osdHandleParentalHold(OSDManager* m, uint32_t channelId, bool held);
// OK while watching a held channel asks the PIN again (its question was left); 1 when it did.
int osdParentalKey(OSDManager* m, const UiEvent* event);

// The tuner-status callback (any task): only posts event kind 53 to the manager.
void osd_tunerStatus(int tuner, int status);

// The application root's tuner flags and no-signal watch (for the state dump and tests).
struct OsdSignalWatch {
  bool shortCircuit[kOsdTunerSlots] = {};
  bool noSignalEligible[kOsdTunerSlots] = {};
  int32_t pending = -1;  // 1 armed
  int32_t tuner = -1;
};
const OsdSignalWatch& osdSignalWatch();
bool osdStartupFinished();

// Internal to the manager's files.
int osdHandleEvent(EventListener* self, const UiEvent* event);
void osdHandleNoticeEvent(OSDManager* m, const UiEvent* event);
void osdHandleTunerStatus(OSDManager* m, int tuner, int status);
void osdResetSignalWatch();
void osdStopNoSignalWatch(OSDManager* m);
void osdPowerOnBookkeeping(OSDManager* m);
void osdStandby(OSDManager* m);
void osdWake(OSDManager* m);
void osdStartUp(OSDManager* m);
void osdStartUpEnd(OSDManager* m);
// Kind 49: the start-up end, when the start-up still waits for it.
void osdStartUpWaitOver(OSDManager* m);
void osdPanelShowTime(OSDManager* m);
void osdSwitchOnLedsAndDecoders();
int osdReceiverOn();
bool osdCreateNoticeListeners(OSDManager* m);
