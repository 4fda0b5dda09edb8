// Records handed out stay valid while another task removes them: one thread removes and re-adds
// channels while another looks them up and reads them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "store_fixture.h"

TEST_F(StoreTest, LookupsAndRemovalsFromTwoTasks) {
  constexpr uint32_t kCount = 200;
  for (uint32_t i = 0; i < kCount; ++i) Records<Channel>::add(makeChannel(1000 + i, 1, 0, u"Shared name"));
  std::atomic<bool> stop{false};
  std::thread remover([&] {
    for (int round = 0; round < 20; ++round)
      for (uint32_t i = 0; i < kCount; ++i) {
        RecordRef<Channel> c = channelById(1000 + i);
        if (c) channelRemove(c.get());
        Records<Channel>::add(makeChannel(1000 + i, 1, 0, u"Shared name"));
      }
    stop = true;
  });
  int seen = 0;
  while (!stop) {
    for (uint32_t i = 0; i < kCount; ++i) {
      RecordRef<Channel> c = channelById(1000 + i);
      if (!c) continue;
      std::this_thread::yield();  // let the other task remove it meanwhile
      EXPECT_EQ(c->name, u"Shared name");
      ++seen;
    }
    List* all = Records<Channel>::list();
    clearAndDestroy(all);
    object_delete(all);
  }
  remover.join();
  EXPECT_GT(seen, 0);
  EXPECT_EQ(Records<Channel>::count(), static_cast<int>(kCount));
}
