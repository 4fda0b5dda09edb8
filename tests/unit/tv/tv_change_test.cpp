// The channel change against the recording doubles: its device steps, bursts, path choice and
// channel availability.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "broadcast/si/si_manager.h"
#include "store/channels/channel_db.h"
#include "tv_fixture.h"
#include "unit/scan/scan_tables.h"

namespace {

using TvChange = TvTest;
using Lines = std::vector<std::string>;

// The log without the front-panel lines (the panel has a task of its own).
Lines withoutPanel(Lines lines) {
  std::erase_if(lines, [](const std::string& l) { return l.rfind("panel", 0) == 0; });
  return lines;
}

TEST_F(TvChange, StepsOfAChangeToAnotherMultiplexAndWithinIt) {
  ASSERT_TRUE(tvControl());
  log.take();
  // Transport 2: 12000 MHz horizontal through a universal LNB, tone automatic: selector 4 + 1.
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  // The tables are asked for before the decoders start, so the track languages can arrive meanwhile.
  EXPECT_EQ(withoutPanel(log.take()), (Lines{"tune 0 12000000 sel 5", "si 0", "monitor 1003 0",
                                             "av start 0 input 0 video 300 audio 302"}));  // "eng" is configured
  // Same multiplex: no tuning, no SI restart.
  ASSERT_TRUE(tvSelectChannel(channel(14).get(), kTvMain, 0, true));
  EXPECT_TRUE(waitFor([&] { return !log.with("panel 4").empty(); }));
  EXPECT_EQ(withoutPanel(log.take()), (Lines{"monitor 1004 0", "av start 0 input 0 video 400 audio 402"}));
  EXPECT_EQ(tvPreviousPosition(0), 2);  // recall goes back to channel 3
}

TEST_F(TvChange, TuningIsRetriedOnceThenThePathIsReleasedAndTheWatchdogRestarts) {
  ASSERT_TRUE(tvControl());
  log.take();
  devices.failTunes = 1;
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  EXPECT_EQ(log.with("tune").size(), 2u);
  EXPECT_EQ(log.with("av start").size(), 1u);
  log.take();
  devices.failTunes = 2;
  ASSERT_TRUE(tvSelectChannel(channel(15).get(), kTvMain, 0, true));
  // Video did not start: the watchdog restarts the channel, and this time the tuner locks. Waits for the
  // restart's last step (the decoders), which follows the monitor on the watchdog's task.
  ASSERT_TRUE(waitFor([&] { return !log.with("av start 0 input 0 video 500").empty(); }));
  EXPECT_EQ(withoutPanel(log.take()),
            (Lines{"tune 0 11500000 sel 5", "tune 0 11500000 sel 5", "release 0", "av stop 0 video",
                   "tune 0 11500000 sel 5", "si 0", "monitor 1005 0", "av start 0 input 0 video 500 audio 502"}));
  EXPECT_FALSE(noticeLog().with("notice 8").empty());
}

TEST_F(TvChange, ABurstTunesOnlyTheLastChannel) {
  ASSERT_TRUE(tvControl());
  log.take();
  devices.closeGate();
  tvStepChannel(1, false, true);  // to 2 (transport 1): held at the tuner
  ASSERT_TRUE(waitFor([&] { return devices.heldAtGate(); }));
  int before = tvChangeCount();
  for (int i = 0; i < 5; ++i) tvStepChannel(1, false, true);  // 3, 4, 5, 6, 1: queued
  devices.openGate();
  ASSERT_TRUE(waitFor([&] { return tvChangeCount() == before + 2; }));
  tvQueueChange(kTvMain, -1, true);  // waits behind anything still queued
  // The first change was already tuning; of the five queued only the last (channel 1) ran.
  Lines starts = log.with("av start");
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[1], "av start 0 input 0 video 100 audio 102");
  EXPECT_EQ(log.with("tune").size(), 1u);  // channels 2 and 1 share transport 1
}

