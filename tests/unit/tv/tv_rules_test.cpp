// The decisions TV control takes by table: the parental check, picture-in-picture corners, standby
// codes, tuning request words and the audio track.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "broadcast/tv/tune_request.h"
#include "tv_fixture.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int64_t kNow = 1'800'000'000;

class TvParental : public TvTest {
 protected:
  static inline std::vector<TvEvent> events;
  static inline bool blockShown = false;

  TvParental() {
    TvHooks hooks = tvHooks();
    hooks.now = [] { return kNow; };
    hooks.presentFollowing = [](const Channel*, int, TvEvent out[2]) {
      int n = 0;
      for (const TvEvent& e : events)
        if (n < 2) out[n++] = e;
      return n;
    };
    hooks.blockInForce = [] { return blockShown; };
    tvSetHooks(hooks);
  }
  // The decoder starts of the main picture with the video PID.
  Lines started(int videoPid) {
    Lines out;
    for (const std::string& line : log.with("av start 0"))
      if (line.find(" video " + std::to_string(videoPid) + " ") != std::string::npos) out.push_back(line);
    return out;
  }
};

TEST_F(TvParental, DecisionTable) {
  struct Case {
    uint32_t limit;
    int64_t startOffset;  // the event's start relative to now; its duration is 100 s
    uint8_t rating;       // raw rating byte; minimum age = rating + 3 for 1..16
    bool channelLock, blockShown;
    const char* command;  // "" none
  };
  const Case cases[] = {
      {0, -50, 15, false, false, ""},             // no limit, no lock: nothing is checked
      {0, -50, 0, true, false, "command 46"},     // no limit: the channel lock is still checked
      {1, -50, 0, false, false, "command 46"},    // limit 1 blocks everything
      {1, 10, 0, false, false, "command 46"},     // no event runs: limit 1 blocks
      {2, -50, 4, false, false, "command 46"},    // age 7 above 6
      {2, -50, 3, false, true, "command 48"},     // age 6: unblocked while a block is shown
      {2, -50, 3, false, false, ""},              //
      {3, -50, 10, false, false, "command 46"},   // age 13 above 12
      {3, -50, 9, false, false, ""},              //
      {4, -50, 15, false, false, "command 46"},   // age 18 above 17
      {4, -50, 14, false, false, ""},             //
      {5, -50, 31, false, false, "command 46"},   // raw rating 31
      {5, -50, 16, false, false, ""},             //
      {4, -100, 15, false, false, "command 46"},  // the end itself still counts as running
      {4, -101, 15, false, false, ""},            // ended: no event
      {3, 10, 0, true, false, "command 46"},      // no event: the channel lock decides
  };
  TvControl* tv = tvControl();
  ASSERT_TRUE(tv);
  channel(11)->flag0 = true;  // the channel on air is marked locked
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " start " << c.startOffset << " rating " << int(c.rating)
                                    << " lock " << c.channelLock);
    setConfig([&](Configuration& config) {
      config.parentalLimit = c.limit;
      config.channelLock = c.channelLock;
    });
    events = {TvEvent{7, kNow + c.startOffset, 100, c.rating}, TvEvent{8, kNow + 200, 100, 0}};
    blockShown = c.blockShown;
    tvLocked(*tv, [&] { tv->heldChannel = tv->holdTold = 0; });  // each case starts without a hold
    log.take();
    int blocked = tvCheckParental();
    Lines commands = log.with("command");
    EXPECT_EQ(commands, *c.command ? Lines{c.command} : Lines());
    EXPECT_EQ(blocked, std::string(c.command) == "command 46");
  }
}

