// The guide worker: the events of the grid's channels from the stored sections, one DVBEvent each,
// none for events the grid holds or services it does not show; network ids from the SDT; stopping.
#include "broadcast/epg/schedule_worker.h"

#include <atomic>
#include <mutex>
#include <set>

#include "broadcast/si/si_manager.h"
#include "devices/storage/storage.h"
#include "epg_fixture.h"
#include "runtime/process.h"
#include "store/channels/records.h"

namespace {

constexpr uint32_t kStart = 1700006400;

class FakeGrid : public GuideGrid {
 public:
  int input() override { return 0; }
  bool visible() override { return shown; }
  bool closed() override { return false; }
  bool channelChanging() override { return changing; }
  uint32_t firstTime() override { return kStart + 3 * 3600 + 600; }
  int channelCount() override { return static_cast<int>(channels.size()); }
  Channel* channelAt(int i) override { return channels[static_cast<size_t>(i)]; }
  bool holdsEvent(uint32_t channel, uint16_t id) override { return channel == 1 && id == held; }
  void beginUpdate() override { ++updates; }
  void endUpdate() override {}

  std::vector<Channel*> channels;
  std::atomic<bool> shown{true}, changing{false};
  uint16_t held = 0;
  int updates = 0;
  std::mutex lock;
  std::set<std::string> got;  // channel/event/title
};

void onEvent(DVBEvent* e, void* user) {
  auto* g = static_cast<FakeGrid*>(user);
  std::lock_guard l(g->lock);
  g->got.insert(std::to_string(e->channel) + "/" + std::to_string(e->eventId) + "/" + utf8(e->title));
}

class ScheduleWorker : public EpgTest {
 protected:
  void SetUp() override {
    EpgTest::SetUp();
    storage_setPresent("hdd", 0);  // no cache: the worker pauses nothing
    siStartInput(0, false);
    for (uint16_t sid : {1, 7}) {
      Channel* c = object_create<Channel>();
      c->serial = sid;
      c->serviceId = sid;
      if (sid == 1) c->originalNetworkId = 3, c->originalTransportStreamId = 2;
      grid.channels.push_back(c);
    }
    auto store = [](const eit::Bytes& s) { siStoreSection(0, s.data(), static_cast<int>(s.size())); };
    auto ev = [](uint16_t id, uint32_t start, const char* title) {
      return eit::Event{id, start, 1800, eit::shortEvent(eit::text(title), {})};
    };
    eit::Header h{0x50, 1, 2, 3};
    store(eit::section(h, {ev(1, kStart, "Old")}));  // ends before the worker's first time
    h.number = 8;
    store(eit::section(h, {ev(2, kStart + 2 * 3600, "Early"), ev(3, kStart + 3 * 3600, "Film")}));
    h.number = 16;
    store(eit::section(h, {ev(4, kStart + 4 * 3600, "News")}));
    store(eit::section({0x4E, 7, 2, 3}, {ev(9, kStart + 3 * 3600, "Seven")}));
    store(eit::section({0x50, 5, 2, 3}, {ev(5, kStart + 3 * 3600, "Not shown")}));
    // The SDT names the transport: channel 7 has no network ids and takes them from it.
    eit::Bytes s = {0x42, 0xF0, 12, 0x00, 0x02, 0xC1, 0, 0, 0x00, 0x03, 0xFF};  // tsid 2, onid 3, no services
    uint32_t crc = section_crc32(s.data(), s.size());
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (i * 8)));
    ASSERT_NE(siStoreSection(0, s.data(), static_cast<int>(s.size())), SiPut::Failed);
  }
  void TearDown() override {
    for (Channel* c : grid.channels) object_delete(c);
    siStartInput(0, false);
    storage_setPresent("hdd", 1);
    EpgTest::TearDown();
  }
  FakeGrid grid;
};

}  // namespace

TEST_F(ScheduleWorker, HandsOnTheEventsOfTheShownChannels) {
  auto* w = object_create<EITSchedule>();
  w->grid = &grid;
  w->callback = onEvent;
  w->user = &grid;
  grid.held = 4;
  grid.shown = false;
  EXPECT_TRUE(scheduleWorkerPass(w));
  EXPECT_TRUE(grid.got.empty());  // nothing while the guide is hidden
  grid.shown = true;
  EXPECT_TRUE(scheduleWorkerPass(w));
  // From two hours before the first shown time (rounded to the half hour): "Old" ends before that.
  EXPECT_EQ(grid.got, (std::set<std::string>{"1/2/Early", "1/3/Film", "7/9/Seven"}));
  EXPECT_EQ(grid.channels[1]->originalNetworkId, 3);
  EXPECT_EQ(grid.channels[1]->originalTransportStreamId, 2);
  EXPECT_EQ(grid.updates, 1);
  EXPECT_TRUE(scheduleWorkerPass(w));  // within 4 s of the refresh: nothing new to hand on
  EXPECT_EQ(grid.updates, 1);
  w->stopRequest = true;
  EXPECT_FALSE(scheduleWorkerPass(w));
  EXPECT_FALSE(w->working);
  object_delete(w);
}

TEST_F(ScheduleWorker, RunsOnItsThreadUntilStopped) {
  EITSchedule* w = scheduleWorkerStart(&grid, onEvent, &grid);
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 500; ++i) {  // a bound for a stuck worker, not a timing condition
    {
      std::lock_guard l(grid.lock);
      if (grid.got.size() >= 4) break;
    }
    process_sleep(10);
  }
  scheduleWorkerStop(w);
  std::lock_guard l(grid.lock);
  EXPECT_EQ(grid.got.size(), 4u);
  EXPECT_EQ(grid.got.count("1/4/News"), 1u);
}