TEST_F(TvChange, StandbyDropsTheChangesNotBegunAndWaitsOnlyForTheOneUnderWay) {
  ASSERT_TRUE(tvControl());
  devices.closeGate();
  tvStepChannel(1, false, true);  // to 2: held at the tuner
  ASSERT_TRUE(waitFor([&] { return devices.heldAtGate(); }));
  const int before = tvChangeCount();
  for (int i = 0; i < 3; ++i) tvStepChannel(1, false, true);  // queued
  tvDropQueuedChanges();
  EXPECT_TRUE(tvChanging()) << "the change under way still counts";
  devices.openGate();
  ASSERT_TRUE(waitFor([] { return !tvChanging(); }));
  EXPECT_EQ(tvChangeCount(), before + 1);
  EXPECT_EQ(tvPath(0)->channelId, 12u);  // channel 2
}

TEST_F(TvChange, PathChoiceWithTwoInputs) {
  TvControl* tv = tvControl();
  ASSERT_TRUE(tv);
  EXPECT_EQ(tvChoosePath(*tv, *channel(13).get()), 0);  // both free: from input 0 upwards
  tv->paths[0].recording = true;
  tv->paths[0].transportId = 1;
  EXPECT_EQ(tvChoosePath(*tv, *channel(11).get()), 0);  // the recording path serves its own transport
  EXPECT_EQ(tvChoosePath(*tv, *channel(13).get()), 1);
  tv->paths[1].transportId = 2;
  EXPECT_EQ(tvChoosePath(*tv, *channel(14).get()), 1);  // already on the transport
  // With both paths free, the one already on the channel's multiplex still comes first.
  tv->paths[0].recording = false;
  EXPECT_EQ(tvChoosePath(*tv, *channel(14).get()), 1);
  tv->paths[0].recording = true;
  tv->paths[1].recording = true;
  EXPECT_EQ(tvChoosePath(*tv, *channel(15).get()), -1);
  // A change then takes input 1 for a channel on another transport than the recording's (with
  // wiring that lets both inputs take any transport).
  setConfig([](Configuration& c) { c.tunerConfiguration = 1; });
  tv->paths[1] = TvPath{1};
  log.take();
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  EXPECT_EQ(log.with("tune"), (Lines{"tune 1 12000000 sel 5"}));
  EXPECT_EQ(tvMainInput(), 1);
}

TEST_F(TvChange, AvailabilityWithOneLnbFeedingBothInputs) {
  setConfig([](Configuration& c) { c.tunerConfiguration = 2; });
  TvControl* tv = tvControl();
  ASSERT_TRUE(tv);
  for (uint32_t id : {11u, 13u, 15u}) EXPECT_TRUE(tvChannelAvailable(*tv, *channel(id).get())) << id;
  // Input 0 records 12000 H (high band): the other input can only take the same polarisation and band.
  tv->paths[0].recording = true;
  tv->paths[0].transportId = 2;
  EXPECT_TRUE(tvChannelAvailable(*tv, *channel(14).get()));
  EXPECT_FALSE(tvChannelAvailable(*tv, *channel(11).get()));  // vertical
  EXPECT_FALSE(tvChannelAvailable(*tv, *channel(15).get()));  // horizontal, low band
  EXPECT_FALSE(tvSelectChannel(channel(11).get(), kTvMain, 0, true));
  EXPECT_TRUE(log.with("tune").empty());
}

TEST_F(TvChange, AvailabilityWithIndependentInputsAndPictureInPicture) {
  TvControl* tv = tvControl();  // tuner configuration 0
  ASSERT_TRUE(tv);
  tv->paths[0].recording = true;
  tv->paths[0].transportId = 1;
  // Only the first input of each type decides: it records transport 1.
  EXPECT_TRUE(tvChannelAvailable(*tv, *channel(12).get()));
  EXPECT_FALSE(tvChannelAvailable(*tv, *channel(13).get()));
  tv->paths[0] = TvPath{0};
  tv->pipChannel = 13;
  EXPECT_FALSE(tvChannelAvailable(*tv, *channel(13).get()));  // the picture-in-picture channel itself
  EXPECT_TRUE(tvChannelAvailable(*tv, *channel(14).get()));
  // A transport no LNB covers cannot be received at all.
  Records<Transport>::add(makeTransport(9, 192, 3700, 0));
  Channel* far = makeChannel(30, 9, 7, u"Far");
  Records<Channel>::add(far);
  tv->pipChannel = 0;
  EXPECT_FALSE(tvChannelAvailable(*tv, *channel(30).get()));
}