TEST(TvParentalHeld, LockLimitRatingAndGrant) {
  // The channel on air is 11; a grant names a channel and the programme running when it was given.
  struct Case {
    uint32_t limit;
    bool lockOn, locked;
    int event;  // the running programme's id, 0 none
    uint8_t rating;
    TvParentalGrant grant;
    bool held;
  };
  const TvParentalGrant none, channelOnly{11, false, 0}, programme7{11, true, 7}, otherChannel{12, true, 7};
  const Case cases[] = {
      {0, true, true, 7, 0, none, true},            // a locked channel asks
      {0, true, true, 7, 0, programme7, false},     // granted
      {0, true, true, 8, 0, programme7, false},     // the lock's grant outlasts the programme
      {0, true, true, 0, 0, channelOnly, false},    //
      {0, true, true, 7, 0, otherChannel, true},    // a grant for another channel
      {0, false, true, 7, 0, none, false},          // the lock option off
      {0, true, false, 7, 0, none, false},          // the channel not marked
      {4, false, false, 7, 15, none, true},         // 18 years above the limit
      {4, false, false, 7, 15, programme7, false},  // granted for this programme
      {4, true, true, 8, 15, programme7, true},     // the next programme over the limit asks again
      {4, false, false, 8, 14, programme7, false},  // the next one below the limit plays
      {4, false, false, 7, 15, otherChannel, true},
      {1, false, false, 0, 0, none, true},          // lock everything, no programme known
      {1, false, false, 0, 0, channelOnly, false},  //
      {1, false, false, 7, 0, channelOnly, true},   // every programme asks
      {3, true, false, 7, 9, none, false},          // 12 years, limit above 12
  };
  for (const Case& c : cases) {
    const TvEvent running{uint16_t(c.event), kNow, 100, c.rating};
    EXPECT_EQ(tvParentalHeld(c.limit, c.lockOn, c.locked, c.event ? &running : nullptr, 11, c.grant), c.held)
        << "limit " << c.limit << " lock " << c.lockOn << c.locked << " event " << c.event << " rating "
        << int(c.rating) << " grant " << c.grant.channelId << "/" << c.grant.hasEvent << c.grant.eventId;
  }
}

// Zapping to a locked channel holds its picture back and tells the hook once; the grant lets it
// through until another channel goes on air.
TEST_F(TvParental, ALockedChannelIsHeldUntilGrantedAndAsksAgainAfterZapping) {
  static CallLog holds;
  holds.take();
  TvHooks hooks = tvHooks();
  hooks.parentalHold = [](uint32_t channel, bool held) {
    holds.add("hold " + std::to_string(channel) + (held ? " on" : " off"));
  };
  tvSetHooks(hooks);
  events.clear();
  setConfig([](Configuration& c) { c.channelLock = 1; });
  channel(13)->flag0 = true;
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  ASSERT_TRUE(waitFor([] { return !holds.with("hold 13 on").empty(); }));
  EXPECT_EQ(tvParentalHeldChannel(), 13u);
  EXPECT_TRUE(started(300).empty()) << "no picture before the PIN";
  EXPECT_EQ(holds.take(), Lines{"hold 13 on"});

  log.take();
  tvParentalGrant();
  EXPECT_EQ(tvParentalHeldChannel(), 0u);
  EXPECT_EQ(log.with("av start 0").size(), 1u);
  EXPECT_EQ(started(300).size(), 1u);
  EXPECT_EQ(log.with("command"), Lines{"command 48"});
  EXPECT_EQ(holds.take(), Lines{"hold 13 off"});
  EXPECT_EQ(tvCheckParental(), 0) << "the grant holds while the channel stays on air";

  // Away and back: asked again.
  ASSERT_TRUE(tvSelectChannel(channel(14).get(), kTvMain, 0, true));
  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));
  ASSERT_TRUE(waitFor([] { return !holds.with("hold 13 on").empty(); }));
  EXPECT_EQ(tvParentalHeldChannel(), 13u);
  // Leaving the held channel ends the hold; the new channel plays.
  log.take();
  ASSERT_TRUE(tvSelectChannel(channel(14).get(), kTvMain, 0, true));
  ASSERT_TRUE(waitFor([] { return !holds.with("hold 13 off").empty(); }));
  EXPECT_EQ(tvParentalHeldChannel(), 0u);
  EXPECT_EQ(log.with("av start 0").size(), 1u);
  EXPECT_EQ(started(400).size(), 1u);
}

TEST_F(TvParental, TheRunningEventBecomesCurrentAndSetsTheRefresh) {
  TvControl* tv = tvControl();
  ASSERT_TRUE(tv);
  setConfig([](Configuration& c) { c.parentalLimit = 2; });
  events = {TvEvent{7, kNow - 30, 100, 0}};
  tvCheckParental();
  TvEvent e;
  ASSERT_TRUE(tvPresentEvent(&e));
  EXPECT_EQ(e.eventId, 7);
  EXPECT_EQ(tv->refreshDelayMs, 70'000);
  // In the event's last second its end still counts as running: the check comes back a second on,
  // never with a delay of 0 that would arm nothing.
  events = {TvEvent{8, kNow - 100, 100, 0}};
  tvCheckParental();
  ASSERT_TRUE(tvPresentEvent(&e));
  EXPECT_EQ(e.eventId, 8);
  EXPECT_EQ(tv->refreshDelayMs, 1000);
  events.clear();
  tvCheckParental();
  EXPECT_FALSE(tvPresentEvent(nullptr));
  EXPECT_EQ(tv->refreshDelayMs, 200);
}

using TvRules = TvTest;

TEST_F(TvRules, PipCornerCyclesAndIsSaved) {
  ASSERT_TRUE(tvControl());
  EXPECT_EQ(tvPipNextCorner(404), 1);  // another key: the corner stays
  const int expected[] = {3, 2, 0, 1};
  for (int corner : expected) EXPECT_EQ(tvPipNextCorner(403), corner);
  EXPECT_EQ(log.with("pip"), (Lines{"pip 416,48", "pip 416,336", "pip 64,336", "pip 64,48", "pip 416,48"}));
  EXPECT_EQ(configGet()->pipCorner, 1u);
  int x = 0, y = 0;
  tvPipCornerPosition(3, 2, &x, &y);  // 480-line output
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(416, 368));
}

