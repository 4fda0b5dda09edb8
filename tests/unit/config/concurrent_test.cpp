// Tasks read the configuration while another stores new copies: every reader sees one whole record.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "config_fixture.h"

namespace {

TEST_F(ConfigTest, ReadersSeeWholeRecordsWhileAnotherTaskStores) {
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i)
    readers.emplace_back([&] {
      while (!stop) {
        RecordRef<Configuration> c = configGet();
        // Each stored copy has as many PAT checks as its OSD time, all naming that number.
        if (!c || c->patChecks.size() != c->osdTime) {
          if (c && c->osdTime != 3) ++torn;
          continue;
        }
        for (const PatCheck& p : c->patChecks)
          if (p.transportId != c->osdTime) ++torn;
      }
    });
  for (uint8_t n = 4; n < 40; ++n) {
    Configuration* copy = configCopy();
    copy->osdTime = n;
    copy->patChecks.assign(n, PatCheck{n, 0});
    EXPECT_EQ(configStore(copy), 1);
    object_delete(copy);
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(reload()->osdTime, 39);
}

}  // namespace
