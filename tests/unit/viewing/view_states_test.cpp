// The viewing states in the on-screen manager over TV control's doubles: digit entry, zapping with the
// channel bar, recall, volume and mute, the notice of a zap that cannot be done, freeze, the state
// following the player, and the memory given back.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "app/channelbar/bar_keys.h"
#include "app/channelbar/channel_bar.h"
#include "app/channelbar/channelbar_register.h"
#include "app/channelbar/link_dialog.h"
#include "app/channelbar/status_box.h"
#include "app/channelbar/volume_control.h"
#include "app/osd/osd_hooks.h"
#include "app/osd/osd_indicator.h"
#include "app/osd/osd_jobs.h"
#include "app/osd/osd_manager.h"
#include "app/osd/osd_screens.h"
#include "app/osd/osd_state.h"
#include "app/viewing/mosaic_dialog.h"
#include "app/viewing/record_selectors.h"
#include "app/viewing/tv_state.h"
#include "app/viewing/view_actions.h"
#include "app/viewing/view_record.h"
#include "app/viewing/view_states_register.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/tv/tv_slots.h"
#include "devices/demux/section_crc.h"
#include "devices/dvr/dvr.h"
#include "devices/storage/storage.h"
#include "gui/core/event_delivery.h"
#include "gui/core/gui_lock.h"
#include "gui/windows/digit_bar.h"
#include "gui/windows/scrollable_menu.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/playback_dialogs.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_control.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer.h"
#include "pvr/timers/timer_store.h"
#include "runtime/input/input.h"
#include "runtime/time/clock.h"
#include "support/eit_build.h"
#include "viewing_fixture.h"

namespace {

struct Running {
  bool recording = false, playback = false;
};
Running& running() {
  static Running r;
  return r;
}

// While it lives, TV control's recorder finds recordings in the catalogue; the former one comes back.
struct CatalogueFinder {
  TvRecorder before = tvRecorder();
  CatalogueFinder() {
    TvRecorder finder = before;
    finder.find = [](uint32_t id, const char*) -> TvRecordingRef { return catalogueFind(id); };
    tvSetRecorder(finder);
  }
  ~CatalogueFinder() { tvSetRecorder(before); }
};

// An instant recording of channel 11, started and stopped at once.
RecordingRef stoppedRecording() {
  RecordingTimer timer;
  timer.channelId = 11;
  timer.start = clock_now();
  RecordingRef r;
  if (recordingStartAt(timer, kRecInstant, 0, "", timer.start, &r) != 1) return nullptr;
  recordingStop(r, false, false);
  return r;
}

class ViewStates : public ViewingTest {
 protected:
  void SetUp() override {
    ViewingTest::SetUp();
    // What the toolkit keeps for the life of the process once used (looks, the digit images) is
    // brought up by a first round, before the pools are counted.
    static bool warmedUp = false;
    if (!warmedUp) {
      warmedUp = true;
      channelBar_register();
      viewStates_register();
      power_setOn(1);
      OSDManager* first = appGetOSDManager();
      desktopShowAndFocus(desktop, first);
      osdShowChannelBar(first, 0, 0);
      volumeControlRefresh(volumeControlInstance());
      viewDigitBar(first);  // its look, without a channel change
      if (Widget* menu = osdOpenScreen(RecordTypeSelector::kClassId)) widgetDestroy(menu);  // the menu's look
      if (Widget* window = osdOpenScreen(MosaicDialog::kClassId)) widgetDestroy(window);    // the window's look
      cycles(2);
      waitFor([] { return !tvChanging(); });
      while (eventQueueLength() > 0) eventManagerRunCycle();
      osdManagerDestroy();
      ViewingTest::TearDown();
    }
    while (eventQueueLength() > 0) eventManagerRunCycle();
    // Nothing left over on the Desktop by what TV control posted before.
    for (uint32_t serial : containerChildSerials(desktop))
      if (Widget* left = containerFindChild(desktop, serial)) widgetDestroy(left);
    timerCount();  // the timer store opens on first use and lives as long as the store
    objectsBefore = pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse;
    running() = {};
    OsdRecordingQueries q;
    q.recordingRuns = [] { return running().recording; };
    q.playbackRuns = [] { return running().playback; };
    osd_setRecordingQueries(q);
    channelBar_register();
    viewStates_register();
    power_setOn(1);
    m = appGetOSDManager();
    ASSERT_NE(m, nullptr);
    desktopShowAndFocus(desktop, m);
    cycles(2);
  }
  void TearDown() override {
    // What the keys and TV control posted runs while the manager is still there.
    waitFor([] { return !tvChanging(); });
    while (eventQueueLength() > 0) eventManagerRunCycle();
    osdManagerDestroy();

    osd_setRecordingQueries({});
    ViewingTest::TearDown();
    EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse, objectsBefore);
  }
  // A key to whatever has the focus (the manager, or the channel bar that hands it on); then the
  // work it gave the jobs' task and the events it posted.
  void key(intptr_t code) {
    press(code);
    osdJobsDrain();
    cycles(2);
  }
  // A key straight to the current state: 1 when it took it.
  int stateKey(intptr_t code) {
    UiEvent e;
    e.kind = kEventKey;
    e.p[0] = code;
    e.p[1] = kKeyPressed;
    return m->current->handleKey(m, &e);
  }
  // Waits until the change to the channel asked for last is carried out.
  void settle() {
    ASSERT_TRUE(waitFor([] {
      TvPath* main = tvMainPath();
      return !tvChanging() && main && main->channelId == currentId();
    }));
  }
  ChannelBar* bar() { return object_as<ChannelBar>(m->channelBar); }
  bool barShown() { return bar() && widgetIsShown(bar()); }
  int32_t notice() {
    cycles(1);
    return noticeShownCode(m->notices);
  }

