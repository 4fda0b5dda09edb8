// The manager on the headless screen: notices (precedence, pending, re-show, time-out, blinking),
// keys through a notice, nesting, standby and wake, the no-signal debounce, the indicator and the PIN
// dialog.
#include <string>

#include "app/osd/osd_indicator.h"
#include "app/osd/osd_jobs.h"
#include "app/osd/osd_state.h"
#include "app/viewing/tv_state.h"
#include "devices/panel/front_panel.h"
#include "gui/core/event_delivery.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "gui/windows/windows_text.h"
#include "runtime/input/input.h"
#include "unit/osd/osd_fixture.h"

namespace {

using Osd = OsdTest;

// The text the notice prompt shows; `want` itself where this build made no string bundles.
std::string promptText(OSDManager* m, const std::string& want) {
  const char16_t* probe = resBundleString(STR_NOTICE_NO_SIGNAL);
  if (!probe || !*probe) return want;
  MessagePrompt* p = osdNoticePrompt(m);
  return p && widgetIsShown(p) ? windowsUtf8(p->text.c_str()) : std::string();
}

TEST_F(Osd, IsTheFocusedRootAndASecondManagerCannotBeBuilt) {
  EXPECT_EQ(appGetOSDManager(), m);
  EXPECT_EQ(object_create<OSDManager>(), nullptr);
  EXPECT_EQ(desktopFocus(desktop), m);
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
  EXPECT_NE(object_as<TVOSDState>(m->current), nullptr);
}

TEST_F(Osd, AHigherNoticeTakesOverALowerOneWaitsAndEachComesBackInTurn) {
  osdShowNotice(m, kNoticeNoChannel, 0, nullptr, 0, nullptr, 0);
  EXPECT_EQ(shown(), kNoticeNoChannel);
  EXPECT_EQ(promptText(m, "No channel available"), "No channel available");  // from the bundle
  osdShowNotice(m, kNoticeRecordingRuns, 0, nullptr, 0, nullptr, 0);
  EXPECT_EQ(shown(), kNoticeNoChannel);
  EXPECT_TRUE(pending(kNoticeRecordingRuns));
  osdShowNotice(m, kNoticeNoSignal, kNoticeStays, nullptr, 0, nullptr, 0);
  EXPECT_EQ(shown(), kNoticeNoSignal);
  EXPECT_EQ(promptText(m, "No signal"), "No signal");  // a built-in id, read from the bundle
  EXPECT_TRUE(pending(kNoticeNoChannel));
  // Code 3 hides; the pending notices come back highest first as each one goes.
  post(kAppNotice, kNoticeHide);
  cycles(1);
  osdShowPendingNotices(m);
  EXPECT_EQ(shown(), kNoticeNoChannel);
  EXPECT_TRUE(pending(kNoticeRecordingRuns));
  cycles(31);  // the configured OSD time-out (3 s) hides it, and the prompt brings the next one
  EXPECT_EQ(shown(), kNoticeRecordingRuns);
  cycles(31);
  EXPECT_EQ(shown(), -1);
  EXPECT_FALSE(pending(kNoticeRecordingRuns));
}

TEST_F(Osd, TheNoticePromptOutlivesItsTimeOutAndClosingPopUps) {
  osdShowNotice(m, kNoticeNoChannel, 1, nullptr, 0, nullptr, 0);
  const uint32_t prompt = m->noticePrompt;
  cycles(11);
  EXPECT_EQ(shown(), -1);
  ASSERT_NE(osdNoticePrompt(m), nullptr);
  EXPECT_EQ(m->noticePrompt, prompt);
  // A screen opening: a transient notice goes for good, the no-signal notice comes back.
  osdShowNotice(m, kNoticeNoSignal, kNoticeStays, nullptr, 0, nullptr, 0);
  EXPECT_EQ(shown(), kNoticeNoSignal);
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  EXPECT_EQ(shown(), -1);
  EXPECT_TRUE(pending(kNoticeNoSignal));
  EXPECT_EQ(m->noticePrompt, prompt);
  focusSend(m, kFocusGained);
  EXPECT_EQ(shown(), kNoticeNoSignal);
  osdShowNotice(m, kNoticeNoChannel, 0, nullptr, 0, nullptr, 0);
  osdSuspendNotice(m);
  EXPECT_TRUE(pending(kNoticeNoSignal));
}

TEST_F(Osd, KeysPassThroughANoticeToTheManager) {
  osdShowNotice(m, kNoticeRecordingRuns, 0, nullptr, 0, nullptr, 0);
  ASSERT_EQ(shown(), kNoticeRecordingRuns);
  ASSERT_EQ(desktopFocus(desktop), widgetTopLevel(osdNoticePrompt(m)));
  // With no channels the TV state tells an empty list: the key reached it under the notice.
  EXPECT_EQ(press(kKeyList), 1);
  EXPECT_EQ(shown(), kNoticeNoChannel);
  osdHideNotice(m);
  EXPECT_EQ(press(kKeyEpg), 1);
  EXPECT_EQ(shown(), kNoticeGuideEmpty);
  osdHideNotice(m);
  // The TV state zaps; with no channels it tells so.
  EXPECT_EQ(press(kKeyChUp), 1);
  EXPECT_EQ(shown(), kNoticeNoChannel);
}

TEST_F(Osd, AFormattedNoticeBlinksWhileShownAndCallsBackWhenHidden) {
  static std::vector<intptr_t> calls;
  calls.clear();
  auto callback = [](intptr_t a, intptr_t b, intptr_t argument) { calls.insert(calls.end(), {a, b, argument}); };
  osdShowNotice(m, kNoticeCallback, 5, nullptr, 0, callback, 42);
  EXPECT_EQ(shown(), kNoticeCallback);
  EXPECT_EQ(m->blinkListener->tickPeriod, kBlinkMs);
  cycles(10);
  EXPECT_EQ(shown(), kNoticeCallback);
  osdHideNotice(m);
  EXPECT_EQ(calls, (std::vector<intptr_t>{0, 0, 42}));
  cycles(10);
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Osd, ApplicationsNestAndOnlyTheLastOneReturnsToViewing) {
  struct Case {
    bool recording;
    int32_t after;
  } cases[] = {{false, OSD_STATE_TV}, {true, OSD_STATE_DVR}};
  for (const Case& c : cases) {
    recordingDouble().recording = c.recording;
    osdEnterApplication(m);
    osdEnterApplication(m);
    EXPECT_EQ(m->stateId, OSD_STATE_APPLICATION);
    EXPECT_EQ(m->nesting, 2);
    // Notices without their place in an application wait; 25-29 show.
    osdShowNotice(m, kNoticeNoChannel, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(shown(), -1);
    osdLeaveApplication(m, 0);
    EXPECT_EQ(m->stateId, OSD_STATE_APPLICATION);
    osdLeaveApplication(m, 0);
    EXPECT_EQ(m->stateId, c.after);
    EXPECT_EQ(m->nesting, 0);
    osdLeaveApplication(m, 0);  // one too many: nothing
    EXPECT_EQ(m->nesting, 0);
    osdHideNotice(m);
  }
}

TEST_F(Osd, StandbyNeverBlocksAndWakeRunsTheStartUp) {
  struct Case {
    int64_t nextTimer;
    int32_t panelMode;
  } cases[] = {{-1, 1}, {600, 3}};
  for (const Case& c : cases) {
    recordingDouble().nextTimer = c.nextTimer;
    osdShowNotice(m, kNoticeNoSignal, kNoticeStays, nullptr, 0, nullptr, 0);
    ASSERT_EQ(shown(), kNoticeNoSignal);
    power_setOn(0);
    post(kEventStandbyEntered);
    cycles(1);
    osdJobsDrain();  // the tuners stop on the jobs' task
    EXPECT_EQ(m->standbyInProgress, 0);
    EXPECT_EQ(fp_powerMode(), c.panelMode);
    EXPECT_EQ(noticeShownCode(m->notices), -1);
    EXPECT_EQ(m->clockListener->tickPeriod, kClockMs);  // the front-panel clock
    // Off: notices wait, the event task goes on.
    osdShowNotice(m, kNoticeNoChannel, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(shown(), -1);
    power_setOn(1);
    post(kEventStandbyLeft);
    cycles(1);
    EXPECT_EQ(fp_powerMode(), 0);
    EXPECT_TRUE(osdStartupFinished());
    // No channel to put on air: the start-up end tells it; the notice suspended by standby waits
    // and comes back when that one has gone.
    EXPECT_EQ(shown(), kNoticeNoChannel);
    EXPECT_TRUE(pending(kNoticeNoSignal));
    cycles(31);
    EXPECT_EQ(shown(), kNoticeNoSignal);
    osdHideNotice(m);
  }
}

TEST_F(Osd, NoSignalShowsOnlyAfterTheDebounceAndALockCancelsIt) {
  devices.lock = false;
  // Reported again and again (as the channel bar does): the debounce is not pushed back.
  post(kAppNotice, kNoticeNoSignal, 0);
  for (int i = 0; i < 8; i++) {
    cycles(1);
    post(kAppNotice, kNoticeNoSignal, 0);
  }
  EXPECT_EQ(noticeShownCode(m->notices), -1);
  cycles(3);
  EXPECT_EQ(shown(), kNoticeNoSignal);
  EXPECT_EQ(osdSignalWatch().tuner, 0);
  // The lock comes back: the callback only posts, the manager hides the notice on its task.
  devices.lock = true;
  osd_tunerStatus(0, 1);
  EXPECT_EQ(noticeShownCode(m->notices), kNoticeNoSignal);
  EXPECT_EQ(shown(), -1);
  EXPECT_FALSE(osdSignalWatch().noSignalEligible[0]);

  // A lock within the second cancels the notice before it shows.
  osd_tunerStatus(1, 9);  // no short circuit was reported: nothing
  post(kAppNotice, kNoticeNoSignal, 1);
  cycles(2);
  EXPECT_EQ(osdSignalWatch().pending, 1);
  osd_tunerStatus(1, 1);
  cycles(12);
  EXPECT_EQ(shown(), -1);
  EXPECT_EQ(osdSignalWatch().pending, -1);
  osd_tunerStatus(5, 6);  // no such tuner
  EXPECT_EQ(shown(), -1);
}

TEST_F(Osd, AShortCircuitNamesItsTunerUntilItIsOver) {
  osd_tunerStatus(1, 6);
  cycles(1);
  EXPECT_EQ(shown(), kNoticeShortCircuit2);
  EXPECT_EQ(promptText(m, "Antenna short circuit on tuner 2"), "Antenna short circuit on tuner 2");
  osd_tunerStatus(1, 9);
  EXPECT_EQ(shown(), -1);
  EXPECT_FALSE(osdSignalWatch().shortCircuit[1]);
}

TEST_F(Osd, TheIndicatorShowsForTwoSecondsAndAWrapLeadsToTheFastestSpeed) {
  OSDStateIndicator* ind = m->indicator;
  ASSERT_NE(ind, nullptr);
  osdIndicate(m, kIndicatePlay);
  EXPECT_TRUE(widgetIsShown(ind));
  EXPECT_EQ(desktopFocus(desktop), m);  // it never takes the focus
  cycles(21);
  EXPECT_FALSE(widgetIsShown(ind));
  osdIndicate(m, kIndicateRewindWrap);
  EXPECT_EQ(ind->code, kIndicateRewindWrap);
  cycles(5);
  EXPECT_EQ(ind->code, kIndicateRewind8);
  EXPECT_TRUE(widgetIsShown(ind));
  osdIndicate(m, kIndicateFrozen);  // stays
  cycles(30);
  EXPECT_TRUE(widgetIsShown(ind));
  osdIndicate(m, kIndicateHide);
  EXPECT_FALSE(widgetIsShown(ind));
}

TEST_F(Osd, ThePinDialogAcceptsTheConfiguredPinOrTheMasterNumber) {
  static int granted;
  auto callback = [](void*, int32_t g, void*) { return granted = g, 0; };
  struct Case {
    const char* digits;
    int32_t retry;
    int grantedAfter;
    bool dialogStays;
  } cases[] = {{"0000", 0, 1, false}, {"9999", 0, 1, false}, {"1234", 1, -1, true}, {"1234", 0, -1, false}};
  for (const Case& c : cases) {
    granted = -1;
    pinSetRequired(1);
    pinRequest(callback, nullptr, 0, c.retry, nullptr);
    Widget* dialog = desktopFocus(desktop);
    ASSERT_NE(dialog, m) << c.digits;
    const uint32_t serial = dialog->serial;
    for (const char* d = c.digits; *d; d++) press(*d);
    press(kKeyOk);
    EXPECT_EQ(granted, c.grantedAfter) << c.digits;
    // A wrong PIN is told in a message of its own.
    Widget* top = desktopTopWindow(desktop);
    if (c.grantedAfter < 0 && top && top != m) widgetDestroy(top);
    const bool stays = live_find(serial) == dialog && widgetIsShown(dialog);
    EXPECT_EQ(stays, c.dialogStays) << c.digits;
    post(kAppClosePinDialog);
    cycles(1);
  }
}

}  // namespace
