// TV control over the EPG: present/following from the stored sections, the parental check that the
// refresh runs again while a channel is watched, and the EPG cache of a multiplex kept between visits.
#include "broadcast/tv/tv_epg.h"

#include <gtest/gtest.h>

#include "broadcast/epg/epg_cache.h"
#include "broadcast/si/si_manager.h"
#include "devices/storage/storage.h"
#include "support/eit_build.h"
#include "tv_fixture.h"

namespace {

constexpr uint32_t kNow = 1'800'000'000;

class TvEpg : public TvTest {
 protected:
  TvEpg() {
    tvConnectEpg();
    TvHooks hooks = tvHooks();
    hooks.now = [] { return static_cast<int64_t>(kNow); };
    tvSetHooks(hooks);
    diskWas = storage_isPresent("hdd");
    siStartInput(0, false);
  }
  ~TvEpg() override {
    tvShutdown();
    siStartInput(0, false);
    siSetDiskPresentHook(nullptr);
    storage_setPresent("hdd", diskWas);
  }
  // A present (0) or following (1) section of the service with one event.
  static void storePf(uint16_t sid, uint8_t number, uint16_t eventId, uint32_t start, uint8_t rating,
                      uint8_t version = 0) {
    eit::Event e{eventId, start, 100, rating ? eit::rating(rating) : eit::Bytes{}};
    eit::Bytes s = eit::section({0x4E, sid, 1, 1, version, number, 1}, {e});
    ASSERT_NE(siStoreSection(0, s.data(), static_cast<int>(s.size())), SiPut::Failed);
  }

  int32_t diskWas = 0;
};

TEST_F(TvEpg, PresentAndFollowingOfTheChannelsService) {
  storePf(1001, 0, 7, kNow - 30, 4);
  storePf(1001, 1, 8, kNow + 70, 0);
  storePf(1002, 0, 9, kNow - 30, 0);  // another service
  TvEvent out[2];
  ASSERT_EQ(tvEpgPresentFollowing(channel(11).get(), 0, out), 2);
  EXPECT_EQ(out[0].eventId, 7);
  EXPECT_EQ(out[0].start, kNow - 30);
  EXPECT_EQ(out[0].duration, 100);
  EXPECT_EQ(out[0].rating, 4);
  EXPECT_EQ(out[1].eventId, 8);
  EXPECT_EQ(tvEpgPresentFollowing(channel(13).get(), 0, out), 0);  // nothing stored for 1003
  EXPECT_EQ(tvEpgPresentFollowing(nullptr, 0, out), 0);
}

// While the channel is watched, the refresh runs the parental check again: a programme that is
// announced after the change is blocked without any key being pressed.
TEST_F(TvEpg, TheRefreshBlocksAProgrammeThatBeginsWhileWatching) {
  setConfig([](Configuration& c) { c.parentalLimit = 2; });
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(11).get(), kTvMain, 0, true));
  EXPECT_TRUE(log.with("command").empty());
  EXPECT_FALSE(tvPresentEvent(nullptr));
  storePf(1001, 0, 7, kNow - 30, 4);  // minimum age 7, above the limit's 6
  EXPECT_TRUE(waitFor([&] { return !log.with("command 46").empty(); }));
  TvEvent e;
  ASSERT_TRUE(tvPresentEvent(&e));
  EXPECT_EQ(e.eventId, 7);
}

TEST_F(TvEpg, NoRefreshWithoutAParentalLimit) {
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(11).get(), kTvMain, 0, true));
  EXPECT_EQ(tvControl()->refreshDelayMs, 0);
}

// The schedule collected on a multiplex goes to its cache file when the viewer leaves and comes
// back with the viewer.
TEST_F(TvEpg, TheScheduleOfAMultiplexIsKeptBetweenVisits) {
  storage_setPresent("hdd", 1);
  ASSERT_TRUE(epgDiskMode());
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(11).get(), kTvMain, 0, true));
  EXPECT_EQ(siEpgCacheState(0), 2);  // loaded (no file yet): the schedule filter runs
  eit::Bytes schedule = eit::section({0x50, 1001, 1, 1}, {{3, kNow + 3600, 600, {}}});
  ASSERT_EQ(siStoreSection(0, schedule.data(), static_cast<int>(schedule.size())), SiPut::Stored);
  auto stored = [] {
    SiTable* t = siGetScheduleOfService(1001, 0);
    int n = siTable_count(t);
    siFreeTable(t);
    return n;
  };
  ASSERT_EQ(stored(), 1);

  ASSERT_TRUE(tvSelectChannel(channel(13).get(), kTvMain, 0, true));  // another multiplex
  EXPECT_EQ(stored(), 0);
  ASSERT_TRUE(tvSelectChannel(channel(12).get(), kTvMain, 0, true));  // back on the first
  EXPECT_EQ(stored(), 1);
}

}  // namespace