  OSDManager* m = nullptr;
  // The objects the manager, its states and their windows are made of. (TV control, whose working
  // memory is counted in the application pool, lives until the fixture's end.)
  int64_t objectsBefore = 0;
};

TEST_F(ViewStates, TheManagerHasItsThreeStatesAndTheTvOneIsCurrent) {
  EXPECT_NE(object_as<TVOSDState>(m->current), nullptr);
  EXPECT_NE(m->states[OSD_STATE_DVR], nullptr);
  EXPECT_NE(m->states[OSD_STATE_TELETEXT], nullptr);
  for (OSDState* s : {m->states[OSD_STATE_TV], m->states[OSD_STATE_DVR], m->states[OSD_STATE_TELETEXT]})
    EXPECT_EQ(s->value, 1000);
}

TEST_F(ViewStates, ChannelKeysZapWithTheBarAndRecallGoesBack) {
  watch(11);
  key(kKeyChUp);
  settle();
  EXPECT_EQ(currentId(), 12u);
  EXPECT_TRUE(barShown());
  EXPECT_EQ(bar()->channelId, 12u);
  // The bar has the focus now and hands the channel keys on.
  key(kKeyChUp);
  settle();
  EXPECT_EQ(currentId(), 13u);
  EXPECT_EQ(bar()->channelId, 13u);
  key(kKeyDown);
  settle();
  EXPECT_EQ(currentId(), 12u);
  key(kKeyBack);
  settle();
  EXPECT_EQ(currentId(), 13u);
  // INFO hides the bar, EXIT with no bar goes on.
  key(kKeyInfo);
  EXPECT_FALSE(barShown());
  EXPECT_EQ(stateKey(kKeyExit), 0);
}

TEST_F(ViewStates, ADigitTunesThroughTheDigitBarAndALeadingZeroIsIgnored) {
  watch(11);
  key('0');
  DigitBar* digits = viewDigitBar(m);
  ASSERT_NE(digits, nullptr);
  EXPECT_TRUE(digits->digits.empty());
  // Only channel 4 begins with 4: the entry ends at once and the channel goes on air with its bar.
  key('4');
  settle();
  EXPECT_EQ(currentId(), 14u);
  EXPECT_TRUE(barShown());
  EXPECT_FALSE(widgetIsShown(digits));
}

TEST_F(ViewStates, VolumeAndMuteShowTheVolumeDisplay) {
  watch(11);
  if (tvMuted()) tvMuteToggle();
  tvSetVolume(30);
  key(kKeyVolUp);
  EXPECT_EQ(tvVolume(), 30 + tvVolumeStep());
  VolumeControl* v = volumeControlInstance();
  EXPECT_TRUE(widgetIsShown(v));
  key(kKeyMute);
  EXPECT_EQ(tvMuted(), 1);
  // Muted, the volume keys leave the level alone.
  key(kKeyLeft);
  EXPECT_EQ(tvControl()->volume, 30 + tvVolumeStep());
  key(kKeyMute);
  EXPECT_EQ(tvMuted(), 0);
}

