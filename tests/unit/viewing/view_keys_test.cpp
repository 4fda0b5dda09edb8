// The key tables of the TV and the recording/playback states, the teletext page entry and the rule
// of the notice after a failed zap, as tables of cases.
#include "app/viewing/view_keys.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/viewing/sleep_timer.h"
#include "app/viewing/ttx_state.h"
#include "gui/core/app_events.h"
#include "gui/core/keys.h"

namespace {

using A = ViewAction;
using Facts = std::function<void(ViewFacts&)>;

// Key is an intptr_t so both key codes and typed characters such as 'p' fit. facts changes a
// default-built ViewFacts before the table is asked.
struct KeyCase {
  const char* what;
  intptr_t key;
  Facts facts;
  ViewAction expected;
};

// Leaves every fact at its default.
void none(ViewFacts&) {}

TEST(ViewKeys, TheTvTable) {
  // Each case changes only the facts it names. The same key can split on them: OK hides a shown
  // bar but opens the list when the service is not normal, and the guide key gives a playback
  // notice unless a timeshift is also on.
  const KeyCase cases[] = {
      {"recall", kKeyBack, none, A::Recall},
      {"recall asks to stop a timeshift", kKeyRecall, [](ViewFacts& f) { f.timeshift = true; }, A::StopTimeshiftPrompt},
      {"OK hides a shown bar", kKeyOk, [](ViewFacts& f) { f.barShown = true; }, A::HideBar},
      {"OK on radio opens the list", kKeyOk, [](ViewFacts& f) { f.barShown = true, f.normal = false; }, A::OpenList},
      {"OK without a bar opens the list", kKeyOk, none, A::OpenList},
      {"list without channels", kKeyList, [](ViewFacts& f) { f.hasChannels = false; }, A::NoticeNoChannel},
      {"list in an application", kKeyList, [](ViewFacts& f) { f.state = OSD_STATE_APPLICATION; }, A::Consumed},
      {"EXIT with the bar", kKeyExit, [](ViewFacts& f) { f.barShown = true; }, A::BarExit},
      {"EXIT without the bar", kKeyExit, none, A::Pass},
      {"left is volume down", kKeyLeft, none, A::VolumeDown},
      {"right is volume up", kKeyRight, none, A::VolumeUp},
      {"mute", kKeyMute, none, A::Mute},
      {"up zaps", kKeyUp, none, A::ChannelUp},
      {"channel down", kKeyChDown, none, A::ChannelDown},
      {"group up", kKeyGroupUp, none, A::GroupUp},
      {"P with a store", kKeyLetterP, [](ViewFacts& f) { f.storeMounted = true; }, A::OpenRecordings},
      {"typed p without a store", 'p', none, A::NoticeNoStore},
      {"green without CI", kKeyColour2, none, A::Consumed},
      {"teletext", kKeyText, none, A::TeletextOn},
      {"guide without channels", kKeyEpg, [](ViewFacts& f) { f.hasChannels = false; }, A::NoticeGuideEmpty},
      {"guide during playback", kKeyEpg, [](ViewFacts& f) { f.playback = true; }, A::NoticePlayback},
      {"guide during timeshift", kKeyEpg, [](ViewFacts& f) { f.playback = f.timeshift = true; }, A::OpenGuide},
      {"info", kKeyInfo, none, A::ToggleBar},
      {"menu", kKeyMenu, none, A::OpenMainMenu},
      {"menu while recording", kKeyMenu, [](ViewFacts& f) { f.recording = true; }, A::Refuse},
      {"signal information", kKeySatInfo, none, A::OpenSatInfo},
      {"signal information without transponder", kKeySatInfo, [](ViewFacts& f) { f.transponder = false; },
       A::NoticeNoTransponder},
      {"source during playback", kKeySource, [](ViewFacts& f) { f.playback = true; }, A::Refuse},
      {"mosaic", kKeyMosaic, none, A::Mosaic},
      {"sleep", kKeySleep, none, A::Sleep},
      {"TV/radio", kKeyTvRadio, none, A::TvRadio},
      {"subtitles", kKeySubtitle, none, A::Subtitles},
      {"audio without channels", kKeyAudio, [](ViewFacts& f) { f.hasChannels = false; }, A::NoticeNoChannel},
      {"zoom during playback", kKeyZoom, [](ViewFacts& f) { f.playback = true; }, A::Refuse},
      {"favourites", kKeyFav, none, A::Favourites},
      {"pause starts the timeshift", kKeyPause, none, A::Timeshift},
      {"pause on a mosaic service", kKeyPause, [](ViewFacts& f) { f.mosaic = true; }, A::Consumed},
      {"stop freezes", kKeyStop, none, A::Freeze},
      {"stop during playback", kKeyStop, [](ViewFacts& f) { f.playback = true; }, A::Refuse},
      {"record", kKeyRecord, none, A::RecordInstant},
      {"record while recording", kKeyRecord, [](ViewFacts& f) { f.realRecording = true; }, A::NoticeRecordingAlready},
      {"red goes on", kKeyColour1, none, A::Pass},
      {"rewind goes on", kKeyRewind, none, A::Pass},
  };
  for (const KeyCase& c : cases) {
    ViewFacts f;
    c.facts(f);
    // A fresh ViewFacts for each case keeps one case's facts from leaking into the next.
    EXPECT_EQ(tvKeyAction(c.key, f), c.expected) << c.what;
  }
}

TEST(ViewKeys, TheRecordingAndPlaybackTable) {
  // A timeshift sets playback, timeshift and recording together, so cases can tell it apart from
  // plain playback: blue and stop act on playback but are consumed or prompt during a timeshift.
  auto playing = [](ViewFacts& f) { f.playback = true; };
  auto timeshift = [](ViewFacts& f) { f.playback = f.timeshift = f.recording = true; };
  const KeyCase cases[] = {
      {"channel up is checked", kKeyChUp, playing, A::ZapCheck},
      {"group down is checked", kKeyGroupDown, playing, A::ZapCheck},
      {"up goes to the jump window", kKeyUp, [](ViewFacts& f) { f.jumpShown = true; }, A::ToJumpWindow},
      {"up without it is checked", kKeyUp, playing, A::ZapCheck},
      {"OK to the jump window", kKeyOk, [](ViewFacts& f) { f.jumpShown = true; }, A::ToJumpWindow},
      {"OK otherwise as TV", kKeyOk, playing, A::OpenList},
      {"left rewinds", kKeyLeft, playing, A::Rewind},
      {"right winds on", kKeyForward, playing, A::Forward},
      {"volume keys as TV", kKeyVolUp, playing, A::VolumeUp},
      {"P during timeshift", kKeyLetterP, timeshift, A::StopTimeshiftPrompt},
      {"blue during playback", kKeyColour4, playing, A::TimeshiftPlayToggle},
      {"blue during timeshift", kKeyColour4, timeshift, A::Consumed},
      {"teletext during playback", kKeyText, playing, A::Refuse},
      {"teletext while recording", kKeyText, [](ViewFacts& f) { f.recording = true; }, A::TeletextOn},
      {"menu is refused", kKeyMenu, none, A::Refuse},
      {"source is refused", kKeySource, none, A::Refuse},
      {"zoom during playback", kKeyZoom, playing, A::Refuse},
      {"audio while recording", kKeyAudio, [](ViewFacts& f) { f.recording = true; }, A::Audio},
      {"pause", kKeyPause, playing, A::PauseResume},
      {"stop during timeshift", kKeyStop, timeshift, A::StopTimeshiftPrompt},
      {"stop during playback", kKeyStop, playing, A::StopPlayer},
      {"stop with nothing running freezes", kKeyStop, none, A::Freeze},
      {"record with a slot", kKeyRecord, [](ViewFacts& f) { f.channelSlot = true; }, A::RecordTime},
      {"skip forward", kKeySkipForward, playing, A::SkipForward},
      {"skip with nothing played", kKeySkipBack, [](ViewFacts& f) { f.recording = true; }, A::Consumed},
      {"jump", kKeyJump, playing, A::OpenJump},
      {"jump while paused", kKeyJump, [](ViewFacts& f) { f.playback = f.paused = true; }, A::Consumed},
      {"guide as TV", kKeyEpg, playing, A::NoticePlayback},
  };
  for (const KeyCase& c : cases) {
    ViewFacts f;
    // The DVR state is set before the case's facts, so a case could still override it.
    f.state = OSD_STATE_DVR;
    c.facts(f);
    EXPECT_EQ(dvrKeyAction(c.key, f), c.expected) << c.what;
  }
}

TEST(ViewKeys, TeletextPagesAreTypedAndStepped) {
  struct Case {
    const char* what;
    const char* start;  // the page before
    std::vector<intptr_t> keys;
    int32_t requested;  // the last page asked for; 0 none
    int32_t page;       // the buffer after
  };
  // A requested value of 0 means no request was made. With '2' typed, a step key asks for nothing
  // and the number check is skipped. Leading 9 and 0 are dropped, so the keys 9 0 2 5 0 give 250.
  const Case cases[] = {
      {"three digits ask for the page", "100", {'1', '2', '3'}, 123, 123},
      {"a first 0 or 9 is ignored", "100", {'9', '0', '2', '5', '0'}, 250, 250},
      {"up from 899 wraps to 100", "899", {kKeyChUp}, 100, 100},
      {"down from 100 wraps to 899", "100", {kKeyDown}, 899, 899},
      {"up steps", "123", {kKeyUp}, 124, 124},
      {"steps wait for a number being typed", "100", {'2', kKeyChUp}, 0, 0},
      {"red follows the first colour link", "100", {kKeyColour1}, kTtxLinkRed, 100},
      {"blue the last", "100", {kKeyColour4}, kTtxLinkBlue, 100},
  };
  for (const Case& c : cases) {
    TtxPage page;
    // Copies just the three digit characters of start; the terminator is not copied.
    for (int i = 0; i < 3; ++i) page.digits[i] = c.start[i];
    int32_t requested = 0;
    for (intptr_t key : c.keys)
      if (TtxAction a = ttxKey(page, key); a.kind == TtxAction::Request) requested = a.page;
    EXPECT_EQ(requested, c.requested) << c.what;
    // A page of 0 skips the buffer check for cases where the typed number is incomplete.
    if (c.page) {
      EXPECT_EQ(ttxNumber(page), c.page) << c.what;
    }
  }
  // The screen's address places: the page, or the digits typed so far.
  TtxPage page;
  char label[8];
  // An untyped page shows 100. Each typed digit fills the label from the left, with '-' for the
  // places still open. ttxReset clears the typing so each entry starts fresh.
  for (auto [keys, shown] : {std::pair{"", "100"}, {"2", "2--"}, {"25", "25-"}, {"257", "257"}}) {
    for (const char* k = keys; *k; ++k) ttxKey(page, *k);
    ttxLabel(page, label);
    EXPECT_STREQ(label, shown) << keys;
    ttxReset(page);
  }
  // Keys outside page entry give their own actions: EXIT leaves, left lowers the volume, mute
  // mutes, and the guide key is passed on.
  EXPECT_EQ(ttxKey(page, kKeyExit).kind, TtxAction::Leave);
  EXPECT_EQ(ttxKey(page, kKeyLeft).kind, TtxAction::VolumeDown);
  EXPECT_EQ(ttxKey(page, kKeyMute).kind, TtxAction::Mute);
  EXPECT_EQ(ttxKey(page, kKeyEpg).kind, TtxAction::Pass);
}

TEST(ViewKeys, AFailedZapBlamesTheTunersOnlyWhenAllThatCouldReceiveRecord) {
  struct Case {
    uint32_t receivers, busy;
    int32_t notice;
  };
  const Case cases[] = {
      {0b11, 0b11, kNoticeTunerBusy},  // both could, both record
      {0b01, 0b01, kNoticeTunerBusy},  // only the first could, it records
      {0b11, 0b01, kNoticeNoChannel},  // the second is free
      {0b00, 0b11, kNoticeNoChannel},  // no input receives it at all
      {0b10, 0b00, kNoticeNoChannel},
  };
  // Bit i stands for input i. The busy notice comes only when at least one input could receive the
  // channel and every such input is in busy; with no receiving input at all, the notice is no
  // channel.
  for (const Case& c : cases) EXPECT_EQ(zapNoticeCode(c.receivers, c.busy), c.notice) << c.receivers << " " << c.busy;
}

TEST(ViewKeys, TheSleepTimeStepsByAQuarterHourAndWrapsThroughOff) {
  // Steps are 15 minutes between 0 and 120 and wrap both ways through 0, so 120 + 15 gives off and
  // off - 15 gives 120.
  EXPECT_EQ(sleepStep(0, 1), 15);
  EXPECT_EQ(sleepStep(105, 1), 120);
  EXPECT_EQ(sleepStep(120, 1), 0);
  EXPECT_EQ(sleepStep(0, -1), 120);
  EXPECT_EQ(sleepStep(15, -1), 0);
  // A running sleep timer opens on the quarter hour its minutes left round to, never on off.
  EXPECT_EQ(sleepChoiceFor(0), 0);
  // Takes seconds and rounds to the nearest quarter hour: 37 minutes is 7 from 30 and 8 from 45,
  // so it gives 30, while 38 gives 45. One minute gives 15, and 300 minutes is capped at 120.
  EXPECT_EQ(sleepChoiceFor(60), 15);
  EXPECT_EQ(sleepChoiceFor(37 * 60), 30);
  EXPECT_EQ(sleepChoiceFor(38 * 60), 45);
  EXPECT_EQ(sleepChoiceFor(300 * 60), 120);
}

}  // namespace
