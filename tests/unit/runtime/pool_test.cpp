/*
 * Tests the pool allocator's bookkeeping. Each block is charged to a pool id and a size, and
 * pool_free must be given that same size back, so per-pool counters and process totals move in
 * step. The tests check that the global kPoolLimit is reached exactly and that a refusal changes
 * no counter. They also cover clearing statistics while keeping live bytes, null results for bad
 * ids and sizes, the heap string copy, pool names and PoolAllocator charging standard containers.
 * Each test measures differences from what was already in use, because the counters are shared by
 * the whole process.
 */
#include "runtime/pool.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "runtime/pool_allocator.h"

namespace {

// The limit is global, so these tests measure against what the process already uses.
int64_t used() { return pool_totals().bytesInUse; }

TEST(Pool, LimitIsExactAndRefusalChangesNoCounter) {
  // room is what is left under kPoolLimit; taking room minus one byte and then one more byte lands
  // exactly on the limit.
  int64_t room = kPoolLimit - used();
  ASSERT_GT(room, 1);
  // Blocks are charged, not touched: a 64 MiB reservation costs nothing until written.
  void* big = pool_alloc(POOL_MEMORY_POOL, static_cast<int32_t>(room - 1));
  ASSERT_NE(big, nullptr);
  void* last = pool_alloc(POOL_TELETEXT, 1);  // reaches exactly the limit
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(used(), kPoolLimit);

  PoolTotals before = pool_totals();
  PoolStats poolBefore = pool_stats(POOL_TELETEXT);
  // At the limit even a one-byte request is refused by both allocation forms, and the refusal
  // leaves every total and per-pool counter unchanged.
  EXPECT_EQ(pool_alloc(POOL_TELETEXT, 1), nullptr);
  EXPECT_EQ(pool_allocZeroed(POOL_TELETEXT, 1), nullptr);
  PoolTotals after = pool_totals();
  EXPECT_EQ(after.allocCount, before.allocCount);
  EXPECT_EQ(after.bytesInUse, before.bytesInUse);
  EXPECT_EQ(after.bytesTotal, before.bytesTotal);
  EXPECT_EQ(pool_stats(POOL_TELETEXT).allocCount, poolBefore.allocCount);
  EXPECT_EQ(pool_stats(POOL_TELETEXT).bytesPeak, poolBefore.bytesPeak);

  pool_free(POOL_TELETEXT, last, 1);
  pool_free(POOL_MEMORY_POOL, big, static_cast<int32_t>(room - 1));
  // The peak keeps its high mark after both blocks are freed.
  EXPECT_GE(pool_totals().bytesPeak, kPoolLimit);
}

TEST(Pool, CountersFollowAllocAndFree) {
  PoolStats before = pool_stats(POOL_SIMAN);
  PoolTotals totalBefore = pool_totals();
  char* a = static_cast<char*>(pool_allocZeroed(POOL_SIMAN, 100));
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a[i], 0);
  void* b = pool_alloc(POOL_SIMAN, 28);
  PoolStats mid = pool_stats(POOL_SIMAN);
  EXPECT_EQ(mid.allocCount - before.allocCount, 2);
  // 100 plus 28 gives 128 bytes in use, and the same 128 is added to the running total.
  EXPECT_EQ(mid.bytesInUse - before.bytesInUse, 128);
  EXPECT_EQ(mid.bytesTotal - before.bytesTotal, 128);
  pool_free(POOL_SIMAN, a, 100);
  pool_free(POOL_SIMAN, b, 28);
  pool_free(POOL_SIMAN, nullptr, 50);  // a null block changes nothing
  PoolStats after = pool_stats(POOL_SIMAN);
  // Only two frees are counted; the null block is skipped.
  EXPECT_EQ(after.freeCount - before.freeCount, 2);
  EXPECT_EQ(after.bytesInUse, before.bytesInUse);
  // bytesTotal only grows, so freeing leaves the 128 charged bytes in it.
  EXPECT_EQ(after.bytesTotal - before.bytesTotal, 128);
  EXPECT_EQ(pool_totals().bytesInUse, totalBefore.bytesInUse);
}