TEST(TvStandby, Codes) {
  struct Case {
    int state, kind, option, code;
  };
  const Case cases[] = {{0, 0, 1, 0}, {0, 0, 0, 8},  {1, 0, 1, 1}, {1, 0, 0, 9}, {2, 0, 0, 10},
                        {3, 0, 1, 3}, {3, 0, 0, 11}, {0, 1, 0, 4}, {3, 1, 1, 7}, {9, 0, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(tvStandbyCode(c.state, c.kind, c.option), c.code) << c.state << c.kind;
}

std::atomic<int> g_power{1};

TEST_F(TvRules, DeepStandbyDoesNotHoldTheCaller) {
  ASSERT_TRUE(tvControl());
  TvHooks hooks = tvHooks();
  hooks.powerOn = [] { return g_power.load(); };
  hooks.setPowerOn = [](int on) { g_power = on; };
  hooks.deepStandbyWanted = [] { return true; };
  tvSetHooks(hooks);
  setConfig([](Configuration& c) { c.standbyOption = 0; });
  EXPECT_EQ(tvStandby(1), 9);  // light standby
  EXPECT_EQ(g_power, 0);
  EXPECT_TRUE(log.with("power down").empty());
  EXPECT_EQ(tvStandby(3), 11);  // returns at once, the receiver waits for power
  EXPECT_EQ(log.with("power down").size(), 1u);
  EXPECT_EQ(configGet()->powerState, 3u);
  EXPECT_TRUE(tvInDeepStandby());
  EXPECT_EQ(tvStandby(0), 8);  // the power key
  EXPECT_EQ(g_power, 1);
  EXPECT_TRUE(waitFor([] { return !tvInDeepStandby(); }));
}

TEST(TvTuneRequest, SatelliteWords) {
  struct Case {
    uint32_t type, low, high, bandSwitch, v0, v1;
    int32_t tone;
    uint8_t polarisation;
    int lnbCode, selector;
  };
  const Case cases[] = {
      {1, 9750, 10600, 1, 130, 180, -1, 0, 9, 4},   // universal, tone automatic
      {1, 9750, 10750, 1, 130, 180, 22, 1, 10, 3},  // other high oscillator, tone on
      {1, 10600, 0, 0, 130, 180, 0, 1, 3, 1},       // single oscillator, tone off
      {1, 11300, 0, 0, 0, 0, 0, 0, 5, 6},           // unpowered, off
      {1, 11475, 0, 0, 0, 0, 22, 0, 6, 7},          // unpowered, on
      {1, 5000, 0, 0, 0, 0, -1, 0, 0, 8},           // unpowered, automatic
      {0, 5750, 0, 0, 130, 180, 0, 1, 0, 1},        // C band: byte 382 set switches by polarisation
      {2, 9750, 0, 0, 130, 180, 0, 0, 0, 0},        // other types
  };
  Transport t;
  t.frequency = 11778;
  t.symbolRate = 27500;
  t.fec = 8;
  for (const Case& c : cases) {
    LNB l;
    l.type = c.type, l.lowOscillator = c.low, l.highOscillator = c.high, l.bandSwitch = c.bandSwitch;
    l.voltage0 = c.v0, l.voltage1 = c.v1, l.tone = c.tone;
    l.switchParameter[0] = 11, l.switchParameter[1] = 22, l.switchParameter[2] = 33;
    t.polarisation = c.polarisation;
    TuneRequest r = tuneSatellite(t, &l, nullptr, 0, 0);
    EXPECT_EQ(r.words[kSatLnbCode], c.lnbCode) << c.low;
    EXPECT_EQ(r.words[kSatSelector], c.selector) << c.low;
    EXPECT_EQ((std::vector<int32_t>(r.words, r.words + 14)),
              (std::vector<int32_t>{11778000, c.lnbCode, 27500000, 5, c.selector, 33, 22, 11, 0, 0, 0, 0, 0, -1}));
  }
  TuneRequest bare = tuneSatellite(t, nullptr, nullptr, 0, 0);
  EXPECT_EQ((std::vector<int32_t>(bare.words, bare.words + 14)),
            (std::vector<int32_t>{11778000, 0, 27500000, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, -1}));
}

TEST(TvTuneRequest, CodesOfFecAndConstellation) {
  const std::pair<uint16_t, int> fec[] = {{0, 0},  {1, 2},  {2, 3},  {4, 4}, {8, 5},
                                          {16, 6}, {32, 7}, {64, 8}, {3, 1}, {kFecAutomatic, 1}};
  for (auto [value, code] : fec) EXPECT_EQ(tuneFecCode(value), code) << value;
  const std::tuple<uint16_t, int, int> constellation[] = {
      {0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {4, 6, 6}, {16, 8, 8}, {31, 12, 12}, {64, 10, 10}, {128, 11, 11}, {99, 1, 1}};
  for (auto [value, terrestrial, cable] : constellation) {
    EXPECT_EQ(tuneConstellationCode(value, false), terrestrial) << value;
    EXPECT_EQ(tuneConstellationCode(value, true), cable) << value;
  }
}

TEST(TvTuneRequest, TerrestrialAndCableWords) {
  Transport t;
  t.frequency = 602000;  // kHz
  t.symbolRate = 3;      // terrestrial: the bandwidth code
  t.fec = 64;            // 64-QAM
  t.polarisation = 6;    // the hierarchy, low two bits used
  t.code = 4;
  TuneRequest ter = tuneTerrestrial(t, 1);
  EXPECT_EQ((std::vector<int32_t>(ter.words, ter.words + 8)), (std::vector<int32_t>{602000000, 3, 10, 2, 4, 1, 5, 1}));
  t.frequency = 459000;
  t.symbolRate = 6900;
  t.fec = 2;
  TuneRequest cab = tuneCable(t);
  EXPECT_EQ((std::vector<int32_t>(cab.words, cab.words + 4)), (std::vector<int32_t>{459000000, 6900000, 1, 2}));
}

TEST(TvAudio, DecodingOfTrackKinds) {
  const std::tuple<uint8_t, int, int> cases[] = {{0, 2, 44100},     {1, 0, 48000},    {2, 11, 48000},
                                                 {0x82, 11, 48000}, {0x81, 0, 48000}, {0x20, 2, 44100},
                                                 {0x62, 11, 48000}};
  for (auto [kind, coding, rate] : cases) {
    AvAudioCoding c = avAudioCoding(kind);
    EXPECT_EQ(std::make_pair(c.kind, c.sampleRate), std::make_pair(coding, rate)) << int(kind);
  }
}

TEST_F(TvRules, AudioTrackChoice) {
  RecordRef<Channel> c = channel(11);  // "deu", "eng"
  EXPECT_EQ(tvChooseAudioTrack(*c.get(), "eng", 0), 1);
  EXPECT_EQ(tvChooseAudioTrack(*c.get(), "fra", 0), 0);
  EXPECT_EQ(tvChooseAudioTrack(*c.get(), "", 0), 0);
  c->audio[0].kind |= 0x80;  // the user's choice wins
  EXPECT_EQ(tvChooseAudioTrack(*c.get(), "eng", 0), 0);
  c->audio[0].kind = 0;
  std::memcpy(c->audio[0].language, "   ", 3);  // languages not yet known: waits, then takes track 0
  std::memcpy(c->audio[1].language, "   ", 3);
  static std::atomic<int> waits{0};
  TvHooks hooks = tvHooks();
  hooks.sleepMs = [](int) { ++waits; };
  tvSetHooks(hooks);
  devices.pmtIn = false;
  EXPECT_EQ(tvChooseAudioTrack(*c.get(), "eng", 3, 0), 0);
  EXPECT_EQ(waits, 3);
  // Once the input has the service's PMT, a blank language is what the PMT says: no wait at all.
  devices.pmtIn = true;
  waits = 0;
  EXPECT_EQ(tvChooseAudioTrack(*c.get(), "eng", 10, 0), 0);
  EXPECT_EQ(waits, 0);
}

}  // namespace
