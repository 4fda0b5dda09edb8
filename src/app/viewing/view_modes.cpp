#include "app/viewing/view_modes.h"

#include "app/osd/osd_manager.h"
#include "app/osd/osd_screens.h"
#include "app/viewing/mosaic_dialog.h"
#include "app/viewing/sub_window.h"
#include "app/viewing/ttx_state.h"
#include "app/viewing/ttx_window.h"
#include "app/viewing/view_actions.h"
#include "app/viewing/zoom_window.h"
#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_slots.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "pvr/recordings/dvr_player.h"
#include "store/channels/channel_db.h"

namespace {

void closePopUpsAndSuspend(OSDManager* m) {
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  osdSuspendNotice(m);
}

// Subtitles are those of what is shown: the channel of the recording being played (its subtitles come
// from the recording), else the channel on air.
RecordRef<Channel> subtitleChannel() {
  if (RecordingRef played = playerRecording(); played && !recordingIsTimeshift(*played))
    if (RecordRef<Channel> c = channelById(played->channelId)) return c;
  return tvCurrentChannel();
}

// Stops the DVB or teletext subtitles that run (the manager is in state 1 or 10). DVB subtitles are
// stopped, not toggled: stopped beneath the screen a moment ago, a toggle would start them again.
void stopSubtitles(OSDManager* m, const Channel& c) {
  if (m->stateId == OSD_STATE_SUBTITLE) {
    avControl()->avSubtitlesStop();
    subWindowClose();
  } else {
    avControl()->avTeletextSubtitles(c);
    ttxWindowClose();
  }
}

// Starts the channel's DVB subtitles on its subtitle PID, else its teletext subtitles; the indicator
// tells whether any started.
void startSubtitles(OSDManager* m, const Channel& c) {
  if (avControl()->avSubtitlesToggle(c)) {
    osdIndicate(m, kIndicateSubtitlesOn);
    osdSetState(m, OSD_STATE_SUBTITLE);
    subWindowOpen();
    return;
  }
  if (avControl()->avTeletextSubtitles(c)) {
    osdIndicate(m, kIndicateSubtitlesOn);
    osdSetState(m, OSD_STATE_TTX_SUBTITLE);
    ttxWindowOpen(true);
    return;
  }
  osdIndicate(m, kIndicateSubtitlesOff);
  osdLeaveToViewing(m);
}

}  // namespace

void osdEndSpecialState(OSDManager* m) {
  RecordRef<Channel> c = tvCurrentChannel();
  switch (m->stateId) {
    case OSD_STATE_TELETEXT:
      avControl()->avTeletextStop();
      ttxWindowClose();
      if (auto* ttx = object_as<TTXOSDState>(m->states[OSD_STATE_TELETEXT])) ttxReset(ttx->page);
      break;
    case OSD_STATE_ZOOM:
      return zoomEnd(m);
    case OSD_STATE_MOSAIC:
      return mosaicClose(m);
    case OSD_STATE_TTX_SUBTITLE:
      if (c) avControl()->avTeletextSubtitles(*c.get());
      ttxWindowClose();
      break;
    default:
      break;
  }
  osdLeaveToViewing(m);
}

bool viewNoticeHoldsKeys(OSDManager* m) {
  const int32_t code = noticeShownCode(m->notices);
  return code >= 0 && !(m->notices.rows[code].flags & kNoticeTransient);
}

void viewTeletextOn(OSDManager* m) {
  if (viewNoticeHoldsKeys(m)) return;
  RecordRef<Channel> c = tvCurrentChannel();
  if (!c) return viewNoticeCannotShow(m, nullptr);
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  if (c->teletextPid == 0) return osdShowNotice(m, kNoticeNoTeletext, 0, nullptr, 0, nullptr, 0);
  if (!avControl()->avTeletextStart(*c.get(), kTtxFirstPage)) return;
  auto* ttx = object_as<TTXOSDState>(m->states[OSD_STATE_TELETEXT]);
  if (ttx) ttxReset(ttx->page);
  osdSetState(m, OSD_STATE_TELETEXT);
  ttxWindowOpen();
  if (ttx) {
    char label[8];
    ttxLabel(ttx->page, label);
    ttxWindowSetLabel(label);
  }
}

void viewSubtitles(OSDManager* m) {
  if (viewNoticeHoldsKeys(m)) return;
  RecordRef<Channel> c = subtitleChannel();
  if (!c) return viewNoticeCannotShow(m, nullptr);
  // Unless subtitles run, the choice of track comes first (when that screen exists); choosing one
  // starts them (osdRestartSubtitles).
  if (m->stateId != OSD_STATE_SUBTITLE && m->stateId != OSD_STATE_TTX_SUBTITLE) {
    constexpr ClassId kSubtitleSettingsClass = 268;
    if (c->subtitles.size() > 1 && class_constructor(kSubtitleSettingsClass)) {
      closePopUpsAndSuspend(m);
      if (osdOpenScreen(kSubtitleSettingsClass)) return;
    }
  }
  if (m->stateId == OSD_STATE_SUBTITLE || m->stateId == OSD_STATE_TTX_SUBTITLE) {
    stopSubtitles(m, *c.get());
    osdIndicate(m, kIndicateSubtitlesOff);
    return osdLeaveToViewing(m);
  }
  startSubtitles(m, *c.get());
}

void osdRestartSubtitles(OSDManager* m) {
  // Only where the subtitle key itself acts: not over teletext, zoom, mosaic, a menu or the
  // installation.
  const int32_t state = m->stateId;
  if (state != OSD_STATE_TV && state != OSD_STATE_DVR && state != OSD_STATE_SUBTITLE && state != OSD_STATE_TTX_SUBTITLE)
    return;
  RecordRef<Channel> c = subtitleChannel();
  if (!c) return;
  if (state == OSD_STATE_SUBTITLE || state == OSD_STATE_TTX_SUBTITLE) stopSubtitles(m, *c.get());
  startSubtitles(m, *c.get());
}

void viewFreeze(OSDManager* m) {
  if (viewNoticeHoldsKeys(m)) return;
  if (!tvCurrentChannel()) return viewNoticeCannotShow(m, nullptr);
  if (tvFreezeToggle()) {
    osdIndicate(m, kIndicateFrozen);
    osdSetState(m, OSD_STATE_FREEZE);
  } else {
    osdIndicate(m, kIndicateHide);
    osdLeaveToViewing(m);
  }
}

void viewSourceSwitch(OSDManager* m) {
  if (tvListSize(tvMode()) == 0) return viewNoticeCannotShow(m, nullptr);
  if (tvMode() == 1) return;
  // Both inputs of this receiver take satellite: there is no other source to switch to, and no
  // common-interface module whose session would ask first.
  if (m->stateId == OSD_STATE_SOURCE) osdSetState(m, OSD_STATE_TV);
}

void viewZoom(OSDManager* m) {
  if (viewNoticeHoldsKeys(m)) return;
  if (m->stateId == OSD_STATE_ZOOM) return zoomEnd(m);
  closePopUpsAndSuspend(m);
  if (!zoomOpen(m)) return;
  osdSetState(m, OSD_STATE_ZOOM);
}

void viewMosaic(OSDManager* m) {
  if (viewNoticeHoldsKeys(m)) return;
  if (m->stateId == OSD_STATE_MOSAIC) return mosaicEnd(m);
  closePopUpsAndSuspend(m);
  if (!mosaicOpen(m)) return;
  osdSetState(m, OSD_STATE_MOSAIC);
}
