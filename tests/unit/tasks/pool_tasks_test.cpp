// The pool counters and the 64 MiB limit under allocations from several tasks at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "runtime/pool.h"

namespace {

// Four workers in each test. In the second test they compete for the last ten blocks below the
// limit.
constexpr int kThreads = 4;

TEST(PoolTasks, CountsStayExactUnderConcurrentAllocAndFree) {
  // Each worker allocates and immediately frees one block per round, so at most kThreads blocks of
  // at most 64 bytes are live at any moment.
  constexpr int kRounds = 2000;
  const PoolStats before = pool_stats(POOL_SIMAN_EPG);
  const PoolTotals totalBefore = pool_totals();
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  // A reader sees consistent snapshots meanwhile: never more bytes in use than the limit, never more
  // frees than allocations.
  std::thread reader([&] {
    while (!done.load()) {
      PoolStats s = pool_stats(POOL_SIMAN_EPG);
      PoolTotals t = pool_totals();
      // The counts are compared as deltas from before, so earlier use of the pool in the same
      // program does not matter.
      if (t.bytesInUse > kPoolLimit || s.freeCount - before.freeCount > s.allocCount - before.allocCount) ++torn;
    }
  });
  std::vector<std::thread> workers;
  for (int w = 0; w < kThreads; ++w)
    workers.emplace_back([w] {
      for (int i = 0; i < kRounds; ++i) {
        // Sizes range from 1 to 64; for example, w = 1 and i = 60 gives 1 + 67 % 64 = 4.
        int32_t size = 1 + (w * 7 + i) % 64;
        void* block = pool_alloc(POOL_SIMAN_EPG, size);
        ASSERT_NE(block, nullptr);
        pool_free(POOL_SIMAN_EPG, block, size);
      }
    });
  for (std::thread& t : workers) t.join();
  // done is set only after every worker has joined, so the reader checks snapshots throughout the
  // whole run.
  done = true;
  reader.join();

  int64_t bytes = 0;
  for (int w = 0; w < kThreads; ++w)
    for (int i = 0; i < kRounds; ++i) bytes += 1 + (w * 7 + i) % 64;
  const PoolStats after = pool_stats(POOL_SIMAN_EPG);
  EXPECT_EQ(after.allocCount - before.allocCount, kThreads * kRounds);
  EXPECT_EQ(after.freeCount - before.freeCount, kThreads * kRounds);
  EXPECT_EQ(after.bytesTotal - before.bytesTotal, bytes);
  EXPECT_EQ(after.bytesInUse, before.bytesInUse);
  // The peak may rise by at most one 64-byte block per worker above the bytes in use before, or
  // else stays at the earlier peak.
  EXPECT_LE(after.bytesPeak, std::max<int64_t>(before.bytesPeak, before.bytesInUse + kThreads * 64));
  const PoolTotals totalAfter = pool_totals();
  EXPECT_EQ(totalAfter.allocCount - totalBefore.allocCount, kThreads * kRounds);
  EXPECT_EQ(totalAfter.bytesInUse, totalBefore.bytesInUse);
  EXPECT_EQ(torn.load(), 0);
}

TEST(PoolTasks, TheLimitIsExactWhenTasksRaceForTheLastBytes) {
  constexpr int32_t kBlock = 1000;
  constexpr int kFit = 10;  // blocks that still fit under the limit
  // The filler leaves exactly kFit * kBlock bytes below the limit; with 50,000 bytes of room it
  // takes 40,000.
  const int64_t room = kPoolLimit - pool_totals().bytesInUse;
  const int32_t filler = static_cast<int32_t>(room - kFit * kBlock);
  void* fill = pool_alloc(POOL_MEMORY_POOL, filler);
  ASSERT_NE(fill, nullptr);
  std::vector<std::vector<void*>> got(kThreads);
  std::vector<std::thread> workers;
  // Each worker allocates until it is refused, so the blocks granted across all workers must add
  // up to exactly kFit.
  for (int w = 0; w < kThreads; ++w)
    workers.emplace_back([&got, w] {
      while (void* block = pool_alloc(POOL_TELETEXT, kBlock)) got[w].push_back(block);
    });
  for (std::thread& t : workers) t.join();
  size_t granted = 0;
  for (const std::vector<void*>& blocks : got) granted += blocks.size();
  EXPECT_EQ(granted, static_cast<size_t>(kFit));
  // The ten granted blocks fill the remaining room, so bytes in use reach the limit exactly.
  EXPECT_EQ(pool_totals().bytesInUse, kPoolLimit);
  for (const std::vector<void*>& blocks : got)
    for (void* block : blocks) pool_free(POOL_TELETEXT, block, kBlock);
  // The filler is freed last, with its own pool and size.
  pool_free(POOL_MEMORY_POOL, fill, filler);
}

}  // namespace
