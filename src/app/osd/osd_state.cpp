#include "app/osd/osd_state.h"

#include "app/osd/osd_manager.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/keys.h"

int OSDState::handleKey(OSDManager*, const UiEvent*) { return 0; }
int OSDState::tune(OSDManager*, const Channel*) { return 0; }

int TVOSDState::handleKey(OSDManager* manager, const UiEvent* event) {
  if (!event || event->kind != kEventKey || event->p[1] != kKeyPressed) return 0;
  const intptr_t key = event->p[0];
  if (tvListSize(tvMode()) > 0) return 0;
  if (key == kKeyEpg) return osdShowNotice(manager, kNoticeGuideEmpty, 0, nullptr, 0, nullptr, 0), 1;
  if (key == kKeyList || key == kKeyFav || key == kKeyAudio || key == kKeySubtitle)
    return osdShowNotice(manager, kNoticeNoChannel, 0, nullptr, 0, nullptr, 0), 1;
  return 0;
}

int TVOSDState::tune(OSDManager*, const Channel* channel) { return osdTvTune(channel); }

int osdTvTune(const Channel* channel) {
  if (!channel) return 0;
  return tvSelectChannel(channel, kTvMain, tvMode(), false) ? 1 : 0;
}
