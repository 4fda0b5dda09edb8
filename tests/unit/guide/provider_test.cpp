// The collector: nothing is fetched while the grid is hidden; without an answer from the SI manager it
// keeps asking; stored schedule sections end up in the grid's rows in start order.
#include <gtest/gtest.h>

#include "app/guide/eit_epg_provider.h"
#include "broadcast/si/si_manager.h"
#include "devices/storage/storage.h"
#include "guide_fixture.h"
#include "runtime/process.h"
#include "support/eit_build.h"

namespace {

class Collector : public GuideTest {
 protected:
  void SetUp() override {
    storage_setPresent("hdd", 0);  // no cache file: the worker pauses nothing on the disk
    siStartInput(0, false);
    for (uint32_t id : {1u, 2u}) {
      RecordRef<Channel> c = channelById(id);
      c->serviceId = static_cast<uint16_t>(0x200 + id);
      c->originalNetworkId = 3;
      c->originalTransportStreamId = 2;
    }
    provider = providerNew(grid, nullptr);
    ASSERT_NE(provider, nullptr);
  }
  void TearDown() override {
    object_delete(provider);
    siStartInput(0, false);
    storage_setPresent("hdd", 1);
  }
  static void storeSchedule() {
    auto ev = [](uint16_t id, int64_t start) {
      return eit::Event{id, static_cast<uint32_t>(start), 1800, eit::shortEvent(eit::text("T"), {})};
    };
    eit::Bytes s = eit::section(eit::Header{0x50, 0x201, 2, 3}, {ev(12, kT0 + 1800), ev(11, kT0)});
    siStoreSection(0, s.data(), static_cast<int>(s.size()));
    s = eit::section(eit::Header{0x50, 0x202, 2, 3}, {ev(21, kT0)});
    siStoreSection(0, s.data(), static_cast<int>(s.size()));
  }
  std::vector<uint16_t> ids(size_t row) {
    std::lock_guard lock(grid->lock);
    std::vector<uint16_t> out;
    for (DVBEvent* e : grid->rows[row].events) out.push_back(e->eventId);
    return out;
  }
  EITEPGProvider* provider = nullptr;
};

TEST_F(Collector, PausesWhileHiddenRetriesWithoutAnAnswerAndFillsTheRows) {
  auto* w = object_create<EITSchedule>();
  w->grid = &provider->link;
  w->callback = [](DVBEvent* e, void* user) { gridInsert(static_cast<EITEPGProvider*>(user)->grid, e); };
  w->user = provider;
  storeSchedule();
  EXPECT_TRUE(scheduleWorkerPass(w));  // the collector is off: nothing asked, nothing handed
  EXPECT_TRUE(ids(0).empty());
  siStartInput(0, false);  // the store emptied: the SI manager has no answer
  providerSetCollecting(provider, true);
  EXPECT_TRUE(scheduleWorkerPass(w));
  EXPECT_TRUE(ids(0).empty());
  storeSchedule();  // an answer now: the next pass asks again at once
  EXPECT_TRUE(scheduleWorkerPass(w));
  EXPECT_EQ(ids(0), (std::vector<uint16_t>{11, 12}));
  EXPECT_EQ(ids(1), (std::vector<uint16_t>{21}));
  providerSetCollecting(provider, false);
  object_delete(w);
}

TEST_F(Collector, ItsTaskFeedsTheGridUntilTheProviderGoes) {
  storeSchedule();
  providerSetCollecting(provider, true);
  ASSERT_EQ(providerStart(provider), 0);
  for (int i = 0; i < 1000 && provider->handed.load() < 3; ++i) process_sleep(10);  // a bound, not a timing
  EXPECT_EQ(provider->handed.load(), 3);
  EXPECT_EQ(ids(0), (std::vector<uint16_t>{11, 12}));
  object_delete(provider);  // stops the task before the grid goes
  provider = nullptr;
}

}  // namespace