TEST_F(ViewStates, AZapThatCannotBeDoneTellsWhetherTheTunersRecord) {
  watch(11);
  // Both inputs record: a channel of another transport cannot come on air, and they are to blame.
  for (int i = 0; i < kTvInputs; ++i) tvPath(i)->recording = true;
  EXPECT_EQ(viewTune(m, channel(15).get()), 0);
  EXPECT_EQ(notice(), kNoticeTunerBusy);
  for (int i = 0; i < kTvInputs; ++i) tvPath(i)->recording = false;
  osdHideNotice(m);
  // Nothing records, but no input receives a channel without a transport.
  Channel lost;
  lost.serial = 99;
  lost.number = 99;
  EXPECT_EQ(viewTune(m, &lost), 0);
  EXPECT_EQ(notice(), kNoticeNoChannel);
}

TEST_F(ViewStates, StopFreezesAndStopAgainReturnsToViewing) {
  watch(11);
  key(kKeyStop);
  EXPECT_EQ(m->stateId, OSD_STATE_FREEZE);
  key(kKeyStop);
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
}

TEST_F(ViewStates, TheSourceKeyHasNoOtherSourceOnTwoSatelliteInputsAndLeavesTheSourceState) {
  watch(11);
  // Both inputs take satellite: nothing to switch to; the key is taken and nothing changes.
  EXPECT_EQ(stateKey(kKeySource), 1);
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
  EXPECT_EQ(currentId(), 11u);
  EXPECT_LT(notice(), 0);
  // Left in the source state, the key goes back to viewing.
  osdSetState(m, OSD_STATE_SOURCE);
  EXPECT_EQ(stateKey(kKeySource), 1);
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
  // Radio: nothing at all.
  tvModeToggle();
  EXPECT_EQ(stateKey(kKeySource), 1);
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
  tvModeToggle();
}

TEST_F(ViewStates, TheMosaicTakesItsCellsInTurnAndEndsOnTheChosenOrTheFormerChannel) {
  watch(12);
  // Its task puts the cells' channels on air in turn; a round done, MOSAIC waits for the task's end and
  // puts the chosen cell's channel on air (the cursor starts on channel 12's cell: RIGHT gives 13).
  // EXIT, while the task is still at work, ends it too.
  for (const intptr_t end : {kKeyMosaic, kKeyExit}) {
    key(kKeyMosaic);
    ASSERT_EQ(m->stateId, OSD_STATE_MOSAIC);
    MosaicDialog* d = mosaicOpened();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cells, 6);
    if (end == kKeyMosaic) {
      ASSERT_TRUE(waitFor([d] { return mosaicRounds(d) >= 1; }));
    }
    key(kKeyRight);
    key(end);
    settle();
    EXPECT_EQ(mosaicOpened(), nullptr);
    EXPECT_EQ(m->stateId, OSD_STATE_TV);
    // MOSAIC: the chosen channel; EXIT: the one on air before (13 by then).
    EXPECT_EQ(currentId(), 13u) << end;
  }
}

// The mosaic window destroyed without its keys (the desktop going at shutdown) stops its task and is
// forgotten: the next MOSAIC opens a new one.
TEST_F(ViewStates, TheMosaicWindowDestroyedBeneathStopsItsTask) {
  watch(12);
  key(kKeyMosaic);
  MosaicDialog* d = mosaicOpened();
  ASSERT_NE(d, nullptr);
  widgetDestroy(d);
  EXPECT_EQ(mosaicOpened(), nullptr);
  osdLeaveToViewing(m);
  key(kKeyMosaic);
  ASSERT_NE(mosaicOpened(), nullptr);
  key(kKeyExit);
  settle();
  EXPECT_EQ(mosaicOpened(), nullptr);
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
}

// The tuner task's first change, held at its start until let go (or 5 s passed).
struct HeldChange {
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false, held = true, timedOut = false;
  void (*starting)(bool) = nullptr;
} g_heldChange;

void holdChangeStart(bool multiplexChanges) {
  {
    std::unique_lock lock(g_heldChange.lock);
    if (!g_heldChange.entered) {
      g_heldChange.entered = true;
      g_heldChange.changed.notify_all();
      if (!g_heldChange.changed.wait_for(lock, std::chrono::seconds(5), [] { return !g_heldChange.held; }))
        g_heldChange.timedOut = true;
    }
  }
  if (g_heldChange.starting) g_heldChange.starting(multiplexChanges);
}

