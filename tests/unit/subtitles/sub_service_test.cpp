// The subtitle service on the demultiplexer's taps: display sets of its source, PID and page only, the
// page time-out, bad starts, the memory given back, and starting and stopping while a reader feeds.
#include "broadcast/subtitles/sub_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "devices/demux/demux_tap.h"
#include "runtime/pool.h"
#include "sub_segments.h"
#include "support/tasks.h"
#include "unit/teletext/ttx_packets.h"

using namespace subtest;

namespace {

constexpr int kPid = 0x250;

// A display set of one 4 x 1 region on `page`, with `timeout` seconds.
Bytes displaySet(unsigned page, unsigned timeout = 0, unsigned state = kModeChange) {
  Region r{.id = 0, .fill = true, .width = 4, .height = 1, .fillCode = 1};
  return pes(
      {pageComposition(page, timeout, 0, state, {{0, 10, 20}}), regionComposition(page, r), endOfDisplaySet(page)});
}

void send(int source, const Bytes& payload, int pid = kPid) {
  static int counter = 0;
  for (const auto& t : ttxtest::transport(pid, payload, counter)) demux_tapPacket(source, t.data());
}

class SubtitleServiceTest : public ::testing::Test {
 protected:
  void TearDown() override { subtitleStop(); }
  int64_t subtitleBytes = pool_stats(POOL_TELETEXT).bytesInUse, pesBytes = pool_stats(POOL_IFRAME).bytesInUse;
};

}  // namespace

TEST_F(SubtitleServiceTest, ShowsTheDisplaySetsOfItsSourcePidAndPage) {
  ASSERT_TRUE(subtitleStart(1, kPid, 3, 3));
  SubtitleView v = subtitleView(0);
  EXPECT_TRUE(v.running);
  EXPECT_TRUE(v.set.regions.empty());
  const uint32_t start = v.serial;
  send(0, displaySet(3));
  send(1, displaySet(3), kPid + 1);
  send(1, displaySet(4));
  v = subtitleView(start);
  EXPECT_EQ(v.completed, 0u) << "other tuner, other PID, other page";
  EXPECT_FALSE(v.changed);
  send(1, displaySet(3));
  v = subtitleView(start);
  ASSERT_TRUE(v.changed);
  ASSERT_EQ(v.set.regions.size(), 1u);
  EXPECT_EQ(v.set.regions[0].x, 10);
  EXPECT_EQ(v.set.regions[0].y, 20);
  // Asked again with the serial it has, the caller gets no copy.
  EXPECT_FALSE(subtitleView(v.serial).changed);
  subtitleStop();
  EXPECT_FALSE(subtitleRunning());
  EXPECT_FALSE(subtitleView(0).running);
  v = SubtitleView{};  // the copy held here
  EXPECT_EQ(pool_stats(POOL_TELETEXT).bytesInUse, subtitleBytes);
  EXPECT_EQ(pool_stats(POOL_IFRAME).bytesInUse, pesBytes);
}

TEST_F(SubtitleServiceTest, ThePageTimeOutClearsThePage) {
  ASSERT_TRUE(subtitleStart(kDemuxDvrSource, kPid, 1, 1));
  send(kDemuxDvrSource, displaySet(1, 1));
  SubtitleView v = subtitleView(0);
  ASSERT_EQ(v.set.regions.size(), 1u);
  EXPECT_TRUE(eventually([&] {
    SubtitleView now = subtitleView(v.serial);
    return now.changed && now.set.regions.empty();
  }));
  // Without a time-out the page stays until the next display set.
  send(kDemuxDvrSource, displaySet(1, 0));
  v = subtitleView(0);
  ASSERT_EQ(v.set.regions.size(), 1u);
  EXPECT_FALSE(subtitleView(v.serial).changed);
}

TEST_F(SubtitleServiceTest, RefusesBadStarts) {
  struct Case {
    int source, pid, composition, ancillary;
  } cases[] = {{-1, kPid, 1, 1}, {3, kPid, 1, 1},  {0, 0, 1, 1},         {0, 0x1FFF, 1, 1},
               {0, kPid, -1, 1}, {0, kPid, 1, -1}, {0, kPid, 0x10000, 1}};
  for (const Case& c : cases) {
    EXPECT_FALSE(subtitleStart(c.source, c.pid, c.composition, c.ancillary)) << c.source << " " << c.pid;
    EXPECT_FALSE(subtitleRunning());
  }
}

// A reader task feeds display sets without pause while the service starts, shows and stops.
TEST_F(SubtitleServiceTest, StartsAndStopsWhileTheTapFeeds) {
  std::atomic<bool> done{false};
  std::thread reader([&] {
    const Bytes set = displaySet(1, 5, kAcquisition);
    while (!done) send(0, set);
  });
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(subtitleStart(0, kPid, 1, 1));
    EXPECT_TRUE(eventually([] { return subtitleView(0).completed > 0; }));
    subtitleStop();
  }
  done = true;
  reader.join();
  EXPECT_EQ(pool_stats(POOL_TELETEXT).bytesInUse, subtitleBytes);
}
