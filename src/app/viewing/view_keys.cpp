/*
 * Maps a key and the facts of the moment to a ViewAction. dvrKeyAction handles the keys that
 * differ while something records or plays. It hands every other key to tvKeyAction, along with Ok
 * and Exit while the jump window is hidden, so the TV table's guards also hold in that state.
 * zapNoticeCode picks the notice for a failed zap from two input bitmasks.
 */
#include "app/viewing/view_keys.h"

#include "gui/core/app_events.h"
#include "gui/core/keys.h"

ViewAction tvKeyAction(intptr_t key, const ViewFacts& f) {
  using A = ViewAction;
  switch (key) {
    case kKeyBack:
    case kKeyRecall:
      return f.timeshift ? A::StopTimeshiftPrompt : A::Recall;
    case kKeyOk:
      // Ok hides the bar only when it shows on a normal channel. Otherwise Ok falls through and
      // acts as List, so Ok with the bar shown in radio mode opens the list.
      if (f.barShown && f.normal) return A::HideBar;
      [[fallthrough]];
    case kKeyList:
      // In the application and installation states, Ok and List are taken without opening
      // anything.
      if (f.state == OSD_STATE_APPLICATION || f.state == OSD_STATE_INSTALLATION) return A::Consumed;
      return f.hasChannels ? A::OpenList : A::NoticeNoChannel;
    case kKeyExit:
      return f.barShown ? A::BarExit : A::Pass;
    case kKeyVolDown:
    case kKeyLeft:
      return A::VolumeDown;
    case kKeyVolUp:
    case kKeyRight:
      return A::VolumeUp;
    case kKeyMute:
      return A::Mute;
    case kKeyChUp:
    case kKeyUp:
      return A::ChannelUp;
    case kKeyChDown:
    case kKeyDown:
      return A::ChannelDown;
    case kKeyGroupUp:
      return A::GroupUp;
    case kKeyGroupDown:
      return A::GroupDown;
    case kKeyLetterP:
    case 'p':
      return f.storeMounted ? A::OpenRecordings : A::NoticeNoStore;
    case kKeyColour2:
      return f.ci ? A::CiSwitch : A::Consumed;
    case kKeyText:
      return A::TeletextOn;
    case kKeyEpg:
      if (!f.hasChannels) return A::NoticeGuideEmpty;
      // Plain playback refuses the guide with a notice, while a timeshift playback allows it.
      if (f.playback && !f.timeshift) return A::NoticePlayback;
      return A::OpenGuide;
    case kKeyInfo:
      return A::ToggleBar;
    case kKeyMenu:
      return f.playback || f.recording ? A::Refuse : A::OpenMainMenu;
    case kKeySatInfo:
      return f.transponder ? A::OpenSatInfo : A::NoticeNoTransponder;
    case kKeySource:
      return f.playback || f.recording ? A::Refuse : A::SourceSwitch;
    case kKeyMosaic:
      return A::Mosaic;
    case kKeySleep:
      return A::Sleep;
    case kKeyTvRadio:
      return A::TvRadio;
    case kKeySubtitle:
      return A::Subtitles;
    case kKeyAudio:
      return f.hasChannels ? A::Audio : A::NoticeNoChannel;
    case kKeyZoom:
      return f.playback ? A::Refuse : A::Zoom;
    case kKeyFav:
      return f.hasChannels ? A::Favourites : A::NoticeNoChannel;
    case kKeyPause:
      return f.mosaic ? A::Consumed : A::Timeshift;
    case kKeyStop:
      return f.playback ? A::Refuse : A::Freeze;
    case kKeyRecord:
      if (f.mosaic) return A::Consumed;
      // A running timeshift buffer alone does not block an instant recording; only a real
      // recording gives the notice.
      return f.realRecording ? A::NoticeRecordingAlready : A::RecordInstant;
    default:
      return A::Pass;
  }
}

ViewAction dvrKeyAction(intptr_t key, const ViewFacts& f) {
  using A = ViewAction;
  switch (key) {
    case kKeyChUp:
    case kKeyChDown:
    case kKeyGroupUp:
    case kKeyGroupDown:
      return A::ZapCheck;
    case kKeyUp:
    case kKeyDown:
      return f.jumpShown ? A::ToJumpWindow : A::ZapCheck;
    case kKeyVolDown:
      return A::VolumeDown;
    case kKeyVolUp:
      return A::VolumeUp;
    case kKeyOk:
    case kKeyExit:
      if (f.jumpShown) return A::ToJumpWindow;
      // While the jump window is hidden, Ok and Exit mean what they mean in TV, so Ok can hide the
      // bar or open the list.
      return tvKeyAction(key, f);
    case kKeyLeft:
    case kKeyRewind:
      return A::Rewind;
    case kKeyRight:
    case kKeyForward:
      return A::Forward;
    case kKeyLetterP:
    case 'p':
      return f.timeshift ? A::StopTimeshiftPrompt : tvKeyAction(key, f);
    case kKeyColour4:
      return f.playback && !f.timeshift ? A::TimeshiftPlayToggle : A::Consumed;
    case kKeyText:
      return f.playback ? A::Refuse : A::TeletextOn;
    case kKeyMenu:
    case kKeySource:
      return A::Refuse;
    case kKeyMosaic:
    case kKeyAudio:
    case kKeyZoom:
      return f.playback ? A::Refuse : tvKeyAction(key, f);
    case kKeyPause:
      return A::PauseResume;
    case kKeyStop:
      if (f.timeshift) return A::StopTimeshiftPrompt;
      // Stop asks before ending a timeshift, stops a recording or playback, and otherwise toggles
      // the freeze.
      return f.recording || f.playback ? A::StopPlayer : A::Freeze;
    case kKeyRecord:
      return f.channelSlot ? A::RecordTime : A::Consumed;
    case kKeySkipBack:
    case kKeySkipForward:
      // The skip keys are taken without effect unless a timeshift or playback runs.
      if (!f.timeshift && !f.playback) return A::Consumed;
      return key == kKeySkipBack ? A::SkipBack : A::SkipForward;
    case kKeyJump:
      return f.paused ? A::Consumed : A::OpenJump;
    default:
      return tvKeyAction(key, f);
  }
}

int32_t zapNoticeCode(uint32_t receivers, uint32_t busy) {
  // receivers 0b0110 with busy 0b0100 leaves input 1 free and gives kNoticeNoChannel. Busy 0b0110
  // leaves no input free and gives kNoticeTunerBusy. Receivers 0 always gives kNoticeNoChannel.
  return receivers != 0 && (receivers & ~busy) == 0 ? kNoticeTunerBusy : kNoticeNoChannel;
}
