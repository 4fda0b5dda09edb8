/*
 * Carries out the actions the key tables choose. viewFacts gathers what those tables read from TV
 * control, the player, storage and the channel bar. viewRun switches on the action and calls
 * helpers that zap, change the volume, open screens or show notices. Every failed zap ends in
 * viewNoticeCannotShow, which picks the notice from the inputs that could receive the channel and
 * the ones that are busy. Every successful zap ends in barAfterZap.
 */
#include "app/viewing/view_actions.h"

#include "app/channelbar/channel_bar.h"
#include "app/channelbar/channel_list.h"
#include "app/channelbar/channelbar_register.h"
#include "app/channelbar/satellite_info.h"
#include "app/channelbar/volume_control.h"
#include "app/osd/osd_hooks.h"
#include "app/osd/osd_manager.h"
#include "app/osd/osd_parts.h"
#include "app/osd/osd_screens.h"
#include "app/viewing/view_modes.h"
#include "app/viewing/view_record.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_internal.h"
#include "broadcast/tv/tv_slots.h"
#include "devices/storage/storage.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/windows/input_dialogs.h"
#include "store/channels/channel_db.h"

namespace {

// Class ids handed to osdOpenScreen by the actions below.
constexpr ClassId kMultifeedClass = 243;
constexpr ClassId kMainMenuClass = 171, kGuideClass = 176, kAudioSettingsClass = 182, kFavouritesClass = 187,
                  kSleepTimerClass = 189, kRecordingsClass = 213;

// A result of zero or below from storage_isMounted counts as not mounted.
bool storeMounted() { return storage_isMounted("hdd") > 0 || storage_isMounted("usb") > 0; }

// The PIN dialog is the window on top while it asks.
bool pinAsked() { return object_as<TextInputDialog>(desktopTopWindow(desktopGet())) != nullptr; }

void notice(OSDManager* m, int32_t code) { osdShowNotice(m, code, 0, nullptr, 0, nullptr, 0); }

// The bar after a zap: its paging starts over and it shows (or is refreshed when it shows). A screen
// that tunes while an application is open (the recordings screen re-selecting the channel) gets no bar
// over it: the bar would take the focus from the application's windows.
void barAfterZap(OSDManager* m) {
  // The paging reset comes before the nesting check, so it happens even when no bar is shown.
  if (ChannelBar* bar = object_as<ChannelBar>(m->channelBar)) channelBarResetPaging(bar);
  if (m->nesting > 0) return;
  osdShowChannelBar(m, viewBarShown(m) ? 1 : 0, 0);
}

void hideBar(OSDManager* m) {
  if (auto hide = osd_channelBarOps().hide; hide && m->channelBar) hide(m->channelBar);
}

void recall(OSDManager* m) {
  const int mode = tvMode();
  // When no channel sits at the previous position, the channel on air stays and no notice is
  // shown.
  RecordRef<Channel> previous = tvListAt(mode, tvPreviousPosition(mode));
  if (previous) viewTune(m, previous.get());
}

void tvRadio(OSDManager* m) {
  const int mode = tvModeToggle();
  RecordRef<Channel> c = tvChannelOfMode(mode);
  // Falls back to the first channel of the new mode's list; an empty list gives the cannot-show
  // notice.
  if (!c) c = tvListAt(mode, 0);
  if (!c) return viewNoticeCannotShow(m, nullptr);
  viewTune(m, c.get());
}

void openScreen(OSDManager* m, ClassId id) {
  viewBeforeScreen(m);
  osdOpenScreen(id);
}

bool channelSlot() {
  RecordRef<Channel> c = tvCurrentChannel();
  // With no current channel the loop never runs and the result is false. Otherwise the first slot
  // that holds that channel's serial with a kind other than kRecFree ends it with true.
  for (int slot = 0; c && slot < kTvSlots; ++slot)
    if (tvSlotChannel(slot) == c->serial && tvSlotKind(slot) != kRecFree) return true;
  return false;
}

}  // namespace

bool viewBarShown(OSDManager* m) {
  const OsdChannelBarOps& bar = osd_channelBarOps();
  return m && m->channelBar && bar.isShown && bar.isShown(m->channelBar);
}

void viewBeforeScreen(OSDManager* m) {
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  osdSuspendNotice(m);
}