TEST_F(TvChange, AStopTakesOverAChangeUnderWay) {
  ASSERT_TRUE(tvControl());
  devices.closeGate();
  int before = tvChangeCount();
  tvStepChannel(1, false, true);  // to channel 2: held at the tuner
  ASSERT_TRUE(waitFor([&] { return devices.heldAtGate(); }));
  std::thread stopping([] { tvStop(); });  // the menu opens meanwhile
  ASSERT_TRUE(waitFor([] { return tvBusy(); }));
  devices.openGate();
  stopping.join();
  EXPECT_EQ(tvChangeCount(), before + 1) << "the change ended before the stop returned";
  Lines av = log.with("av ");
  ASSERT_FALSE(av.empty());
  EXPECT_EQ(av.back(), "av stop 0 video") << "nothing brings the channel back under the menu";
  EXPECT_EQ(tvPath(0)->channelId, 0u);
}

TEST_F(TvChange, PictureInPictureTakesTheOtherInput) {
  setConfig([](Configuration& c) { c.tunerConfiguration = 1; });
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(11).get(), kTvMain, 0, true));
  log.take();
  // Another channel of the multiplex on air and one of another multiplex: input 1 each time.
  for (uint32_t id : {12u, 13u}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(tvSelectChannel(channel(id).get(), kTvPip, 0, true));
    Lines lines = withoutPanel(log.take());
    for (const std::string& l : lines) EXPECT_EQ(l.find(" 0 "), std::string::npos) << l;
    EXPECT_EQ(log.with("tune 0"), Lines{});
    EXPECT_EQ(tvMainInput(), 0);
    EXPECT_EQ(tvPath(0)->channelId, 11u) << "the main picture keeps its path";
    EXPECT_TRUE(tvPath(1)->secondary);
  }
  EXPECT_EQ(tvChoosePath(*tvInstance(), *channel(11).get(), true), 1);
}

TEST_F(TvChange, TheWatchdogRestartsAChannelWhoseVideoNeverStarts) {
  // Its polls wait until the change has ended, as the real change ends within the watchdog's 3 s.
  TvHooks hooks = tvHooks();
  hooks.sleepMs = [](int ms) {
    if (ms == 100) waitFor([] { return !tvChanging(); });
  };
  tvSetHooks(hooks);
  ASSERT_TRUE(tvControl());
  // TV control owns the decoder control's watch and end-of-picture-in-picture hooks.
  EXPECT_TRUE(avHooks().watch);
  EXPECT_TRUE(avHooks().secondaryEnded);
  decoders.videoStarts = false;
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  ASSERT_TRUE(waitFor([&] { return log.with("av start").size() >= 2; }));
  decoders.videoStarts = true;
  EXPECT_EQ(log.with("av start")[1], "av start 0 input 0 video 300 audio 302");
  // The end of picture-in-picture frees the path that served it.
  tvPath(1)->secondary = true;
  avHooks().secondaryEnded();
  EXPECT_FALSE(tvPath(1)->secondary);
}

TEST_F(TvChange, SelectingTheChannelOnAirAgainPostsNoNotice) {
  ASSERT_TRUE(tvControl());
  devices.monitorResult = 2;  // the SI manager: the service is not running (or already monitored)
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  EXPECT_EQ(noticeLog().with("notice 5").size(), 1u);
  noticeLog().take();
  log.take();
  // OK on the channel on air, a PMT refresh or a watchdog restart selects it again.
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  tvQueueChange(kTvMain, -1, true);
  EXPECT_TRUE(noticeLog().with("notice 5").empty());
  EXPECT_TRUE(log.with("monitor").empty()) << "the service stays monitored";
  EXPECT_EQ(log.with("av start").size(), 2u);
}

