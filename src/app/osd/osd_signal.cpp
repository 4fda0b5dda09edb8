// The tuners watched by the manager: the tuner-status callback (it only posts), the no-signal watch
// with its one-second debounce, the short-circuit notices, and the notice events of kind 15.
#include "app/osd/osd_manager.h"
#include "app/osd/osd_parts.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/event_manager.h"
#include "store/config/config.h"

namespace {

OsdSignalWatch g_watch;

bool validTuner(int tuner) { return tuner >= 0 && tuner < tunerInputCount() && tuner < kOsdTunerSlots; }

// A channel is meant to be on air (the tuner reports before TV control has finished the change).
bool channelOnAir() { return static_cast<bool>(tvCurrentChannel()); }

// Arms the watch on the tuner; the debounce starts only when it is not already running for that tuner,
// so repeated reports never push the notice back for ever.
void arm(OSDManager* m, int tuner, bool startDebounce) {
  const bool running = g_watch.pending == 1 && g_watch.tuner == tuner && m->noSignalListener->tickPeriod > 0;
  g_watch.pending = 1;
  g_watch.tuner = tuner;
  if (startDebounce && !running) ticksStartEvery(m->noSignalListener, kNoSignalDebounceMs);
}

// The debounce is over (or a channel changed): the watched tuner locks, or the notice shows and TV
// control is asked to tune again (which recovers a signal that came back).
void checkSignal(OSDManager* m) {
  std::lock_guard lock(m->tunerLock);
  const int tuner = g_watch.tuner;
  if (!validTuner(tuner)) return;
  if (tvLocked(tuner)) {
    osdShowChannelBar(m, 1, 0);
    osdPostNotice(kNoticeReevaluate, 0);
    return;
  }
  osdShowNotice(m, kNoticeNoSignal, kNoticeStays, nullptr, tuner, nullptr, 0);
  if (channelOnAir()) tvResume(true);
}

void noticeEvent(OSDManager* m, int32_t code, const UiEvent* event) {
  switch (code) {
    case kNoticeReevaluate: {
      for (int32_t again : {kNoticeShortCircuit, kNoticeNoSignal})
        if (m->notices.rows[again].flags & kNoticePending) osdShowPendingNotices(m);
      const int32_t shown = noticeShownCode(m->notices);
      if (shown >= 0 && (m->notices.rows[shown].flags & kNoticeHideOnAir) && shown != kNoticeNoSignal)
        osdHideNotice(m);
      else if (shown == kNoticeNoSignal && validTuner(g_watch.tuner) && tvLocked(g_watch.tuner))
        osdHideNotice(m);
      return;
    }
    case kNoticeHide:
      osdHideNotice(m);
      return;
    case kNoticeNoSignal: {
      if (!osdReceiverOn()) return;
      const int onAir = tvMainInput();
      const int given = static_cast<int>(event->p[1]);
      if (validTuner(onAir) && g_watch.noSignalEligible[onAir])
        arm(m, onAir, true);
      else if (validTuner(given) && g_watch.noSignalEligible[given])
        arm(m, given, false);
      return;
    }
    case kNoticeShortCircuit: {
      // The tuner named: its own notice; unknown: the general one.
      const intptr_t tuner = event->p[1];
      osdShowNotice(m,
                    tuner == 0   ? kNoticeShortCircuit1
                    : tuner == 1 ? kNoticeShortCircuit2
                                 : kNoticeShortCircuit,
                    0, nullptr, tuner, nullptr, 0);
      return;
    }
    case kNoticeFreeText:
      osdShowNotice(m, code, static_cast<int32_t>(event->p[2]), reinterpret_cast<const char16_t*>(event->p[1]), 0,
                    nullptr, 0);
      return;
    case kNoticeCallback:
      osdShowNotice(m, code, static_cast<int32_t>(event->p[1]), nullptr, 0,
                    reinterpret_cast<NoticeCallback>(event->p[2]), event->p[3]);
      return;
    default:
      osdShowNotice(m, code, 0, nullptr, event->p[1], nullptr, 0);
      return;
  }
}

}  // namespace

int noSignalTick(EventListener*, const UiEvent* event) {
  OSDManager* m = osdManagerPeek();
  if (!m || event->kind != kEventTick) return 0;
  ticksStop(m->noSignalListener);
  if (g_watch.pending == 1) checkSignal(m);
  return 1;
}

const OsdSignalWatch& osdSignalWatch() { return g_watch; }

void osdResetSignalWatch() {
  g_watch = OsdSignalWatch{};
  for (int i = 0; i < kOsdTunerSlots; i++) g_watch.noSignalEligible[i] = validTuner(i) && tunerInputType(i) != 8;
}

void osdStopNoSignalWatch(OSDManager* m) {
  if (m) ticksStop(m->noSignalListener);
  g_watch.pending = -1;
  g_watch.tuner = -1;
}

void osd_tunerStatus(int tuner, int status) {
  EventPayload p;
  p.word[0] = tuner;
  p.word[1] = status;
  eventPost(nullptr, kAppTunerStatus, &p);
}

void osdHandleTunerStatus(OSDManager* m, int tuner, int status) {
  if (!validTuner(tuner)) return;
  const bool quiet = m->stateId == OSD_STATE_APPLICATION || m->stateId == OSD_STATE_INSTALLATION;
  if (quiet && ((status >= 1 && status <= 5) || status == 8 || status == -1)) return;
  switch (status) {
    case 1:
      if (g_watch.noSignalEligible[tuner]) {
        osdStopNoSignalWatch(m);
        if (noticeShownCode(m->notices) == kNoticeNoSignal) {
          osdHideNotice(m);
          osdPostNotice(kNoticeReevaluate, 0);
        }
        m->notices.rows[kNoticeNoSignal].flags &= ~kNoticePending;
      }
      g_watch.noSignalEligible[tuner] = false;
      return;
    case 2:
    case 3:
    case 4:
      if (osdReceiverOn() && channelOnAir() && !tvLocked(tuner)) {
        g_watch.noSignalEligible[tuner] = true;
        osdPostNotice(kNoticeNoSignal, tuner);
      }
      return;
    case 6:
      g_watch.shortCircuit[tuner] = true;
      osdPostNotice(kNoticeShortCircuit, tunerInputType(tuner) == 1 ? tuner : -1);
      return;
    case 9:
      if (!g_watch.shortCircuit[tuner]) return;
      g_watch.shortCircuit[tuner] = false;
      osdHideNotice(m);
      if (m->notices.rows[kNoticeNoSignal].flags & kNoticePending) {
        g_watch.noSignalEligible[tuner] = true;
        osdPostNotice(kNoticeNoSignal, tuner);
      }
      return;
    default:
      return;
  }
}

void osdHandleNoticeEvent(OSDManager* m, const UiEvent* event) {
  const intptr_t code = event->p[0];
  if (code < 0 || code >= kNoticeCount) return;
  noticeEvent(m, static_cast<int32_t>(code), event);
}
