// The filter table's operations, called from any task.
#include <chrono>
#include <cstring>
#include <thread>

#include "devices/demux/demux_internal.h"
#include "runtime/pool.h"

namespace {

bool validIndex(int filter) { return filter >= 0 && filter < kDemuxFilters; }

// Nulling the pointer lets demux_stop and a later demux_free both call this without freeing the
// ring twice.
void freeBuffer(DemuxFilter& f) {
  if (f.buffer) pool_free(POOL_DEMUX, f.buffer, kDemuxBufferSize);
  f.buffer = nullptr;
}

// Takes the first free slot under the lock. demux_changePid runs before the reset because
// assigning DemuxFilter{} would set the PID without lowering filtersOnPid. The generation is
// carried over plus one, so a reader that held the old filter sees a change. Returns -1 when all
// kDemuxFilters slots are taken.
int allocate(int32_t owner, bool isSection) {
  DemuxTable& t = demux_table();
  std::lock_guard lock(t.lock);
  for (int i = 0; i < kDemuxFilters; ++i) {
    DemuxFilter& f = t.filters[i];
    if (f.allocated) continue;
    demux_changePid(t, f, kDemuxNoPid);
    uint32_t generation = f.generation + 1;
    f = DemuxFilter{};
    f.generation = generation;
    f.allocated = true;
    // Owner 255 reuses the previous allocation's owner. That owner starts as -1, which
    // demux_streamOfOwner maps to tuner 0.
    f.owner = owner == 255 ? t.lastOwner : owner;
    f.isSection = isSection;
    t.lastOwner = f.owner;
    ++t.allocated;
    return i;
  }
  return -1;
}

// Runs fn on an allocated filter under the table lock; -1 for a bad index.
template <class F>
int withFilter(int filter, F fn) {
  if (!validIndex(filter)) return -1;
  DemuxTable& t = demux_table();
  std::lock_guard lock(t.lock);
  return fn(t.filters[filter]);
}

DemuxTable& table() { return demux_table(); }

}  // namespace

// For example, kSelectEitPfSchedActual accepts 0x4E and 0x55 but rejects 0x4F and 0x60.
bool demux_selectorAccepts(uint16_t selector, uint8_t tableId, uint8_t matchByte) {
  switch (selector) {
    case kSelectAny:
      return true;
    case kSelectAnyButMatch:
      return tableId != matchByte;
    case kSelectEitPfSchedActual:  // present/following actual and the actual schedule, never 0x4F
      return tableId == 0x4E || (tableId >= 0x50 && tableId <= 0x5F);
    case kSelectEitAll:
      return tableId >= 0x4E && tableId <= 0x6F;
    case kSelectSchedActual:
      return tableId >= 0x50 && tableId <= 0x5F;
    case kSelectSchedAll:
      return tableId >= 0x50 && tableId <= 0x6F;
    default:
      return selector == tableId;
  }
}

int demux_allocFilter(int32_t owner) { return allocate(owner, false); }
int demux_allocSectionFilter(int32_t owner) { return allocate(owner, true); }

int demux_setFilter(int filter, const SectionFilterSettings* settings) {
  if (!settings) return -1;
  return withFilter(filter, [&](DemuxFilter& f) {
    // The ring is made on the first set and kept by later sets. When the pool is exhausted this
    // returns -1 with every other field unchanged.
    if (!f.buffer) f.buffer = static_cast<uint8_t*>(pool_allocZeroed(POOL_DEMUX, kDemuxBufferSize));
    if (!f.buffer) return -1;
    f.type = settings->type;
    demux_changePid(table(), f, settings->pid);
    f.tableSelector = settings->tableSelector;
    for (int i = 0; i < 8; ++i) {
      f.mask[i] = settings->mask[i];
      // Match is stored already masked, so deliver compares the masked section byte to it
      // directly.
      f.match[i] = settings->match[i] & settings->mask[i];
    }
    // Time-outs are kept doubled, and demux_getFilter halves them back: a request of 500 ms is
    // stored as 1000. kDemuxNoTimeout is kept as it is.
    f.timeout = settings->timeout == kDemuxNoTimeout ? kDemuxNoTimeout : settings->timeout * 2;
    f.mode = settings->mode;
    // Setting leaves the filter stopped, so demux_start must follow. Emptying the assembly and
    // ring and bumping the generation makes a reader that is waiting or in a callback drop this
    // filter.
    f.running = 0;
    demux_resetAssembly(f);
    f.writePos = f.pending = 0;
    ++f.generation;
    return 0;
  });
}

int demux_setCallback(int filter, DemuxCallback callback) {
  return withFilter(filter, [&](DemuxFilter& f) { return f.callback = callback, 0; });
}

int demux_setTimeout(int filter, uint32_t ms) {
  return withFilter(filter, [&](DemuxFilter& f) { return f.timeout = ms == kDemuxNoTimeout ? ms : ms * 2, 0; });
}