TEST_F(TvChange, ABlankFirstLanguageCostsNoWaitOnceThePmtIsIn) {
  static std::atomic<int> waits{0};
  TvHooks hooks = tvHooks();
  // The language waits come before the decoders start (the watchdog's polls after).
  hooks.sleepMs = [](int ms) { waits += ms == 100 && !avControl()->avVideoStarted(0); };
  tvSetHooks(hooks);
  for (Track& t : channel(13)->audio) std::memcpy(t.language, "   ", 3);
  ASSERT_TRUE(tvControl());
  waits = 0;
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(log.with("av start"), (Lines{"av start 0 input 0 video 300 audio 301"}));
}

TEST_F(TvChange, ChoosingAnAudioTrackRestartsTheSoundOnly) {
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  ASSERT_TRUE(waitFor([&] { return !log.with("panel 3").empty(); }));
  log.take();
  EXPECT_EQ(tvSelectAudioTrack(0, 3), 1);
  EXPECT_EQ(withoutPanel(log.take()), (Lines{"av audio 301"}));
  EXPECT_EQ(channel(13)->audio[0].kind, 0x80 | 0x20);
  EXPECT_EQ(channel(13)->audio[1].kind, 0);
  EXPECT_EQ(tvSelectAudioTrack(5, 0), 0);  // no such track
}

TEST_F(TvChange, RemovingATransportTakesItsChannelsOffTheLiveLists) {
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(15).get(), kTvMain, 0, true));  // transport 3
  log.take();
  // The installation screens delete the transport through the channel database.
  ASSERT_EQ(transportRemove(transportById(3).get()), 1);
  for (int i = 0; i < tvListSize(0); ++i) EXPECT_NE(tvListAt(0, i)->transportId, 3u);
  EXPECT_EQ(tvListSize(0), 4);
  EXPECT_EQ(tvPath(0)->transportId, 0u);
  EXPECT_EQ(log.with("release"), (Lines{"release 0"}));
  ASSERT_TRUE(tvCurrentChannel());
  EXPECT_NE(tvCurrentChannel()->transportId, 3u);
}

TEST_F(TvChange, HooksTracksAndPmtsChangeWhileTheTunerTaskWorks) {
  using namespace scantest;
  ASSERT_TRUE(tvControl());
  std::atomic<bool> done{false};
  std::thread other([&] {
    for (int i = 0; !done; ++i) {
      tvSetHooks(tvHooks());  // a layer registers its hooks meanwhile
      tvSelectAudioTrack(i % 2, 0);
      Bytes moved = pmt(1001, 0x310, {{0x02, 0x310, {}}, {0x03, 0x311 + i % 2, language("deu")}}, {}, i % 32);
      SiTable* table = siTable_append(nullptr, moved.data());
      tvMonitoredTableChanged(SI_PMT_CHANGED, table);
      siFreeTable(table);
    }
  });
  for (int i = 0; i < 20; ++i) tvStepChannel(i % 3 ? 1 : -1, false, true);
  tvQueueChange(kTvMain, -1, true);
  done = true;
  other.join();
  EXPECT_GT(tvChangeCount(), 0);
}

TEST_F(TvChange, AChangeAskedOnceTheTasksStoppedIsRefusedUntilANewInstance) {
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(waitFor([] { return !tvChanging(); }));
  const int before = tvChangeCount();
  tvStopTasks();
  // Late requests (a refresh, a guide's tuning) while the instance is being dropped.
  tvStepChannel(1, false, true);
  tvQueueChange(kTvMain, -1, true);
  EXPECT_FALSE(tvChanging());
  EXPECT_EQ(tvChangeCount(), before);
  tvShutdown();
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(waitFor([] { return !tvChanging(); }));
  const int again = tvChangeCount();
  tvQueueChange(kTvMain, -1, true);
  EXPECT_EQ(tvChangeCount(), again + 1);
}

TEST_F(TvChange, NoChannelStopsAcquisitionWithoutError) {
  Records<Channel>::closeAndDelete();
  Records<Channel>::open();
  ASSERT_TRUE(tvControl());
  log.take();
  tvQueueChange(kTvMain, -1, true);
  EXPECT_EQ(withoutPanel(log.take()), (Lines{"monitor 0 0", "av stop 0 video", "release 0"}));
}

}  // namespace
