#pragma once
// What a key means in the TV and the recording/playback states: the key tables as pure functions of
// the key and the facts of the moment, so that the table is one place (and testable on its own). The
// states run the action they return (view_actions.h).
#include <cstdint>

enum class ViewAction : uint8_t {
  Pass,      // not consumed
  Consumed,  // taken, nothing more to do
  Recall,
  StopTimeshiftPrompt,
  HideBar,
  OpenList,
  BarExit,
  VolumeDown,
  VolumeUp,
  Mute,
  ChannelUp,
  ChannelDown,
  GroupUp,
  GroupDown,
  OpenRecordings,
  CiSwitch,
  TeletextOn,
  OpenGuide,
  ToggleBar,
  Refuse,
  OpenMainMenu,
  OpenSatInfo,
  SourceSwitch,
  Mosaic,
  Sleep,
  TvRadio,
  Subtitles,
  Audio,
  Zoom,
  Favourites,
  Timeshift,
  Freeze,
  RecordInstant,
  // Notices.
  NoticeNoChannel,  // 15, or 16 when the tuners are busy recording
  NoticeGuideEmpty,
  NoticePlayback,
  NoticeNoStore,
  NoticeNoTransponder,  // 13 or 12 by product variant
  NoticeRecordingAlready,
  // The recording and playback state.
  ZapCheck,  // the channel keys while something records or plays
  Rewind,
  Forward,
  ToJumpWindow,
  TimeshiftPlayToggle,
  PauseResume,
  StopPlayer,
  RecordTime,
  SkipBack,
  SkipForward,
  OpenJump,
};

// The facts a key's meaning depends on.
struct ViewFacts {
  int32_t state = 0;           // the manager's state id
  bool hasChannels = true;     // the current list is not empty
  bool normal = true;          // the channel can be shown normally (not radio, no PIN dialog, no mosaic)
  bool mosaic = false;         // the channel on air is a mosaic service
  bool barShown = false;       // the channel bar shows
  bool playback = false;       // a playback runs (the timeshift's included)
  bool recording = false;      // a recording runs (a timeshift buffer included)
  bool timeshift = false;      // the playback is the timeshift of a running recording
  bool realRecording = false;  // a recording that is not a timeshift runs
  bool storeMounted = false;   // "hdd" or "usb"
  bool ci = false;             // a common-interface module is present
  bool transponder = true;     // there is a current transponder
  bool jumpShown = false;      // the DVR jump window shows
  bool paused = false;         // the playback is paused
  bool channelSlot = false;    // some recording slot holds the current channel
};

ViewAction tvKeyAction(intptr_t key, const ViewFacts& f);
ViewAction dvrKeyAction(intptr_t key, const ViewFacts& f);
// The notice a failed zap shows: 16 when some input could receive the channel (`receivers`, bit i for
// input i) and every one of them is busy recording (`busy`); 15 otherwise.
int32_t zapNoticeCode(uint32_t receivers, uint32_t busy);
