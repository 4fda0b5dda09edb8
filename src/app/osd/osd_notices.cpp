// The manager's notices: one prompt, owned by the manager, shows the notice of the highest code that
// may show; the others wait as pending and come back when it goes.
#include <cstdio>

#include "app/osd/osd_hooks.h"
#include "app/osd/osd_manager.h"
#include "app/osd/osd_parts.h"
#include "app/osd/osd_state.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"
#include "store/config/config.h"

namespace {

// The windows that keep notices away while they are visible: channel list, guide, favourites, audio
// settings and the recordings manager.
constexpr ClassId kNoticeBlockers[] = {181, 176, 187, 182, 213};

std::u16string ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string bundleText(int32_t id) {
  const char16_t* text = id > 0 ? resBundleString(id) : nullptr;
  return text ? text : u"";
}

// The text of a notice: the caller's (code 23), the bundle's with the argument in place of "%d"
// (flag 0x80), a time of day after the bundle's (code 18), or the bundle's.
std::u16string noticeText(const NoticeRow& row, int32_t code) {
  if (code == kNoticeFreeText) return row.callerText;
  std::u16string text = bundleText(row.textId);
  if (row.flags & kNoticeFormatted) {
    const size_t at = text.find(u"%d");
    if (at != std::u16string::npos) text.replace(at, 2, ascii(std::to_string(row.argument).c_str()));
  } else if (code == kNoticeRecordingShortened) {
    const int64_t local = toLocal(row.argument);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", int((local / 3600) % 24), int((local / 60) % 60));
    text += u" " + ascii(clock);
  }
  return text;
}

bool screenInTheWay(OSDManager* m) {
  Desktop* desktop = desktopGet();
  const OsdChannelBarOps& bar = osd_channelBarOps();
  Widget* focus = desktopFocus(desktop);
  Widget* top = focus ? widgetTopLevel(focus) : nullptr;
  if (top && top != m && top->serial != m->noticePrompt &&
      !(m->channelBar && bar.isPart && bar.isPart(m->channelBar, top)))
    return true;
  for (uint32_t serial : containerChildSerials(desktop)) {
    Object* child = live_find(serial);
    for (ClassId id : kNoticeBlockers)
      if (child && object_isA(child, id) && widgetIsShown(static_cast<Widget*>(child))) return true;
  }
  return false;
}

NoticeSituation situationOf(OSDManager* m) {
  NoticeSituation s;
  s.state = m->stateId;
  s.playbackRuns = osd_playbackRuns();
  s.playbackIsTimeshift = osd_playbackIsTimeshift();
  s.screenInTheWay = screenInTheWay(m);
  return s;
}

// Hides the shown notice; `suspend` marks a notice that is not transient pending again.
void hideShown(OSDManager* m, bool suspend) {
  const int32_t code = noticeShownCode(m->notices);
  if (code < 0) return;
  NoticeRow& row = m->notices.rows[code];
  row.flags &= ~kNoticeShown;
  if (suspend && !(row.flags & kNoticeTransient)) row.flags |= kNoticePending;
  if (row.flags & kNoticeFormatted) {
    ticksStop(m->blinkListener);
    if (row.callback) row.callback(0, 0, row.argument);
  }
  if (MessagePrompt* prompt = osdNoticePrompt(m)) {
    m->hidingNotice = 1;
    ticksStop(prompt);
    widgetHide(prompt);
    m->hidingNotice = 0;
  }
}

// The notice prompt's handler: it only hides (the manager keeps and reuses it), passes the keys it
// does not take on to the manager, and brings the pending notices back when it hides itself.
int noticePromptHandler(EventListener* self, const UiEvent* event) {
  auto* prompt = static_cast<MessagePrompt*>(self);
  OSDManager* m = osdManagerPeek();
  switch (event->kind) {
    case kEventKey:
      return m ? listenerHandle(m, event) : 0;
    case kEventTick: {
      ticksStop(prompt);
      if (m) {
        hideShown(m, false);
        osdShowPendingNotices(m);
      }
      return 1;
    }
    case kEventClosePopUps:
      // A screen opens: the notice steps aside and, unless transient, comes back later.
      if (m) hideShown(m, true);
      return 0;
    default:
      return containerHandleEvent(self, event);
  }
}

void showRow(OSDManager* m, int32_t code) {
  NoticeRow& row = m->notices.rows[code];
  m->noticeText = noticeText(row, code);
  MessagePrompt* prompt = osdNoticePrompt(m);
  if (!prompt) {
    PromptRecord r;
    r.text = m->noticeText.c_str();
    if (!(prompt = promptCreate(&r, 1))) return;
    prompt->handleEvent = noticePromptHandler;
    m->noticePrompt = prompt->serial;
  } else {
    promptSetText(prompt, m->noticeText.c_str());
  }
  widgetSetAttribute(prompt, row.option);
  row.flags &= ~kNoticePending;
  row.flags |= kNoticeShown;
  if (row.timeout > 0)
    promptSetTimeout(prompt, row.timeout, 0);
  else
    ticksStop(prompt);
  if (osdReceiverOn() && (row.flags & kNoticeSignal)) ticksStartEvery(m->noSignalListener, kNoSignalDebounceMs);
  if (row.flags & kNoticeFormatted) ticksStartEvery(m->blinkListener, kBlinkMs);
  desktopShowAndFocus(desktopGet(), prompt);
  widgetRedraw(prompt);
}

// The blink listener: the formatted notice is laid out again with its current argument.
int blinkTick(EventListener*, const UiEvent* event) {
  OSDManager* m = osdManagerPeek();
  if (!m || event->kind != kEventTick) return 0;
  const int32_t code = noticeShownCode(m->notices);
  MessagePrompt* prompt = osdNoticePrompt(m);
  if (code < 0 || !prompt || !(m->notices.rows[code].flags & kNoticeFormatted)) return ticksStop(m->blinkListener), 1;
  m->noticeText = noticeText(m->notices.rows[code], code);
  promptSetText(prompt, m->noticeText.c_str());
  widgetRedraw(prompt);
  return 1;
}

int32_t configuredTimeout() {
  RecordRef<Configuration> config = configGet();
  return config ? config->osdTime : 3;
}

}  // namespace

