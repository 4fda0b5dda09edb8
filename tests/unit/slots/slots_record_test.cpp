// Starting and stopping recordings on the slots: which path and slot a recording takes with none, one
// or two tuners busy, the refusals, stops by recording and by path, kinds, DVR events and standby.
#include <gtest/gtest.h>

#include "slots_fixture.h"

namespace {

using SlotsRecord = SlotsTest;
using Lines = std::vector<std::string>;

TEST_F(SlotsRecord, ATimerRecordingTakesTheFreeTunerAndLeavesTheWatchedChannelAlone) {
  watch(11);  // TV 1 on transport 1, input 0
  TvRecording& r = recording(1, 13, kRecTimer);
  ASSERT_EQ(tvRecordStart(r, false, kRecTimer, nullptr), 1);
  TvSlotView slot;
  ASSERT_TRUE(tvSlotView(2, &slot));  // input 1, first slot
  EXPECT_EQ(slot.kind, kRecTimer);
  EXPECT_EQ(slot.recordingId, 1u);
  EXPECT_EQ(tvSlotChannel(2), 13u);
  EXPECT_TRUE(tvPath(1)->recording);
  EXPECT_FALSE(tvPath(0)->recording);
  DvrSlot s = session(2);
  EXPECT_EQ(s.state, DVR_STATE_RECORDING);
  EXPECT_EQ(s.argument, DVR_TIMER_RECORDING);
  EXPECT_EQ(s.videoPid(), 300);
  EXPECT_EQ(s.audioPid(), 302);  // the configured language's track
  EXPECT_EQ(s.tunerBit, 1);
  EXPECT_EQ(s.carried9, 1);  // on the internal disk
  Lines lines = log.take();
  EXPECT_EQ(startingWith(lines, "tune"), (Lines{"tune 1 12000000 sel 5"}));
  EXPECT_EQ(startingWith(lines, "monitor"), (Lines{"monitor 1003 1"}));
  EXPECT_TRUE(startingWith(lines, "av ").empty());
  EXPECT_EQ(startingWith(calls.take(), "open"), (Lines{"open 100 mode 16", "open 101 mode 8"}));

  int32_t device = tvSlotDevice(2);
  ASSERT_EQ(tvRecordStop(&r, true, true), 1);
  EXPECT_EQ(tvSlotKind(2), kRecFree);
  EXPECT_FALSE(dvr_slot(device, &s));
  EXPECT_FALSE(tvPath(1)->recording);
  lines = log.take();
  EXPECT_TRUE(startingWith(lines, "av ").empty());
  Lines c = calls.take();
  EXPECT_EQ(startingWith(c, "close"), (Lines{"close 100", "close 101"}));
  EXPECT_EQ(startingWith(c, "indication"), (Lines{"indication off"}));
}

TEST_F(SlotsRecord, PathsFillUpWithOneAndTwoTunersBusy) {
  watch(11);
  // One tuner busy: the second input records, and takes a second channel of its multiplex untuned.
  TvRecording& other = recording(1, 13, kRecTimer);
  ASSERT_EQ(tvRecordStart(other, false, kRecTimer, nullptr), 1);
  EXPECT_EQ(tvSlotRecordingId(2), 1u);
  TvRecording& shared = recording(2, 14, kRecTimer);
  ASSERT_EQ(tvRecordStart(shared, false, kRecTimer, nullptr), 1);
  EXPECT_EQ(tvSlotRecordingId(3), 2u);
  EXPECT_EQ(log.with("tune").size(), 1u);
  // Two tuners busy: the main path records a second channel of the multiplex on air.
  TvRecording& sameMux = recording(3, 12, kRecTimer);
  ASSERT_EQ(tvRecordStart(sameMux, false, kRecTimer, nullptr), 1);
  EXPECT_EQ(tvSlotRecordingId(0), 3u);
  EXPECT_EQ(tvSlotKind(0), kRecTimer);  // not the channel on air: stays a timer recording
  EXPECT_EQ(log.with("tune").size(), 1u);
  // A third multiplex has no tuner left.
  EXPECT_EQ(tvRecordStart(recording(4, 15, kRecTimer), false, kRecTimer, nullptr), 0);
  // The DVR has three sessions: a fourth recording is refused and its files closed again.
  calls.take();
  EXPECT_EQ(tvRecordStart(recording(5, 11, kRecTimer), false, kRecTimer, nullptr), 0);
  EXPECT_EQ(tvSlotKind(1), kRecFree);
  Lines c = calls.take();
  EXPECT_EQ(startingWith(c, "open").size(), 2u);
  EXPECT_EQ(startingWith(c, "close").size(), 2u);
  // Stopping one recording of a path keeps the path recording while its other slot records.
  ASSERT_EQ(tvRecordStopOnPath(1, other), 1);
  EXPECT_EQ(tvSlotKind(2), kRecFree);
  EXPECT_TRUE(tvPath(1)->recording);
  ASSERT_EQ(tvRecordStopOnPath(1, shared), 1);
  EXPECT_FALSE(tvPath(1)->recording);
  EXPECT_TRUE(tvPath(0)->recording);
  ASSERT_EQ(tvRecordStop(&sameMux, false, true), 1);
  EXPECT_FALSE(tvPath(0)->recording);
  EXPECT_TRUE(log.with("av ").empty());  // the watched channel never stopped
}

TEST_F(SlotsRecord, InstantRecordingAndTimeshiftTakeTheMainPicture) {
  watch(11);
  TvRecording& instant = recording(1, 11, kRecInstant);
  ASSERT_EQ(tvRecordStart(instant, false, kRecInstant, nullptr), 1);
  EXPECT_EQ(tvSlotKind(0), kRecInstant);
  EXPECT_EQ(session(0).argument, DVR_IMPULSE_RECORDING);
  // The live decoders let go of the PIDs the capture collects.
  EXPECT_EQ(log.with("av stop"), (Lines{"av stop 0 video"}));
  log.take();
  // Stopping the recording of the channel on air brings live viewing back.
  ASSERT_EQ(tvRecordStop(nullptr, true, true), 1);
  EXPECT_EQ(tvSlotKind(0), kRecFree);
  EXPECT_FALSE(calls.with("player stop").empty());
  EXPECT_EQ(log.with("av start"), (Lines{"av start 0 input 0 video 100 audio 102"}));

  TvRecording& shift = recording(2, 11, kRecTimeshift);
  ASSERT_EQ(tvRecordStart(shift, false, kRecTimeshift, nullptr), 1);
  EXPECT_FALSE(calls.with("player timeshift 2").empty());
  EXPECT_TRUE(tvAnyTimeshift());
  EXPECT_EQ(tvRecordingOfTimeshift()->id, 2u);
  // Without finish the slot keeps its recording, its session closed; with finish the buffer goes.
  int32_t device = tvSlotDevice(0);
  ASSERT_EQ(tvRecordStop(&shift, false, false), 1);
  EXPECT_EQ(tvSlotKind(0), kRecTimeshift);
  EXPECT_EQ(tvSlotDevice(0), -1);
  DvrSlot closed;
  EXPECT_FALSE(dvr_slot(device, &closed));
  EXPECT_TRUE(calls.with("delete").empty());
  tvRecordStop(&shift, true, true);
  EXPECT_EQ(tvSlotKind(0), kRecFree);
  EXPECT_EQ(calls.with("delete 2").size(), 1u);
}

TEST_F(SlotsRecord, RefusalsLeaveNoSlotAndPostTheirNotices) {
  watch(11);
  const std::string usb = std::string(kTvUsbRoot) + "/PVR/rec.ts";
  struct Case {
    const char* what;
    bool noSignal;
    int32_t sizeMb;
    std::string path;
    const char* notice;
  } cases[] = {
      {"no signal", true, 20480, "", nullptr},
      {"no room on the USB store", false, 100, usb, "notice 20 0"},
      {"media file cannot be opened", false, 20480, "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/missing.ts", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    signalDevices.noSignal = c.noSignal;
    capacity[0] = c.sizeMb;
    calls.take();
    EXPECT_EQ(tvRecordStart(recording(1, 11, kRecInstant, c.path), false, kRecInstant, nullptr), 0);
    EXPECT_EQ(tvSlotKind(0), kRecFree);
    EXPECT_FALSE(tvPath(0)->recording);
    Lines lines = calls.take();
    EXPECT_TRUE(startingWith(lines, "open").empty());
    EXPECT_EQ(startingWith(lines, "notice"), c.notice ? Lines{c.notice} : Lines{});
  }
  // A tuner that does not lock refuses a recording that needs it.
  signalDevices.failTunes = 2;
  EXPECT_EQ(tvRecordStart(recording(2, 13, kRecTimer), false, kRecTimer, nullptr), 0);
  EXPECT_EQ(tvSlotKind(2), kRecFree);
  // Fewer free seconds than the recording lasts shorten it.
  signalDevices.noSignal = false;
  capacity[0] = 20480;
  TvRecording& longOne = recording(3, 11, kRecInstant, usb);
  longOne.duration = longOne.plannedDuration = 7200;
  calls.take();
  ASSERT_EQ(tvRecordStart(longOne, false, kRecInstant, nullptr), 1);
  EXPECT_EQ(longOne.duration, 3273);
  EXPECT_EQ(longOne.plannedDuration, 3273);
  Lines lines = calls.take();
  EXPECT_EQ(startingWith(lines, "notice"), (Lines{"notice 18 3273"}));
  EXPECT_EQ(session(0).carried9, 2);  // the USB store
}

TEST_F(SlotsRecord, SlotNumbersAndKinds) {
  watch(11);
  TvSlotView view;
  EXPECT_FALSE(tvSlotView(5, &view));  // two inputs: slots 4..15 do not exist
  EXPECT_EQ(tvSlotKind(5), kRecFree);
  EXPECT_EQ(tvSetSlotKind(5, kRecUser), 0);
  EXPECT_EQ(tvSetSlotKind(0, kRecUser), 0);  // a free slot keeps kind 0
  ASSERT_EQ(tvRecordStart(recording(1, 13, kRecTimer), false, kRecTimer, nullptr), 1);
  ASSERT_EQ(tvSetSlotKind(2, kRecUser), 1);
  EXPECT_TRUE(tvSlotIsRecording(2));
  EXPECT_FALSE(tvAnyTimeshift());
  EXPECT_EQ(tvOtherRecording()->id, 1u);
  EXPECT_EQ(tvRecordingOfChannel(13)->id, 1u);
  EXPECT_EQ(tvRecordingInSlotWithId(1)->id, 1u);
  EXPECT_EQ(tvRecordingOfChannel(11), nullptr);
  ASSERT_EQ(tvSetSlotKind(2, kRecTimeshift2), 1);
  EXPECT_TRUE(tvSlotIsTimeshift(2));
  EXPECT_TRUE(tvRecorderActive());
  EXPECT_EQ(tvOtherRecording(), nullptr);
}

TEST_F(SlotsRecord, ATimerRecordingOfTheChannelOnAirInStandbyBecomesAnInstantRecording) {
  watch(11);
  power = false;
  TvRecording& r = recording(1, 11, kRecTimer);
  ASSERT_EQ(tvRecordStart(r, false, kRecTimer, nullptr), 1);
  EXPECT_EQ(tvSlotKind(0), kRecInstant);
  EXPECT_EQ(r.kind, kRecInstant);
  Lines c = calls.take();
  EXPECT_EQ(startingWith(c, "write"), (Lines{"write 1 kind 4", "write 1 kind 4"}));  // kind, then playback time
  EXPECT_EQ(startingWith(c, "player play"), (Lines{"player play 1"}));
  Lines lines = log.take();
  EXPECT_EQ(startingWith(lines, "release"), (Lines{"release 0"}));  // the service on air is tuned again
  EXPECT_EQ(session(0).argument, DVR_IMPULSE_RECORDING);
}

TEST_F(SlotsRecord, StandbyTurnsInstantRecordingsIntoTimerRecordings) {
  watch(11);
  ASSERT_EQ(tvRecordStart(recording(1, 11, kRecInstant), false, kRecInstant, nullptr), 1);
  TvRecording& user = recording(2, 12, kRecUser);
  user.finished = true;
  ASSERT_EQ(tvRecordStart(user, false, kRecUser, nullptr), 1);
  EXPECT_EQ(session(0).argument, DVR_IMPULSE_RECORDING);
  EXPECT_EQ(session(1).argument, DVR_TIMESHIFT_RECORDING) << "a user recording is captured as a timeshift";
  calls.take();
  log.take();
  tvPrepareStandby();
  EXPECT_EQ(tvSlotKind(0), kRecTimer);
  EXPECT_EQ(session(0).argument, DVR_TIMER_RECORDING);
  Lines c = calls.take();
  EXPECT_EQ(startingWith(c, "write"), (Lines{"write 1 kind 3"}));
  EXPECT_EQ(startingWith(c, "osd stop"), (Lines{"osd stop 2"}));
  EXPECT_EQ(startingWith(c, "player stop"), (Lines{"player stop"}));
  Lines lines = log.take();
  EXPECT_EQ(startingWith(lines, "monitor"), (Lines{"monitor 1001 0"}));
  EXPECT_EQ(startingWith(lines, "av stop"), (Lines{"av stop 0 video"}));
}

TEST_F(SlotsRecord, StandbyWithNothingRecordingReleasesTheMainPath) {
  watch(11);
  tvPrepareStandby();
  Lines lines = log.take();
  EXPECT_EQ(startingWith(lines, "monitor"), (Lines{"monitor 0 0"}));
  EXPECT_EQ(startingWith(lines, "release"), (Lines{"release 0"}));
  EXPECT_EQ(tvPath(0)->transportId, 0u);
}

TEST_F(SlotsRecord, DeviceEventsReachTheSlotsOwner) {
  watch(11);
  ASSERT_EQ(tvRecordStart(recording(2, 13, kRecTimer), false, kRecTimer, nullptr), 1);
  ASSERT_EQ(tvRecordStart(recording(1, 11, kRecTimeshift), false, kRecTimeshift, nullptr), 1);
  calls.take();
  tvDeviceEvent(tvSlotDevice(0));
  tvDeviceEvent(tvSlotDevice(2));
  EXPECT_EQ(calls.take(), (Lines{"end timeshift", "osd stop 2"}));
  // The player's own session: the slot of the recording it plays decides, else the player stops.
  playerSession = 7;
  playing = 2;
  tvDeviceEvent(7);
  playing = 9;
  tvDeviceEvent(7);
  EXPECT_EQ(calls.take(), (Lines{"osd stop 2", "player stop"}));
  // A recording that can no longer be found is stopped as if its device had reported.
  forget(2);
  EXPECT_EQ(tvSlotRecording(2), nullptr);
  EXPECT_EQ(tvSlotChannel(2), 0u);
  EXPECT_EQ(calls.take(), (Lines{"osd stop 2", "osd stop 2"}));
}

TEST_F(SlotsRecord, FreezeTogglesTheLiveDecodersOrOnlyTheFlagDuringATimeshift) {
  watch(11);
  EXPECT_TRUE(tvFreezeToggle());
  EXPECT_FALSE(tvFreezeToggle());
  ASSERT_EQ(tvRecordStart(recording(1, 11, kRecTimeshift), false, kRecTimeshift, nullptr), 1);
  EXPECT_TRUE(tvFreezeToggle());
  EXPECT_EQ(log.with("av freeze"), (Lines{"av freeze 1 track 1", "av freeze 0 track 1", "av freeze flag 1"}));
}

}  // namespace
