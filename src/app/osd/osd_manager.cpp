/*
 * Holds the single on-screen manager in g_manager. It is built lazily by appGetOSDManager, which
 * serialises the build with its own mutex and wakes any task that was waiting for it. The build
 * creates the object and wires the tuner-status callbacks, the TV notice hook, the parental hook
 * and the PIN checker. osdManagerDestroy undoes each of these. The rest moves the manager between
 * states. osdEnterApplication and osdLeaveApplication count nesting, so viewing comes back only
 * when the outermost application leaves. osdRecordingStopped runs the after-recording callback
 * once.
 */
#include "app/osd/osd_manager.h"

#include <atomic>
#include <condition_variable>
#include <thread>

#include "app/osd/osd_config.h"
#include "app/osd/osd_hooks.h"
#include "app/osd/osd_indicator.h"
#include "app/osd/osd_parts.h"
#include "app/osd/osd_state.h"
#include "broadcast/tv/tv_control.h"
#include "devices/tuner/tuner.h"
#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin_dialog.h"
#include "runtime/pool.h"
#include "store/config/config.h"
#include "store/config/configuration.h"

namespace {

// Guards g_building and g_builder; g_manager is atomic, so the usual read in appGetOSDManager
// takes no lock.
std::mutex g_buildLock;
std::condition_variable g_built;
std::atomic<OSDManager*> g_manager{nullptr};
bool g_building = false;
std::thread::id g_builder;

// TV control's notices reach the manager only as posted events, through osdPostNotice.
void tvNoticeHook(int notice, int argument) { osdPostNotice(notice, argument); }

// The PIN check of the application: four digits equal to the configured PIN or the master number.
int pinCheck(const char16_t* pin) {
  uint32_t value = 0;
  // For example, "0123" builds 0, 1, 12, 123. A null pin, a non-digit, or a string under four
  // characters (its terminator fails the digit test) gives 0.
  for (int i = 0; i < 4; i++) {
    if (!pin || pin[i] < u'0' || pin[i] > u'9') return 0;
    value = value * 10 + uint32_t(pin[i] - u'0');
  }
  // A fifth character makes it too long: exactly four digits are accepted.
  if (pin[4]) return 0;
  RecordRef<Configuration> config = configGet();
  // Without a configuration record the entry is compared with kDefaultPin.
  return value == masterCode() || value == (config ? config->pin : kDefaultPin);
}

// The manager itself, its TV state, indicator and channel bar; null when one of them cannot be made.
OSDManager* build() {
  GuiLockGuard lock;
  eventManagerGet();
  auto* m = object_create<OSDManager>();
  if (!m) return nullptr;
  widgetSetBounds(m, 0, 0, kDesktopWidth, kDesktopHeight);
  osdResetSignalWatch();
  // At most kTunerMax inputs get the callback, even when more are reported.
  for (int i = 0; i < tunerInputCount() && i < kTunerMax; i++) tuner_setStatusCallback(i, osd_tunerStatus);
  TvHooks hooks = tvHooks();
  // Only the notice hook is replaced; the other TV hooks keep their values.
  hooks.notice = tvNoticeHook;
  tvSetHooks(hooks);
  osdRegisterParentalHook(true);
  pinSetDefaultChecker(pinCheck);
  return m;
}

}  // namespace

int OSDManager::classInit(Object* self, void* argument) {
  (void)argument;
  HandleEvent handler = osdHandleEvent;
  // One manager per process.
  if (g_manager.load() || !object_initAsParent(self, &handler, kClassId)) return 0;
  auto* m = static_cast<OSDManager*>(self);
  containerAttach(desktopGet(), m);
  if (!osdCreateStates(m) || !osdCreateNoticeListeners(m)) return 0;
  m->stateId = OSD_STATE_TV;
  m->indicator = osdIndicatorNew(m);
  // Without a registered bar, or when create gives null, channelBar stays null and
  // osdShowChannelBar does nothing.
  if (const OsdChannelBarOps& bar = osd_channelBarOps(); bar.create) m->channelBar = bar.create();
  osdPowerOnBookkeeping(m);
  // Published only after the states, the indicator and the bar exist.
  g_manager = m;
  // A receiver that is on gets its LEDs and decoders; otherwise the front panel shows the time.
  if (osdReceiverOn())
    osdSwitchOnLedsAndDecoders();
  else
    osdPanelShowTime(m);
  desktopSetFocus(desktopGet(), m);
  return 1;
}