// A key that closes the mosaic while its task's channel change is held on the tuner task is answered at
// once; the channel on air before comes back after the change.
TEST_F(ViewStates, ClosingTheMosaicDoesNotWaitForATuning) {
  watch(12);
  TvHooks hooks = tvHooks();
  g_heldChange.starting = hooks.changeStarting;
  hooks.changeStarting = holdChangeStart;
  tvSetHooks(hooks);
  key(kKeyMosaic);
  ASSERT_NE(mosaicOpened(), nullptr);
  {
    std::unique_lock lock(g_heldChange.lock);
    ASSERT_TRUE(g_heldChange.changed.wait_for(lock, std::chrono::seconds(10), [] { return g_heldChange.entered; }));
  }
  key(kKeyExit);
  EXPECT_EQ(mosaicOpened(), nullptr);
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
  {
    std::lock_guard lock(g_heldChange.lock);
    EXPECT_FALSE(g_heldChange.timedOut) << "the key waited for the tuning";
    g_heldChange.held = false;
    g_heldChange.changed.notify_all();
  }
  hooks.changeStarting = g_heldChange.starting;
  tvSetHooks(hooks);
  settle();
  EXPECT_EQ(currentId(), 12u);
}

// The keys that come while a job a key started is under way (here one held open) act after it, in the
// order pressed; none acts ahead of it.
TEST_F(ViewStates, KeysPressedWhileAJobRunsActAfterIt) {
  watch(11);
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::vector<int> seen;  // the state when the job ran, then the states after each key
  osdJobRun([&seen, gate] {
    gate.wait();
    GuiLockGuard lock;
    seen.push_back(osdManagerPeek()->stateId);
  });
  press(kKeyStop);
  press(kKeyStop);
  press(kKeyStop);
  cycles(2);
  EXPECT_EQ(m->stateId, OSD_STATE_TV) << "no key acts while the job runs";
  open.set_value();
  osdJobsDrain();
  cycles(2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], OSD_STATE_TV);
  EXPECT_EQ(m->stateId, OSD_STATE_FREEZE) << "freeze, back, freeze: all three, in order";
  EXPECT_FALSE(osdJobPending());
  key(kKeyStop);
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
}

TEST_F(ViewStates, TheKeysFollowThePlayerIntoTheRecordingState) {
  watch(11);
  running().playback = true;
  key(kKeyMenu);  // refused while playing
  EXPECT_EQ(m->stateId, OSD_STATE_DVR);
  EXPECT_EQ(notice(), kNoticePlaybackRuns);
  running().playback = false;
  osdHideNotice(m);
  key(kKeyChUp);
  settle();
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
  EXPECT_EQ(currentId(), 12u);
}

TEST_F(ViewStates, TheRecordKeyOffersTheMountedStores) {
  watch(11);
  struct Case {
    int hdd, usb;
    std::vector<uint16_t> offered;
  };
  const Case cases[] = {{1, 1, {kTimerToDisk, kTimerToUsb}}, {0, 1, {kTimerToUsb}}, {1, 0, {kTimerToDisk}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hdd * 10 + c.usb);
    storage_setMounted("hdd", c.hdd);
    storage_setMounted("usb", c.usb);
    key(kKeyRecord);
    auto* selector = object_as<RecordTypeSelector>(desktop->focusChild);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->menu->entries.size(), c.offered.size());
    for (size_t i = 0; i < c.offered.size(); ++i) EXPECT_EQ(selector->menu->entries[i].value, c.offered[i]);
    key(kKeyExit);
    EXPECT_EQ(object_as<RecordTypeSelector>(desktop->focusChild), nullptr);
  }
  // Without a store nothing opens and notice 21 tells why.
  storage_setMounted("hdd", 0);
  storage_setMounted("usb", 0);
  key(kKeyRecord);
  EXPECT_EQ(notice(), kNoticeNoStore);
  EXPECT_EQ(object_as<RecordTypeSelector>(desktop->focusChild), nullptr);
  osdHideNotice(m);
  storage_setMounted("hdd", 1);
  storage_setMounted("usb", 1);
}