// Each pool keeps its own peak; clearing starts it again from the bytes still in use.
TEST(Pool, ClearingStatisticsKeepsTheBytesInUse) {
  pool_clearStats(POOL_XML);
  void* live = pool_alloc(POOL_XML, 40);
  pool_free(POOL_XML, pool_alloc(POOL_XML, 10), 10);
  void* other = pool_alloc(POOL_GIF, 1000);  // another pool's blocks never count
  // Trace: 40 live bytes plus a brief 10 give a peak of 50, and the 1000 bytes in POOL_GIF do not
  // touch POOL_XML.
  EXPECT_EQ(pool_stats(POOL_XML).bytesPeak, 50);
  pool_clearStats(POOL_XML);
  PoolStats cleared = pool_stats(POOL_XML);
  EXPECT_EQ(cleared.allocCount, 0);
  EXPECT_EQ(cleared.freeCount, 0);
  EXPECT_EQ(cleared.bytesInUse, 40);  // the live block is still charged
  EXPECT_EQ(cleared.bytesTotal, 40);
  EXPECT_EQ(cleared.bytesPeak, 40);
  pool_free(POOL_XML, pool_alloc(POOL_XML, 5), 5);
  pool_free(POOL_XML, live, 40);
  pool_free(POOL_GIF, other, 1000);
  EXPECT_EQ(pool_stats(POOL_XML).bytesInUse, 0);
  EXPECT_EQ(pool_stats(POOL_XML).freeCount, 2);
  // After clearing, 40 plus 5 raises the peak to 45; the two frees since clearing leave freeCount
  // at 2 and nothing in use.
  EXPECT_EQ(pool_stats(POOL_XML).bytesPeak, 45);
}

TEST(Pool, BadRequestsGiveNull) {
  // Pool ids below 0 or equal to kPoolCount, and negative sizes, are rejected.
  EXPECT_EQ(pool_alloc(-1, 10), nullptr);
  EXPECT_EQ(pool_alloc(kPoolCount, 10), nullptr);
  EXPECT_EQ(pool_alloc(POOL_APP, -5), nullptr);
  void* empty = pool_alloc(POOL_APP, 0);  // a zero-byte block is still a real block
  EXPECT_NE(empty, nullptr);
  pool_free(POOL_APP, empty, 0);
}

TEST(Pool, StrdupAndNames) {
  int64_t heapBefore = pool_stats(POOL_HEAP).bytesInUse;
  char* copy = pool_strdup("Astra");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "Astra");
  // Five characters plus the terminator make 6 bytes charged to POOL_HEAP, and heap_free takes
  // that same size back.
  EXPECT_EQ(pool_stats(POOL_HEAP).bytesInUse - heapBefore, 6);
  heap_free(copy, 6);
  EXPECT_EQ(pool_strdup(nullptr), nullptr);

  EXPECT_STREQ(pool_name(POOL_CORE_PROCESS), "CORE_PROCESS");
  EXPECT_STREQ(pool_name(POOL_FTA_APPLICATION_MMI), "FTA APPLICATION MMI");
  EXPECT_STREQ(pool_name(POOL_MEMORY_POOL), "MEMORY POOL");
  // An id with no name gives an empty string rather than null.
  EXPECT_STREQ(pool_name(59), "");
  EXPECT_NE(pool_report().find("TOTAL"), std::string::npos);
}

TEST(Pool, AllocatorChargesContainersAndThrowsAtTheLimit) {
  int64_t before = pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse;
  {
    std::vector<int, PoolAllocator<int, POOL_FTA_APPLICATION_ARRAY>> v(1000, 7);
    // 1000 ints take at least 4000 bytes, charged to the pool given as the template argument.
    EXPECT_GE(pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse - before, 4000);
    std::map<int, int, std::less<int>, PoolAllocator<std::pair<const int, int>, POOL_FTA_APPLICATION_ARRAY>> m;
    m[1] = 2;
    // kPoolLimit ints ask for more than the whole limit, so the allocator throws std::bad_alloc
    // instead of returning null.
    EXPECT_THROW(v.reserve(static_cast<size_t>(kPoolLimit)), std::bad_alloc);
  }
  // Leaving the scope destroys both containers, and all their bytes return to the pool.
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse, before);
}

}  // namespace