ViewFacts viewFacts(OSDManager* m) {
  ViewFacts f;
  f.state = m->stateId;
  f.hasChannels = tvListSize(tvMode()) > 0;
  f.mosaic = tvCurrentIsMosaic();
  // Normal holds only in mode 0, with no PIN dialog on top and no mosaic on air.
  f.normal = tvMode() == 0 && !pinAsked() && !f.mosaic;
  f.barShown = viewBarShown(m);
  f.playback = osd_playbackRuns();
  f.recording = osd_recordingRuns();
  f.timeshift = f.playback && osd_playbackIsTimeshift();
  f.realRecording = tvAnyRecording();
  f.storeMounted = storeMounted();
  f.ci = false;  // no common-interface module in this build
  RecordRef<Channel> c = tvCurrentChannel();
  // True only when there is a current channel and its transport is found.
  f.transponder = c && transportById(c->transportId);
  f.jumpShown = viewJumpShown(m);
  f.paused = viewPlayerPaused();
  f.channelSlot = channelSlot();
  return f;
}

void viewNoticeCannotShow(OSDManager* m, const Channel* channel) {
  RecordRef<Channel> current;
  // current keeps the reference for the rest of the call, and channel points into it.
  if (!channel) current = tvCurrentChannel(), channel = current.get();
  uint32_t receivers = 0, busy = 0;
  // receivers stays 0 when there is no channel or the transport is unknown, and zapNoticeCode then
  // chooses the plain no-channel notice.
  if (channel)
    if (RecordRef<Transport> t = transportById(channel->transportId)) receivers = tvInputMask(*t.get());
  // Bit i of busy is set for each input whose path exists and is busy. With receivers 0b11 and
  // busy 0b01, input 1 is still free, so the tuner-busy notice is not chosen.
  for (int i = 0; i < kTvInputs; ++i)
    if (TvPath* p = tvPath(i); p && p->busy()) busy |= 1u << i;
  notice(m, zapNoticeCode(receivers, busy));
}

int viewTune(OSDManager* m, const Channel* channel) {
  if (!channel) return 0;
  RecordRef<Channel> on = tvSelectChannel(channel, kTvMain, channel->radio ? 1 : 0, false);
  // A channel other than the one asked for, or none at all, counts as a failure, and the notice is
  // about the channel asked for.
  if (!on || on->serial != channel->serial) {
    viewNoticeCannotShow(m, channel);
    return 0;
  }
  barAfterZap(m);
  return 1;
}

int viewStep(OSDManager* m, int direction, bool group) {
  RecordRef<Channel> before = tvCurrentChannel();
  // A mosaic's list of services closes first; the next channel gets the banner.
  if (before && (before->serviceFlags & kServiceMosaic)) hideBar(m);
  RecordRef<Channel> c = tvStepChannel(direction, group, true);
  if (!c) {
    // Nothing new went on air, so the notice is about the channel from before the step.
    viewNoticeCannotShow(m, before.get());
    return 0;
  }
  barAfterZap(m);
  return 1;
}

void viewVolume(OSDManager* m, int step) {
  // Step 0 toggles mute. While muted, the up and down steps leave the volume alone, but the
  // control is still refreshed. A step moves by step times tvVolumeStep, so -1 with a step size of
  // 5 asks for 35 from 40.
  if (step == 0)
    tvMuteToggle();
  else if (!tvMuted())
    tvSetVolume(tvControl()->volume + step * tvVolumeStep());
  VolumeControl* v = volumeControlInstance();
  const int32_t s = m->stateId;
  // In the teletext, freeze and application states the volume still changes, but the control is
  // not refreshed unless the channel on air is a mosaic.
  if ((s == OSD_STATE_TELETEXT || s == OSD_STATE_FREEZE || s == OSD_STATE_APPLICATION) && !tvCurrentIsMosaic()) return;
  volumeControlRefresh(v);
}