TEST_F(ViewStates, TheRecordPromptsMakeTheTimerAndSetTheDurationThroughTheRecorder) {
  watch(11);
  storage_setMounted("hdd", 1);
  storage_setMounted("usb", 1);
  schedulerClose();  // the timers made here stay stored instead of firing
  // The type prompt: OK on the second store makes the record key's timer there, replacing an earlier one.
  auto instantTimers = [] {
    std::vector<TimerValues> out;
    for (const TimerValues& t : timerListFuture(0))
      if (t.origin == kTimerOriginRecordKey) out.push_back(t);
    return out;
  };
  for (int round = 0; round < 2; ++round) {
    key(kKeyRecord);
    ASSERT_NE(object_as<RecordTypeSelector>(desktop->focusChild), nullptr);
    key(kKeyDown);
    key(kKeyOk);
    EXPECT_EQ(object_as<RecordTypeSelector>(desktop->focusChild), nullptr);
    const std::vector<TimerValues> made = instantTimers();
    ASSERT_EQ(made.size(), 1u) << round;
    EXPECT_EQ(made[0].channelId, 11u);
    EXPECT_EQ(made[0].target, kTimerToUsb);
  }

  // The time prompt over a recording of the channel on air: RIGHT twice from the planned 30 minutes,
  // OK; the recorder sets 60 minutes and its lock-guarded read says so. EXIT leaves it alone.
  CatalogueFinder finder;
  RecordingTimer timer;
  timer.channelId = 11;
  timer.start = clock_now();
  timer.duration = 1800;
  RecordingRef r;
  ASSERT_EQ(recordingStartAt(timer, kRecInstant, 0, "", timer.start, &r), 1);
  ASSERT_TRUE(r);
  running().recording = true;
  // While it records the bar shows the status box beside it; style 1 shows the same lines on INFO.
  osdShowChannelBar(m, 0, 0);
  RecordStatusDialog* box = channelBarStatus(bar());
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(widgetIsShown(box));
  EXPECT_NE(box->shownText().find("TV"), std::string::npos) << box->shownText();
  ChannelBar* first = channelBarNew(1);
  channelBarShow(first, 0, 0);
  EXPECT_EQ(channelBarKey(first, kKeyInfo), 1);
  EXPECT_TRUE(widgetIsShown(channelBarDetailWindow(first)));
  EXPECT_EQ(channelBarDetailWindow(first)->shownText(), box->shownText());
  widgetDestroy(first);
  osdSetState(m, OSD_STATE_DVR);
  ASSERT_NE(recordingOfChannelOnAir(), nullptr);
  for (const intptr_t answer : {kKeyOk, kKeyExit}) {
    key(kKeyRecord);
    EXPECT_EQ(m->stateId, OSD_STATE_DVR);
    auto* prompt = object_as<RecordTimeSelector>(desktop->focusChild);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->minutes, 30);
    key(kKeyRight);
    key(kKeyRight);
    EXPECT_EQ(prompt->minutes, 60);
    key(answer);
    EXPECT_EQ(object_as<RecordTimeSelector>(desktop->focusChild), nullptr);
    EXPECT_EQ(recordingPlannedDuration(*r), answer == kKeyOk ? 3600 : 1800);
    if (answer == kKeyOk) recordingSetPlannedDuration(r, 1800, clock_now());
  }
  recordingStop(r, false, false);
  running().recording = false;
  for (const TimerValues& t : instantTimers())
    if (RecordRef<Timer> stored = timerGet(t.id)) timerRemove(stored.get());
  schedulerOpen();
}

TEST_F(ViewStates, TheWindWrapGoesBackAfterItsIndicatorAndTheBlueKeyMarksThePlayedRecording) {
  watch(11);
  storage_setMounted("hdd", 1);
  CatalogueFinder finder;
  RecordingRef r = stoppedRecording();
  ASSERT_TRUE(r);
  ASSERT_EQ(playerPlay(r), 1);
  running().playback = true;
  osdSetState(m, OSD_STATE_DVR);

  // Forward up to the wrap: its indicator first, the fastest speed 400 ms later.
  int step = 0;
  for (int i = 0; i < 8 && step < kForwardWrap; ++i) {
    stateKey(kKeyForward);
    step = playerView().step;
  }
  ASSERT_EQ(step, kForwardWrap);
  EXPECT_EQ(m->indicator->code, kIndicateForwardWrap);
  cycles(3);
  EXPECT_EQ(playerView().step, kForwardWrap);
  cycles(2);
  EXPECT_EQ(playerView().step, kForwardWrap - 1);
  EXPECT_EQ(m->indicator->code, kIndicateForward8);

  // Blue: the played recording, and its stored metadata, start again at the end; blue again: not.
  for (const uint32_t expected : {1u, 0u}) {
    stateKey(kKeyColour4);
    EXPECT_EQ(playerRecording()->playFromTimeshift, expected);
    EXPECT_EQ(recordingReadMetadata(recordingMetadataPath(*r))->playFromTimeshift, expected);
    EXPECT_EQ(m->indicator->code, expected ? kIndicatePlayTimeshift : kIndicatePlay);
  }
  playerStop();
  running().playback = false;
}