void OSDManager::classDestroy(Object* self) {
  auto* m = static_cast<OSDManager*>(self);
  osdStopNoSignalWatch(m);
  // Each of the three tick listeners is stopped before it is deleted.
  for (EventListener* l : {m->blinkListener, m->clockListener, m->noSignalListener}) {
    ticksStop(l);
    object_delete(l);
  }
  m->blinkListener = m->clockListener = m->noSignalListener = nullptr;
  // The prompt is held by serial and looked up, so one already destroyed elsewhere is skipped.
  if (auto* prompt = live_findAs<MessagePrompt>(m->noticePrompt)) widgetDestroy(prompt);
  if (m->indicator) widgetDestroy(m->indicator);
  if (m->channelBar) widgetDestroy(m->channelBar);
  for (OSDState*& s : m->states) {
    object_delete(s);
    s = nullptr;
  }
  m->current = nullptr;
  // Forgets the root only when it is this manager.
  if (g_manager.load() == m) g_manager = nullptr;
}

int OSDManager::paint(GraphicsContext* gc) {
  const Rect r = widgetRect(this);
  gc_clearRect(gc, r.x, r.y, r.width, r.height);
  return WidgetContainer::paint(gc);
}

OSDManager* appGetOSDManager() {
  // Fast path once the manager is built; no mutex is taken.
  if (OSDManager* m = g_manager.load()) return m;
  std::unique_lock lock(g_buildLock);
  if (g_building) {
    // The builder itself asks again while building: it gets what there is (nothing yet).
    if (g_builder == std::this_thread::get_id()) return g_manager.load();
    // Another task builds: wait for it without holding the toolkit lock it needs.
    lock.unlock();
    guiLockSuspend();
    lock.lock();
    // Sleeps on g_built until the builder clears g_building; the result is null if that build
    // failed.
    g_built.wait(lock, [] { return !g_building; });
    lock.unlock();
    guiLockResume();
    return g_manager.load();
  }
  // Checked again under the mutex, since another task may have finished a build after the fast
  // path.
  if (OSDManager* m = g_manager.load()) return m;
  g_building = true;
  g_builder = std::this_thread::get_id();
  lock.unlock();
  // The build runs with the mutex released, so no hook or callback it reaches is called under it.
  OSDManager* m = build();
  lock.lock();
  g_building = false;
  g_builder = {};
  g_built.notify_all();
  // Returns build()'s result; after a failure g_manager stays null and the next call builds again.
  return m;
}

OSDManager* osdManagerPeek() { return g_manager.load(); }

void osdManagerDestroy() {
  GuiLockGuard lock;
  if (OSDManager* m = g_manager.load()) widgetDestroy(m);
  g_manager = nullptr;
  for (int i = 0; i < tunerInputCount() && i < kTunerMax; i++) tuner_setStatusCallback(i, nullptr);
  TvHooks hooks = tvHooks();
  // A notice hook set by someone else since the build is left in place.
  if (hooks.notice == tvNoticeHook) hooks.notice = nullptr;
  tvSetHooks(hooks);
  osdRegisterParentalHook(false);
  pinSetDefaultChecker(nullptr);
}

void osdBuildAndShowRoot() {
  OSDManager* m = appGetOSDManager();
  if (!m) return;
  GuiLockGuard lock;
  desktopShowAndFocus(desktopGet(), m);
}

