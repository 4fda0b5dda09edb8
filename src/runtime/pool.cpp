#include "runtime/pool.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/spin_lock.h"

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
SpinLock g_lock;
PoolStats g_pools[kPoolCount];
PoolStats g_total;

void account(PoolStats& s, int64_t size) {
  ++s.allocCount;
  s.bytesInUse += size;
  s.bytesTotal += size;
  if (s.bytesInUse > s.bytesPeak) s.bytesPeak = s.bytesInUse;
}

// Small blocks are kept on free lists by size class (16-byte steps up to 256 bytes) instead of
// going back to the heap: records, names and nodes come and go by the thousand when a database loads
// or a screen closes. The lists hold at most kCacheLimit bytes, outside the pools' counts. Sanitizer
// builds keep every block on the heap, so a use after free is still caught there, and check instead
// that each free names the size its block was allocated with: the lists rely on it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCacheSmall = false;
#else
constexpr bool kCacheSmall = true;
#endif
constexpr int32_t kClassStep = 16;
constexpr int kClasses = 16;  // blocks up to 256 bytes
constexpr int64_t kCacheLimit = 4 << 20;

struct FreeBlock {
  FreeBlock* next;
};
FreeBlock* g_free[kClasses + 1];
int64_t g_cached = 0;

// The size class of a request, 0 for blocks that always go to the heap.
int sizeClass(int32_t size) {
  if (!kCacheSmall || size > kClassStep * kClasses) return 0;
  return size ? (size + kClassStep - 1) / kClassStep : 1;
}

// Zeroes a cached block of size class `cls` (objects are built in zeroed blocks) with 16-byte stores.
// GCC would turn the loop back into a memset and that into a string instruction, several times
// slower on blocks of a few cache lines: the loop keeps its shape there.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void clearBlock(void* block, int cls) {
  using Chunk = uint64_t __attribute__((vector_size(16), aligned(16), may_alias));
  auto* chunks = static_cast<Chunk*>(block);
  for (int i = 0; i < cls; ++i) chunks[i] = Chunk{0, 0};
}

bool fitsLimit(int pool, int32_t size) {
  if (g_total.bytesInUse + size > kPoolLimit) return false;
  account(g_total, size);
  account(g_pools[pool], size);
  return true;
}

void* allocate(int pool, int32_t size, bool zeroed) {
  if (pool < 0 || pool >= kPoolCount || size < 0 || size > kPoolLimit) return nullptr;
  int cls = sizeClass(size);
  if (cls) {
    std::unique_lock guard(g_lock);
    if (FreeBlock* block = g_free[cls]) {
      if (!fitsLimit(pool, size)) return nullptr;
      g_free[cls] = block->next;
      g_cached -= cls * kClassStep;
      guard.unlock();
      // The next block of the class is fetched now: records come by the thousand, and the next
      // allocation then finds its block (and the link in it) in the cache.
      __builtin_prefetch(block->next, 1);
      if (zeroed) clearBlock(block, cls);
      return block;
    }
  }
  // A zero-byte request still gets a real, distinct block.
  size_t bytes = cls ? cls * kClassStep : size ? size : 1;
  void* block = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
  if (!block) return nullptr;
  {
    std::lock_guard guard(g_lock);
    if (fitsLimit(pool, size)) return block;
  }
  std::free(block);  // past the limit: refused, and the counts stay as they were
  return nullptr;
}

}  // namespace

void* pool_alloc(int pool, int32_t size) { return allocate(pool, size, false); }
void* pool_allocZeroed(int pool, int32_t size) { return allocate(pool, size, true); }

void pool_free(int pool, void* block, int32_t size) {
  if (!block) return;
#if defined(__SANITIZE_ADDRESS__)
  if (malloc_usable_size(block) != static_cast<size_t>(size > 0 ? size : 1)) {
    std::fprintf(stderr, "pool_free: block of %zu bytes freed as %d bytes (pool %d)\n", malloc_usable_size(block), size,
                 pool);
    std::abort();
  }
#endif
  if (pool < 0 || pool >= kPoolCount) pool = POOL_HEAP;
  int cls = sizeClass(size);
  {
    std::lock_guard guard(g_lock);
    for (PoolStats* s : {&g_total, &g_pools[pool]}) {
      ++s->freeCount;
      s->bytesInUse -= size;
    }
    if (cls && g_cached + cls * kClassStep <= kCacheLimit) {
      auto* cached = static_cast<FreeBlock*>(block);
      cached->next = g_free[cls];
      g_free[cls] = cached;
      g_cached += cls * kClassStep;
      return;
    }
  }
  std::free(block);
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