int viewRun(OSDManager* m, ViewAction action, intptr_t key) {
  using A = ViewAction;
  switch (action) {
    case A::Pass:
      return 0;
    case A::Consumed:
      return 1;
    case A::Recall:
      recall(m);
      return 1;
    case A::StopTimeshiftPrompt:
      viewStopTimeshiftPrompt(m, 0);
      return 1;
    case A::HideBar:
      hideBar(m);
      return 1;
    case A::OpenList:
      viewBeforeScreen(m);
      // Pop-ups close and the notice is suspended before the list opens; a list that cannot open
      // gives the cannot-show notice.
      if (!channelListOpen()) viewNoticeCannotShow(m, nullptr);
      return 1;
    case A::BarExit:
      hideBar(m);
      return 1;
    case A::VolumeDown:
      viewVolume(m, -1);
      return 1;
    case A::VolumeUp:
      viewVolume(m, 1);
      return 1;
    case A::Mute:
      viewVolume(m, 0);
      return 1;
    case A::ChannelUp:
    case A::ChannelDown:
    case A::GroupUp:
    case A::GroupDown:
      // Up keys step by +1 and down keys by -1; only the group keys restrict the step to the
      // group.
      viewStep(m, action == A::ChannelUp || action == A::GroupUp ? 1 : -1,
               action == A::GroupUp || action == A::GroupDown);
      return 1;
    case A::OpenRecordings:
      openScreen(m, kRecordingsClass);
      return 1;
    case A::CiSwitch:
      return 1;
    case A::TeletextOn:
      viewTeletextOn(m);
      return 1;
    case A::OpenGuide:
      openScreen(m, kGuideClass);
      return 1;
    case A::ToggleBar:
      if (viewBarShown(m))
        hideBar(m);
      else
        osdShowChannelBar(m, 0, 1);
      return 1;
    case A::Refuse:
      osdRefuseKey(m);
      return 1;
    case A::OpenMainMenu:
      openScreen(m, kMainMenuClass);
      return 1;
    case A::OpenSatInfo:
      viewBeforeScreen(m);
      satelliteInfoOpen();
      return 1;
    case A::SourceSwitch:
      viewSourceSwitch(m);
      return 1;
    case A::Mosaic:
      viewMosaic(m);
      return 1;
    case A::Sleep:
      osdSuspendNotice(m);
      osdOpenScreen(kSleepTimerClass);
      return 1;
    case A::TvRadio:
      tvRadio(m);
      return 1;
    case A::Subtitles:
      viewSubtitles(m);
      return 1;
    case A::Audio:
      // A channel with several feeds chooses among them first (when that screen opens).
      viewBeforeScreen(m);
      // The audio settings open only when the feed choice does not.
      if (!osdOpenScreen(kMultifeedClass)) osdOpenScreen(kAudioSettingsClass);
      return 1;
    case A::Zoom:
      viewZoom(m);
      return 1;
    case A::Favourites:
      osdOpenScreen(kFavouritesClass);
      return 1;
    case A::Timeshift:
      viewStartTimeshift(m);
      return 1;
    case A::Freeze:
      viewFreeze(m);
      return 1;
    case A::RecordInstant:
      viewRecordInstant(m);
      return 1;
    case A::NoticeNoChannel:
      viewNoticeCannotShow(m, nullptr);
      return 1;
    case A::NoticeGuideEmpty:
      notice(m, kNoticeGuideEmpty);
      return 1;
    case A::NoticePlayback:
      notice(m, kNoticePlaybackRuns);
      return 1;
    case A::NoticeNoStore:
      notice(m, kNoticeNoStore);
      return 1;
    case A::NoticeNoTransponder:
      notice(m, kNoticeNoTransponder13);  // product variant 5
      return 1;
    case A::NoticeRecordingAlready:
      notice(m, kNoticeRecordingAlready);
      return 1;
    case A::ZapCheck:
      // Only this action and ToJumpWindow read the key.
      viewZapCheck(m, key);
      return 1;
    case A::Rewind:
    case A::Forward:
      viewWind(m, action == A::Forward);
      return 1;
    case A::ToJumpWindow:
      // This is the only action whose result comes from the callee, so the key can still pass
      // unconsumed.
      return viewJumpKey(m, key);
    case A::TimeshiftPlayToggle:
      viewTimeshiftPlayToggle(m);
      return 1;
    case A::PauseResume:
      viewPauseResume(m);
      return 1;
    case A::StopPlayer:
      viewStopPlayer(m);
      return 1;
    case A::RecordTime:
      viewRecordTime(m);
      return 1;
    case A::SkipBack:
    case A::SkipForward:
      viewSkip(m, action == A::SkipForward);
      return 1;
    case A::OpenJump:
      viewJumpOpen(m);
      return 1;
  }
  // Reached only for a value outside the listed actions.
  return 0;
}
