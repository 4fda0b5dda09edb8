#pragma once
// The receiver application's vocabulary, shared by the on-screen manager (which handles these events)
// and the parts below it that post them (TV control, the scheduler, recording, the screens): event
// kinds, notice codes, viewing-state ids and state-indicator codes. Events are posted to the Desktop.
#include <cstdint>

enum AppEventKind : int32_t {
  kAppStartInstallation = 13,  // p1: 0 at start-up, 1 from the settings
  kAppInstallationDone = 14,
  kAppNotice = 15,      // p1: notice code, p2, p3 (, p4): arguments
  kAppPinRequest = 16,  // p1: the PIN request record
  kAppPinDialogGone = 17,
  kAppSearchStart = 18,  // to a channel-search result window: build the transport list and start
  kAppPlaybackEnded = 20,
  kAppRecordingError = 21,  // p1: device number of a recording slot
  kAppTvRequest = 22,       // p1: passed to TV control
  kAppChannelSearch = 23,   // payload: passed to the running channel search
  kAppTimerPrompt = 24,     // p1
  kAppSubtitleRequest = 25,
  kAppSoftwareCheck = 26,
  kAppReshowChannelBar = 28,
  kAppUpdateHeader = 30,  // p1: 64-byte header
  kAppRepostNotice = 31,  // p1: notice code
  kAppTvRequest32 = 32,
  kAppTvRequest34 = 34,
  kAppLanguageChanged = 42,  // p1: language (16 bits)
  kAppStoreFlush = 44,
  kAppDestroyWindow = 45,  // p1: the window
  kAppRefreshChannelBar = 46,
  kAppTvRequest47 = 47,
  kAppClosePinDialog = 48,
  kAppStartupWaitOver = 49,
  kAppDeferredCall = 50,       // p1: {function, argument}
  kAppRecordingTimeOver = 51,  // p1: recording id
  kAppTunerStatus = 53,        // p1: tuner, p2: status (posted by the tuner-status callback)
  kAppParentalHold = 54,       // p1: channel id, p2: 1 held back by the parental check, 0 the hold ended
};

// Notice codes: a higher code takes precedence over a lower one.
enum NoticeCode : int32_t {
  kNoticeReevaluate = 0,  // channel change: re-check the signal notices (never shown)
  kNoticeCiWait = 1,
  kNoticeTv2 = 2,
  kNoticeHide = 3,
  kNoticeTv4 = 4,
  kNoticeTv5 = 5,
  kNoticeTv6 = 6,
  kNoticeTv7 = 7,
  kNoticeTv8 = 8,
  kNoticeTv9 = 9,
  kNoticePlaybackRuns = 10,
  kNoticeRecordingRuns = 11,
  kNoticeNoTransponder = 12,
  kNoticeNoTransponder13 = 13,
  kNoticeGuideEmpty = 14,
  kNoticeNoChannel = 15,
  kNoticeTunerBusy = 16,
  kNoticeNoTeletext = 17,
  kNoticeRecordingShortened = 18,
  kNoticeNoSpace = 19,
  kNoticeTv20 = 20,
  kNoticeNoStore = 21,
  kNoticeRecordingAlready = 22,
  kNoticeFreeText = 23,
  kNoticeNoSignal = 24,
  kNoticeShortCircuit = 25,
  kNoticeShortCircuit1 = 26,
  kNoticeShortCircuit2 = 27,
  kNoticeFinal = 28,
  kNoticeCallback = 29,
  kNoticeCount = 30,
};

enum OsdStateId : int32_t {
  OSD_STATE_TV = 0,
  OSD_STATE_SUBTITLE = 1,
  OSD_STATE_TELETEXT = 2,
  OSD_STATE_ZOOM = 3,
  OSD_STATE_FREEZE = 4,
  OSD_STATE_SOURCE = 5,
  OSD_STATE_MOSAIC = 6,
  OSD_STATE_APPLICATION = 7,
  OSD_STATE_DVR = 8,
  OSD_STATE_INSTALLATION = 9,
  OSD_STATE_TTX_SUBTITLE = 10,
};

// State-indicator codes (the icon at the top right).
enum IndicatorCode : int32_t {
  kIndicateHide = 0,
  kIndicateFrozen = 1,
  kIndicatePause = 2,
  kIndicateRecordSelector = 3,
  kIndicatePlay = 4,
  kIndicateRecordOrResume = 5,
  kIndicateStartedFromList = 6,
  kIndicateRewind2 = 7,
  kIndicateRewind4 = 8,
  kIndicateRewind8 = 9,
  kIndicateRewindWrap = 10,
  kIndicateForward2 = 11,
  kIndicateForward4 = 12,
  kIndicateForward8 = 13,
  kIndicateForwardWrap = 14,
  kIndicateMark = 15,
  kIndicateSkipBack = 16,
  kIndicateSkipForward = 17,
  kIndicateSubtitlesOn = 18,
  kIndicateSubtitlesOff = 19,
  kIndicatePlayTimeshift = 20,
  kIndicateCiOn = 21,
  kIndicateCiOff = 22,
};