int noSignalTick(EventListener* self, const UiEvent* event);

bool osdCreateNoticeListeners(OSDManager* m) {
  m->blinkListener = eventListenerNew(blinkTick);
  m->noSignalListener = eventListenerNew(noSignalTick);
  m->clockListener = eventListenerNew([](EventListener*, const UiEvent* event) {
    if (event->kind == kEventTick)
      if (OSDManager* m = osdManagerPeek()) osdPanelShowTime(m);
    return 1;
  });
  return m->blinkListener && m->noSignalListener && m->clockListener;
}

MessagePrompt* osdNoticePrompt(OSDManager* m) { return m ? live_findAs<MessagePrompt>(m->noticePrompt) : nullptr; }

void osdShowNotice(OSDManager* m, int32_t code, int32_t timeout, const char16_t* text, intptr_t argument,
                   NoticeCallback callback, intptr_t callbackArgument) {
  if (!m || !osdReceiverOn() || code < 0 || code >= kNoticeCount) return;
  NoticeRow& row = m->notices.rows[code];
  // The row keeps what this call brings, whether it shows now or later.
  row.timeout = timeout != 0 ? timeout : (row.timeout == kNoticeStays ? kNoticeStays : configuredTimeout());
  if (code == kNoticeCallback || (row.flags & kNoticeFormatted) || callback) {
    row.callback = callback;
    row.argument = callbackArgument;
  }
  if (!(row.flags & kNoticeFormatted)) row.argument = argument;
  if (code == kNoticeFreeText) row.callerText = text ? text : u"";
  const int32_t shown = noticeShownCode(m->notices);
  if (shown > code) {
    row.flags |= kNoticePending;
    return;
  }
  if (shown >= 0 && shown < code) {
    m->notices.rows[shown].flags |= kNoticePending;
    hideShown(m, false);
    m->notices.rows[shown].flags |= kNoticePending;
  }
  row.flags |= kNoticePending;
  if (!noticeMayShow(m->notices, code, situationOf(m))) {
    if (shown == code) hideShown(m, true);
    return;
  }
  // The special states end (teletext, zoom, mosaic, subtitles off) before a notice shows over them;
  // one that does not show (a window of theirs in the way) leaves them be.
  if (m->stateId == OSD_STATE_TELETEXT || m->stateId == OSD_STATE_ZOOM || m->stateId == OSD_STATE_MOSAIC ||
      m->stateId == OSD_STATE_TTX_SUBTITLE) {
    osdEndSpecialState(m);
    if (!noticeMayShow(m->notices, code, situationOf(m))) return;
  }
  showRow(m, code);
}

void osdSuspendNotice(OSDManager* m) {
  if (m) hideShown(m, true);
}

void osdHideNotice(OSDManager* m) {
  if (m) hideShown(m, false);
}

void osdShowPendingNotices(OSDManager* m) {
  if (!m || m->hidingNotice || !osdReceiverOn()) return;
  for (int32_t code = kNoticeCount - 1; code >= 2; code--) {
    NoticeRow& row = m->notices.rows[code];
    if (!(row.flags & kNoticePending)) continue;
    if (code == kNoticeHide) {
      row.flags &= ~kNoticePending;
      osdHideNotice(m);
      continue;
    }
    if (code == kNoticeShortCircuit) {
      // The short circuit may have ended meanwhile.
      bool any = false;
      for (bool flag : osdSignalWatch().shortCircuit) any = any || flag;
      if (!any) {
        row.flags &= ~kNoticePending;
        continue;
      }
    }
    if (noticeShownCode(m->notices) >= code) return;
    // The highest pending notice that may show now; the others keep waiting.
    if (noticeMayShow(m->notices, code, situationOf(m))) {
      if (const int32_t shown = noticeShownCode(m->notices); shown >= 0) {
        hideShown(m, false);
        m->notices.rows[shown].flags |= kNoticePending;
      }
      showRow(m, code);
      return;
    }
  }
}

void osdPostNotice(int32_t code, intptr_t argument) {
  EventPayload p;
  p.word[0] = code;
  p.word[1] = argument;
  eventPost(nullptr, kAppNotice, &p);
}
