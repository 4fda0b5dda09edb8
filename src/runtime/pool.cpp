#include "runtime/pool.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

const char* const kPoolNames[kPoolCount] = {"HEAP",
                                            "TUNER",
                                            "TOKEN",
                                            "DEMUX",
                                            "SERIAL",
                                            "LONGINT",
                                            "SIMAN",
                                            "SIMAN-EPG",
                                            "SIMANAGER",
                                            "BIGINT",
                                            "ZIPFILE",
                                            "IFRAME",
                                            "FAT",
                                            "FAT32",
                                            "FILE",
                                            "CAROUSEL_FILE",
                                            "FSMANAGER",
                                            "LIST",
                                            "FONT",
                                            "FONT_TDF",
                                            "XML",
                                            "X509",
                                            "OC",
                                            "JTV",
                                            "ROM",
                                            "MHP",
                                            "COMPONENT",
                                            "APP",
                                            "GRAPHIC",
                                            "IMAGE",
                                            "GIF",
                                            "JPG",
                                            "PNG",
                                            "CRC PERMANENT",
                                            "JVM_PERMANENT",
                                            "JVM_CLASSES",
                                            "JVM_CLASSES_VERIFY",
                                            "JVM_FRAME",
                                            "JVM_THREAD",
                                            "JVM_OBJECT",
                                            "JVM_STRING",
                                            "JVM_CSTRING",
                                            "JVM_ZIP",
                                            "CORE_GRAPHICS",
                                            "CORE_PROCESS",
                                            "DVR",
                                            "FTA APPLICATION",
                                            "FTA APPLICATION ARRAY",
                                            "FTA APPLICATION RESOURCES",
                                            "FTA APPLICATION OBJECT",
                                            "FTA APPLICATION PERMANENT",
                                            "FTA APPLICATION BIDI",
                                            "FTA APPLICATION UPDATE",
                                            "FTA APPLICATION MMI",
                                            "MHP_EVENT",
                                            "NAGRA",
                                            "TELETEXT",
                                            "MEM MANAGER",
                                            "MEMORY POOL",
                                            "",
                                            "",
                                            "",
                                            "",
                                            ""};

// All counters sit under one short lock, so an allocation or a free costs a single atomic update
// (taking the lock) and a report is one consistent snapshot. Nothing is called while it is held: the
// heap is asked outside it.
class SpinLock {
 public:
  void lock() {
    for (int spins = 0; held_.exchange(true, std::memory_order_acquire); ++spins)
      while (held_.load(std::memory_order_relaxed))
        if (++spins > 64) std::this_thread::yield();  // the holder may have been preempted
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

SpinLock g_lock;
PoolStats g_pools[kPoolCount];
PoolStats g_total;

void account(PoolStats& s, int64_t size) {
  ++s.allocCount;
  s.bytesInUse += size;
  s.bytesTotal += size;
  if (s.bytesInUse > s.bytesPeak) s.bytesPeak = s.bytesInUse;
}

void* allocate(int pool, int32_t size, bool zeroed) {
  if (pool < 0 || pool >= kPoolCount || size < 0 || size > kPoolLimit) return nullptr;
  // A zero-byte request still gets a real, distinct block.
  void* block = zeroed ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
  if (!block) return nullptr;
  {
    std::lock_guard guard(g_lock);
    if (g_total.bytesInUse + size <= kPoolLimit) {
      account(g_total, size);
      account(g_pools[pool], size);
      return block;
    }
  }
  std::free(block);  // past the limit: refused, and the counts stay as they were
  return nullptr;
}

}  // namespace

void* pool_alloc(int pool, int32_t size) { return allocate(pool, size, false); }
void* pool_allocZeroed(int pool, int32_t size) { return allocate(pool, size, true); }

void pool_free(int pool, void* block, int32_t size) {
  if (!block) return;
  std::free(block);
  if (pool < 0 || pool >= kPoolCount) pool = POOL_HEAP;
  std::lock_guard guard(g_lock);
  for (PoolStats* s : {&g_total, &g_pools[pool]}) {
    ++s->freeCount;
    s->bytesInUse -= size;
  }
}

void* heap_alloc(int32_t size) { return pool_alloc(POOL_HEAP, size); }
void heap_free(void* block, int32_t size) { pool_free(POOL_HEAP, block, size); }

char* pool_strdup(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  if (n > INT32_MAX) return nullptr;
  char* copy = static_cast<char*>(heap_alloc(static_cast<int32_t>(n)));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

void pool_clearStats(int pool) {
  if (pool < 0 || pool >= kPoolCount) return;
  std::lock_guard guard(g_lock);
  PoolStats& p = g_pools[pool];
  p.allocCount = 0;
  p.freeCount = 0;
  p.bytesTotal = p.bytesInUse;
  p.bytesPeak = p.bytesInUse;
}

const char* pool_name(int pool) { return pool >= 0 && pool < kPoolCount ? kPoolNames[pool] : ""; }

PoolStats pool_stats(int pool) {
  if (pool < 0 || pool >= kPoolCount) return PoolStats{};
  std::lock_guard guard(g_lock);
  return g_pools[pool];
}

PoolTotals pool_totals() {
  PoolTotals t;
  std::lock_guard guard(g_lock);
  static_cast<PoolStats&>(t) = g_total;
  return t;
}

std::string pool_report() {
  std::string out;
  char line[160];
  for (int i = 0; i < kPoolCount; ++i) {
    PoolStats s = pool_stats(i);
    if (s.allocCount == 0 && s.freeCount == 0) continue;
    std::snprintf(line, sizeof line, "%-27s alloc %8lld free %8lld inUse %10lld total %12lld peak %lld\n",
                  kPoolNames[i][0] ? kPoolNames[i] : "?", static_cast<long long>(s.allocCount),
                  static_cast<long long>(s.freeCount), static_cast<long long>(s.bytesInUse),
                  static_cast<long long>(s.bytesTotal), static_cast<long long>(s.bytesPeak));
    out += line;
  }
  PoolTotals t = pool_totals();
  std::snprintf(line, sizeof line, "%-27s alloc %8lld free %8lld inUse %10lld total %12lld peak %lld\n", "TOTAL",
                static_cast<long long>(t.allocCount), static_cast<long long>(t.freeCount),
                static_cast<long long>(t.bytesInUse), static_cast<long long>(t.bytesTotal),
                static_cast<long long>(t.bytesPeak));
  out += line;
  return out;
}