int demux_setKey(int filter, const uint8_t key[8], int parity) {
  // Parity picks the key row that takePayload uses: row 0 for scrambling control 2, row 1 for 3.
  if (!key || (parity != 0 && parity != 1)) return -1;
  return withFilter(filter, [&](DemuxFilter& f) { return std::memcpy(f.keys[parity], key, 8), 0; });
}

int demux_start(int filter) {
  return withFilter(filter, [&](DemuxFilter& f) {
    // The time-out window starts now.
    f.startTime = demux_elapsedMs();
    f.running = 1;
    return 0;
  });
}

int demux_stop(int filter) {
  return withFilter(filter, [&](DemuxFilter& f) {
    f.running = 0;
    // The filter stays allocated with its owner, callback and keys, but it needs demux_setFilter
    // again for a new ring and PID.
    freeBuffer(f);
    demux_changePid(table(), f, kDemuxNoPid);
    f.type = DEMUX_IDLE;
    std::memset(f.match, 0, 8);
    std::memset(f.mask, 0, 8);
    demux_resetAssembly(f);
    f.writePos = f.pending = 0;
    ++f.generation;
    return 0;
  });
}

int demux_free(int filter) {
  if (!validIndex(filter)) return -1;
  DemuxTable& t = demux_table();
  std::lock_guard lock(t.lock);
  DemuxFilter& f = t.filters[filter];
  // An unallocated index still returns 0, and the count only drops for a filter that was
  // allocated.
  if (f.allocated) --t.allocated;
  freeBuffer(f);
  demux_changePid(t, f, kDemuxNoPid);
  uint32_t generation = f.generation + 1;
  f = DemuxFilter{};
  f.generation = generation;
  return 0;
}

int demux_releaseOwner(int32_t owner) {
  DemuxTable& t = demux_table();
  for (int i = 0; i < kDemuxFilters; ++i) {
    // The callback is read under the lock and called unlocked with a null section as the release
    // notice, so it may call into the table itself.
    DemuxCallback callback = nullptr;
    {
      std::lock_guard lock(t.lock);
      const DemuxFilter& f = t.filters[i];
      if (!f.allocated || f.owner != owner) continue;
      callback = f.callback;
    }
    if (callback) callback(i, nullptr, 0);
    demux_free(i);
  }
  return 0;
}

int demux_hasFilter(uint16_t pid, int32_t owner) {
  DemuxTable& t = demux_table();
  std::lock_guard lock(t.lock);
  for (const DemuxFilter& f : t.filters)
    if (f.allocated && f.pid == pid && f.owner == owner) return -1;
  return 0;
}

int demux_getFilter(int filter, SectionFilterSettings* settings) {
  if (!settings) return -1;
  return withFilter(filter, [&](DemuxFilter& f) {
    settings->type = f.type;
    settings->pid = f.pid;
    settings->tableSelector = f.tableSelector;
    std::memcpy(settings->match, f.match, 8);
    std::memcpy(settings->mask, f.mask, 8);
    // Undoes the doubling made by demux_setFilter.
    settings->timeout = f.timeout == kDemuxNoTimeout ? f.timeout : f.timeout / 2;
    settings->mode = f.mode;
    return 0;
  });
}

uint16_t demux_filterPid(int filter) {
  uint16_t pid = kDemuxNoPid;
  // A bad index leaves kDemuxNoPid.
  withFilter(filter, [&](DemuxFilter& f) { return pid = f.pid, 0; });
  return pid;
}

int32_t demux_filterOwner(int filter) {
  int32_t owner = -1;
  withFilter(filter, [&](DemuxFilter& f) { return owner = f.owner, 0; });
  return owner;
}

int demux_allocatedCount() {
  DemuxTable& t = demux_table();
  std::lock_guard lock(t.lock);
  return t.allocated;
}

int demux_readPayload(int filter, uint8_t* buffer, int n) {
  if (!validIndex(filter) || !buffer || n <= 0 || n > kDemuxBufferSize) return -1;
  DemuxTable& t = demux_table();
  for (int waited = 0; waited <= 1000; ++waited) {
    {
      std::lock_guard lock(t.lock);
      DemuxFilter& f = t.filters[filter];
      // Checked again on each round because the filter may be stopped or freed while this waits
      // unlocked.
      if (!f.allocated || f.isSection || !f.buffer) return -1;
      if (f.pending >= n) {
        // This finds the oldest unread byte: with writePos 100 and pending 300 it starts at 7992
        // and the copy wraps past the end of the ring.
        int from = (f.writePos - f.pending + kDemuxBufferSize) % kDemuxBufferSize;
        for (int i = 0; i < n; ++i) buffer[i] = f.buffer[(from + i) % kDemuxBufferSize];
        f.pending -= n;
        return n;
      }
    }
    // Sleeping unlocked lets the reader fill the ring, for up to 1001 tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}