void osdSetState(OSDManager* m, int32_t stateId) {
  // Ids outside 0 to OSD_STATE_TTX_SUBTITLE are ignored.
  if (!m || stateId < 0 || stateId > OSD_STATE_TTX_SUBTITLE) return;
  // While the receiver is off, stateId keeps its value but current still changes below.
  if (osdReceiverOn()) m->stateId = stateId;
  // The subtitle, freeze and source states have the TV state's keys; zoom and mosaic have none (their
  // windows take the keys).
  if (stateId == OSD_STATE_ZOOM || stateId == OSD_STATE_MOSAIC)
    m->current = nullptr;
  else if (stateId != OSD_STATE_APPLICATION && stateId != OSD_STATE_INSTALLATION)
    m->current = m->states[stateId] ? m->states[stateId] : m->states[OSD_STATE_TV];
}

void osdLeaveToViewing(OSDManager* m) { osdSetState(m, osd_somethingRecordsOrPlays() ? OSD_STATE_DVR : OSD_STATE_TV); }

int osdTune(OSDManager* m, const Channel* channel) {
  if (!m || !channel) return 0;
  // The current state may take the tune (non-zero result); otherwise TV control tunes directly.
  if (m->current)
    if (int done = m->current->tune(m, channel)) return done;
  return osdTvTune(channel);
}

void osdEnterApplication(OSDManager* m) {
  if (!m) return;
  // Entering from the application or installation state keeps that state.
  if (m->stateId != OSD_STATE_APPLICATION && m->stateId != OSD_STATE_INSTALLATION)
    osdSetState(m, OSD_STATE_APPLICATION);
  // An armed no-signal watch (pending 1) is stopped while an application is up, and its notice is
  // hidden if shown; the last leave posts it again.
  if (osdSignalWatch().pending == 1) {
    osdStopNoSignalWatch(m);
    if (noticeShownCode(m->notices) == kNoticeNoSignal) osdHideNotice(m);
  }
  m->nesting++;
}

void osdLeaveApplication(OSDManager* m, int retune) {
  if (!m || m->nesting <= 0) return;
  // Only the leave that brings nesting to zero restores viewing; a leave without an enter is
  // ignored.
  if (--m->nesting > 0) return;
  if (m->stateId == OSD_STATE_APPLICATION || m->stateId == OSD_STATE_INSTALLATION || m->stateId == OSD_STATE_DVR)
    osdLeaveToViewing(m);
  // Installation and a running playback keep TV as it is. Otherwise TV resumes and the current
  // channel is tuned, or a no-channel notice is shown when retune is set and there is no channel.
  if (m->stateId != OSD_STATE_INSTALLATION && !osd_playbackRuns()) {
    tvResume(false);
    RecordRef<Channel> channel = tvCurrentChannel();
    if (channel) {
      osdTune(m, channel.get());
      osdShowChannelBar(m, 0, 0);
    } else if (retune) {
      osdShowNotice(m, kNoticeNoChannel, 0, nullptr, 0, nullptr, 0);
    }
  }
  if (osdSignalWatch().pending == 1) osdPostNotice(kNoticeNoSignal, osdSignalWatch().tuner);
}

void osdRefuseKey(OSDManager* m) {
  // Playback that is not a timeshift gets the playback notice; a recording or a timeshift gets the
  // recording notice.
  int32_t code = osd_playbackRuns() && !osd_playbackIsTimeshift() ? kNoticePlaybackRuns : kNoticeRecordingRuns;
  osdShowNotice(m, code, 0, nullptr, 0, nullptr, 0);
}

void osdShowChannelBar(OSDManager* m, int refresh, int detail) {
  const OsdChannelBarOps& bar = osd_channelBarOps();
  if (m && m->channelBar && bar.show) bar.show(m->channelBar, refresh, detail);
}

void osdSetAfterRecordingCallback(OSDManager* m, void (*callback)()) {
  if (m) m->afterRecording = callback;
}
void osdSetAutoReturn(OSDManager* m, int32_t flag) {
  if (m) m->autoReturn = flag;
}

void osdRecordingStopped(OSDManager* m) {
  static bool running = false;  // the deferred-call flag: the callback never re-enters itself
  if (!m || !m->afterRecording || running) return;
  void (*callback)() = m->afterRecording;
  // Cleared before the call, so each callback runs once, even if it registers a new one.
  m->afterRecording = nullptr;
  running = true;
  callback();
  running = false;
}