TEST_F(ViewStates, APausedPlaybackKeepsTheStatusBoxWithThePauseIconUntilItPlaysAgain) {
  watch(11);
  storage_setMounted("hdd", 1);
  CatalogueFinder finder;
  RecordingRef r = stoppedRecording();
  ASSERT_TRUE(r);
  // The simulated device ends every playback 5 s after its start (earlier runs' ends too): held off
  // while this one is paused and played again.
  dvr_setEndDelayMs(INT32_MAX / 2);
  ASSERT_EQ(playerPlay(r), 1);
  running().playback = true;
  osdSetState(m, OSD_STATE_DVR);
  ASSERT_FALSE(barShown());

  // PAUSE: the pause indicator, and the bar with its box, whose line has the pause icon; the box
  // does not count down while the playback is paused.
  stateKey(kKeyPause);
  EXPECT_EQ(m->indicator->code, kIndicatePause);
  ASSERT_TRUE(barShown());
  RecordStatusDialog* box = channelBarStatus(bar());
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(widgetIsShown(box));
  EXPECT_EQ(box->paused, 1);
  ASSERT_EQ(statusLines(clock_now()).size(), 1u);
  EXPECT_EQ(statusLines(clock_now())[0].icon, kStatusIconPaused);
  for (int second = 0; second < 2 * kStatusKeepSeconds; ++second) eventSend(box, kEventTick, nullptr);
  EXPECT_TRUE(widgetIsShown(box));

  // PAUSE again plays: the play icon, and the box counts its 12 s down again.
  stateKey(kKeyPause);
  EXPECT_EQ(m->indicator->code, kIndicatePlay);
  EXPECT_EQ(box->paused, 0);
  EXPECT_EQ(statusLines(clock_now())[0].icon, kStatusIconPlaying);
  for (int second = 0; second < kStatusKeepSeconds; ++second) eventSend(box, kEventTick, nullptr);
  EXPECT_FALSE(widgetIsShown(box));

  // The ends held off come while nothing plays (a pause first lets this one's go by).
  playerPause();
  playerStop();
  dvr_setEndDelayMs(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  dvr_setEndDelayMs(5000);
  running().playback = false;
}

TEST_F(ViewStates, TheTimeshiftWindowOpensNoToTheStopQuestionBringsItBackYesStopsItAndSteps) {
  watch(11);
  storage_setMounted("hdd", 1);
  CatalogueFinder finder;
  viewStartTimeshift(m);
  osdJobsDrain();  // the recording starts on the jobs' task
  cycles(2);
  static bool playing;
  playing = true;
  OsdRecordingQueries q = osd_recordingQueries();
  q.playbackRuns = [] { return playing; };
  q.playbackIsTimeshift = [] { return playing; };
  osd_setRecordingQueries(q);
  EXPECT_EQ(m->stateId, OSD_STATE_DVR);
  ASSERT_NE(object_as<TimeShiftingDialog>(desktop->focusChild), nullptr);
  key(kKeyExit);
  EXPECT_EQ(object_as<TimeShiftingDialog>(desktop->focusChild), nullptr);
  // A channel key asks first; its second answer (keep the timeshift) shows the window again.
  key(kKeyChUp);
  auto* question = object_as<MessagePrompt>(desktop->focusChild);
  ASSERT_NE(question, nullptr);
  ASSERT_EQ(question->buttons.size(), 2u);
  // Asked again while it shows (a key that reaches the manager by a window under the question): the
  // same question comes to the front, never a second copy over it.
  stateKey(kKeyStop);
  cycles(2);
  EXPECT_EQ(object_as<MessagePrompt>(desktop->focusChild), question);
  key(question->buttons[1].key);
  EXPECT_NE(object_as<TimeShiftingDialog>(desktop->focusChild), nullptr);
  EXPECT_EQ(currentId(), 11u);
  key(kKeyExit);

  // Yes, and yes again to "the buffer is lost": the recording stops on the jobs' task, the live picture
  // comes back and the channel key's step follows.
  key(kKeyChUp);
  question = object_as<MessagePrompt>(desktop->focusChild);
  ASSERT_NE(question, nullptr);
  key(question->buttons[0].key);
  auto* lost = object_as<MessagePrompt>(desktop->focusChild);
  ASSERT_NE(lost, nullptr);
  playing = false;
  key(lost->buttons[0].key);
  osdJobsDrain();
  cycles(2);
  EXPECT_FALSE(tvRecordingOfTimeshift());
  EXPECT_EQ(m->stateId, OSD_STATE_TV);
  EXPECT_EQ(currentId(), 12u);

  playerStop();
  for (int slot = 0; slot < kTvSlots; ++slot)
    if (RecordingRef r = catalogueFind(tvSlotRecordingId(slot))) recordingStop(r, false, false);
}

// The present/following section of a channel on the main input offering linked services of these
// service ids (the test database's channels have network and stream ids 0). A new version each time.
void offerLinks(const Channel& c, std::initializer_list<uint16_t> services) {
  static uint8_t version = 0;
  eit::Bytes d = eit::descriptor(0x5F, {0, 0, 0, 1});
  for (uint16_t sid : services) {
    const eit::Bytes l = eit::descriptor(0x4A, {0, 0, 0, 0, uint8_t(sid >> 8), uint8_t(sid), 0xD8});
    d.insert(d.end(), l.begin(), l.end());
  }
  eit::Header h;
  h.table = 0x4E;
  h.sid = c.serviceId;
  h.tsid = h.onid = 0;
  h.last = 1;
  h.version = version = uint8_t((version + 1) & 0x1F);
  const eit::Bytes s = eit::section(h, {{1, 1000000, 1800, d}});
  siStoreSection(tvMainInput(), s.data(), int(s.size()));
}

// The mosaic of channel 14: its PMT's descriptor links a 2 x 2 grid of cells to service ids (the
// fixture's channel 10 + n has service id 1000 + n).
void offerMosaic(std::initializer_list<uint16_t> services) {
  static uint8_t version = 0;
  eit::Bytes body = {0x80 | 0x10 | 0x08 | 0x01};
  uint8_t cell = 0;
  for (uint16_t sid : services) {
    body.insert(body.end(), {uint8_t(cell << 2 | 3), 0xF9, 1, uint8_t(0xC0 | cell), 2, 0, 0, 0, 0});
    body.insert(body.end(), {uint8_t(sid >> 8), uint8_t(sid)});
    ++cell;
  }
  const eit::Bytes d = eit::descriptor(0x51, body);
  eit::Bytes s = {0x02,
                  0,
                  0,
                  0x03,
                  0xEC,
                  uint8_t(0xC1 | (++version & 0x1F) << 1),
                  0,
                  0,
                  0xE1,
                  0x90,
                  uint8_t(0xF0 | d.size() >> 8),
                  uint8_t(d.size())};
  s.insert(s.end(), d.begin(), d.end());
  const size_t length = s.size() - 3 + 4;
  s[1] = uint8_t(0xB0 | length >> 8), s[2] = uint8_t(length);
  const uint32_t crc = section_crc32(s.data(), s.size());
  for (int i = 3; i >= 0; --i) s.push_back(uint8_t(crc >> (i * 8)));
  ASSERT_NE(siStoreSection(tvMainInput(), s.data(), int(s.size())), SiPut::Failed);
}

TEST_F(ViewStates, OnAMosaicServiceTheBarListsItsCellsAndOkTunesTheOneUnderTheCursor) {
  Channel* mosaic = channel(14).get();
  mosaic->serviceFlags |= kServiceMosaic;
  watch(14);
  // Before its cells are known the list says so (a table without them, in place of what an earlier
  // run left); they come, and the bar's ticks show them.
  offerMosaic({});
  osdShowChannelBar(m, 0, 0);
  ASSERT_TRUE(barShown());
  EXPECT_EQ(bar()->mosaic, 1);
  const Rect area = widgetRect(bar());
  EXPECT_EQ((std::array{area.x, area.y, area.width, area.height}), (std::array{64, 48, 592, 452}));
  EXPECT_EQ(bar()->cells.count, 0);
  offerMosaic({1001, 1002, 1005, 1006});
  for (int i = 0; i < 4; ++i) eventSend(bar(), kEventTick, nullptr);
  ASSERT_EQ(bar()->cells.count, 4);
  EXPECT_EQ(bar()->cells.columns, 2);
  EXPECT_NE(bar()->shownText().find("> "), std::string::npos);

  // The cursor keys move over the 2 x 2 grid: right, down, down (stays), left, up, left (wraps).
  struct Step {
    intptr_t key;
    int32_t cursor;
  };
  for (const Step& s : {Step{kKeyRight, 1}, {kKeyDown, 3}, {kKeyDown, 3}, {kKeyLeft, 2}, {kKeyUp, 0}, {kKeyLeft, 3}}) {
    key(s.key);
    EXPECT_EQ(bar()->cellCursor, s.cursor) << s.key;
  }
  EXPECT_EQ(currentId(), 14u);  // the volume did not take LEFT and RIGHT
  // The list stays past the time-out; AUDIO is taken.
  bar()->timeout = 5;
  for (int i = 0; i < 8; ++i) eventSend(bar(), kEventTick, nullptr);
  EXPECT_TRUE(barShown());
  key(kKeyAudio);
  EXPECT_TRUE(barShown());

  // OK puts the cell's service on air (channel 16); the bar becomes the banner again.
  key(kKeyOk);
  settle();
  EXPECT_EQ(currentId(), 16u);
  ASSERT_TRUE(barShown());
  EXPECT_EQ(bar()->mosaic, 0);
  EXPECT_EQ(widgetRect(bar()).y + widgetRect(bar()).height, 528);

  // A channel key on the mosaic closes its list first, then zaps with the banner.
  watch(14);
  osdShowChannelBar(m, 0, 0);
  EXPECT_EQ(bar()->cells.count, 4);
  key(kKeyChUp);
  settle();
  EXPECT_EQ(currentId(), 15u);
  EXPECT_TRUE(barShown());
  EXPECT_EQ(bar()->mosaic, 0);
  mosaic->serviceFlags &= uint16_t(~kServiceMosaic);
}

TEST_F(ViewStates, TheRedKeyTunesTheLinkedServiceOrListsSeveral) {
  watch(11);
  // Nothing linked: the red key goes on to the state, which does not take it.
  offerLinks(*channel(11).get(), {});
  key(kKeyColour1);
  EXPECT_EQ(currentId(), 11u);

  // One link: straight there; the bar of channel 11 showed the mark first.
  offerLinks(*channel(11).get(), {1003});
  osdShowChannelBar(m, 0, 0);
  CIMosaicLinkDialog* mark = channelBarLinkMark(bar());
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(widgetIsShown(mark));
  EXPECT_EQ(mark->count, 1);
  key(kKeyColour1);
  settle();
  EXPECT_EQ(currentId(), 13u);

  // Several: a list; DOWN and OK put the second on air.
  offerLinks(*channel(13).get(), {1005, 1006, 1005});
  key(kKeyColour1);
  CIMosaicLinkDialog* list = linkListOpened();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 2);
  key(kKeyDown);
  key(kKeyOk);
  settle();
  EXPECT_EQ(currentId(), 16u);
  EXPECT_EQ(linkListOpened(), nullptr);

  // A link to a service the lists do not hold tunes the channel on air again; EXIT closes a list.
  offerLinks(*channel(16).get(), {4242});
  key(kKeyColour1);
  settle();
  EXPECT_EQ(currentId(), 16u);
  offerLinks(*channel(16).get(), {1001, 1002});
  key(kKeyColour1);
  ASSERT_NE(linkListOpened(), nullptr);
  key(kKeyExit);
  EXPECT_EQ(linkListOpened(), nullptr);
  EXPECT_EQ(currentId(), 16u);
  settle();
}

TEST(RecordTimeSelector, StepsStayAboveWhatIsRecordedAndWithinFourHours) {
  struct Case {
    int64_t elapsed;
    int32_t least, from;
    int direction;
    int32_t expected;
  };
  const Case cases[] = {
      {0, 15, 30, -1, 15},         // down to the first step
      {0, 15, 15, -1, 15},         // not below it
      {899, 15, 15, -1, 15},       // a step not yet recorded whole
      {900, 30, 30, -1, 30},       // a step recorded whole is not offered
      {3700, 75, 90, -1, 75},      // just over an hour: 75 minutes at least
      {0, 15, 225, 1, 240},        // up to four hours
      {0, 15, 240, 1, 240},        // not beyond
      {20000, 240, 240, -1, 240},  // past four hours only the longest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordTimeLeast(c.elapsed), c.least) << c.elapsed;
    EXPECT_EQ(recordTimeStep(c.from, c.direction, c.least), c.expected) << c.elapsed << " " << c.from;
  }
}

}  // namespace
