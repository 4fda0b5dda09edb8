// The channel change against the recording doubles: its device steps, bursts, path choice and
// channel availability.
#include <gtest/gtest.h>

#include "tv_fixture.h"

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
  EXPECT_EQ(withoutPanel(log.take()), (Lines{"tune 0 12000000 sel 5",
                                             "av start 0 input 0 video 300 audio 302",  // "eng" is configured
                                             "si 0", "monitor 1003 0"}));
  // Same multiplex: no tuning, no SI restart.
  ASSERT_TRUE(tvSelectChannel(channel(14).get(), kTvMain, 0, true));
  EXPECT_TRUE(waitFor([&] { return !log.with("panel 4").empty(); }));
  EXPECT_EQ(withoutPanel(log.take()), (Lines{"av start 0 input 0 video 400 audio 402", "monitor 1004 0"}));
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
  // Video did not start: the watchdog restarts the channel, and this time the tuner locks.
  ASSERT_TRUE(waitFor([&] { return !log.with("monitor 1005").empty(); }));
  EXPECT_EQ(withoutPanel(log.take()),
            (Lines{"tune 0 11500000 sel 5", "tune 0 11500000 sel 5", "release 0", "av stop 0 video",
                   "tune 0 11500000 sel 5", "av start 0 input 0 video 500 audio 502", "si 0", "monitor 1005 0"}));
  EXPECT_FALSE(noticeLog().with("notice 8").empty());
}

TEST_F(TvChange, ABurstTunesOnlyTheLastChannel) {
  ASSERT_TRUE(tvControl());
  log.take();
  devices.closeGate();
  tvStepChannel(1, false, true);  // to 2 (transport 1): held at the tuner
  ASSERT_TRUE(waitFor([] { return tvChanging(); }));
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

TEST_F(TvChange, NoChannelStopsAcquisitionWithoutError) {
  Records<Channel>::closeAndDelete();
  Records<Channel>::open();
  ASSERT_TRUE(tvControl());
  log.take();
  tvQueueChange(kTvMain, -1, true);
  EXPECT_EQ(withoutPanel(log.take()), (Lines{"monitor 0 0", "av stop 0 video", "release 0"}));
}

}  // namespace
