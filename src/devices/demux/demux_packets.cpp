// One packet through the filter table: section assembly (pointer fields, packed sections and
// adaptation fields honoured), payload rings, time-outs. Callbacks run with the table unlocked, on a
// copy of the section, so a callback may stop, free or set any filter, its own included.
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "devices/demux/demux_internal.h"
#include "devices/demux/demux_tap.h"

namespace {

using Lock = std::unique_lock<std::mutex>;

struct Expired {
  int filter;
  DemuxCallback callback;
};

// Built for every packet that reaches the filters: the list of expired filters is left
// uninitialised (only its first expiredCount entries are ever read), as zeroing it would cost more
// than the whole walk.
struct Walk {
  Walk(int t, int64_t n) : tuner(t), now(n) {}
  int tuner;
  int64_t now;
  int expiredCount = 0;
  Expired expired[kDemuxFilters];
};

void checkTimeout(Walk& w, int index, DemuxFilter& f) {
  if (!f.running || f.timeout == kDemuxNoTimeout || w.now <= f.startTime + f.timeout) return;
  // A continuous filter reports again one time-out later, not at every packet.
  if (f.mode & DEMUX_ONE_SHOT)
    f.running = 0;
  else
    f.startTime = w.now;
  if (f.callback) w.expired[w.expiredCount++] = {index, f.callback};
}

void reportExpired(Walk& w) {
  for (int i = 0; i < w.expiredCount; ++i) w.expired[i].callback(w.expired[i].filter, nullptr, 0);
}

// Hands a complete section to the callback. False when the filter changed while unlocked or stopped.
bool deliver(Walk& w, Lock& lock, int index, DemuxFilter& f) {
  int length = f.have;
  demux_resetAssembly(f);
  if (!f.running || !f.callback) return f.running;
  for (int i = 0; i < 8 && i < length; ++i)
    if ((f.buffer[i] & f.mask[i]) != f.match[i]) {
      checkTimeout(w, index, f);
      return f.running;
    }
  if (f.mode & DEMUX_ONE_SHOT) f.running = 0;
  thread_local uint8_t copy[kDemuxBufferSize];
  std::memcpy(copy, f.buffer, static_cast<size_t>(length));
  uint32_t generation = f.generation;
  DemuxCallback callback = f.callback;
  lock.unlock();
  callback(index, copy, length);
  lock.lock();
  return f.generation == generation && f.running;
}

// Adds bytes to the section in progress; how many it took. Sets inProgress false when complete.
int append(DemuxFilter& f, const uint8_t* data, int n) {
  int taken = 0;
  while (taken < n && (f.total == 0 || f.have < f.total)) {
    int want = f.total == 0 ? 3 - f.have : f.total - f.have;
    int step = want < n - taken ? want : n - taken;
    std::memcpy(f.buffer + f.have, data + taken, static_cast<size_t>(step));
    f.have += step;
    taken += step;
    if (f.total == 0 && f.have == 3) f.total = 3 + (((f.buffer[1] & 0x0F) << 8) | f.buffer[2]);
  }
  f.inProgress = f.total == 0 || f.have < f.total;
  return taken;
}

// The packet's payload, or false when it carries none.
bool payloadOf(const uint8_t* p, const uint8_t** data, int* n) {
  int control = (p[3] >> 4) & 3;
  if (!(control & 1)) return false;
  int at = (control & 2) ? 5 + p[4] : 4;
  if (at >= 188) return false;
  *data = p + at;
  *n = 188 - at;
  return true;
}

// Offers a packet to a section filter; true when the filter took any of it.
bool offerSection(Walk& w, Lock& lock, int index, DemuxFilter& f, const uint8_t* p) {
  const uint8_t* data;
  int n;
  if ((p[3] & 0xC0) || !f.buffer || !payloadOf(p, &data, &n)) return false;
  if (!(p[1] & 0x40)) {
    if (!f.inProgress) return false;
    append(f, data, n);
    if (!f.inProgress) deliver(w, lock, index, f);
    return true;
  }
  int pointer = data[0];
  ++data, --n;
  if (pointer > n) {
    demux_resetAssembly(f);
    return false;
  }
  bool took = false;
  if (f.inProgress) {
    took = true;
    append(f, data, pointer);
    if (f.inProgress)
      demux_resetAssembly(f);  // the next section starts before this one is whole: it was cut short
    else if (!deliver(w, lock, index, f))
      return true;
  }
  int at = pointer;
  while (at < n && data[at] != 0xFF) {
    if (!demux_selectorAccepts(f.tableSelector, data[at], f.match[0])) {
      if (at + 3 > n) break;
      at += 3 + (((data[at + 1] & 0x0F) << 8) | data[at + 2]);
      continue;
    }
    took = true;
    at += append(f, data + at, n - at);
    if (f.inProgress) break;
    if (!deliver(w, lock, index, f)) break;
  }
  return took;
}

void takePayload(Lock& lock, DemuxFilter& f, const uint8_t* p) {
  const uint8_t* data;
  int n;
  if (!f.buffer || !payloadOf(p, &data, &n)) return;
  if (f.type == DEMUX_PAYLOAD_DECODER) {
    // The decoder input (an empty sink) takes 2048 bytes whenever the ring cannot hold the packet.
    while (f.pending + n > kDemuxBufferSize) f.pending -= 2048;
  } else {
    // A ring that cannot take the packet waits for its slow client first: up to 100 ms for it to make
    // room, and only then drops what it did not read.
    uint32_t generation = f.generation;
    for (int i = 0; i < 100 && f.pending + n > kDemuxBufferSize; ++i) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      lock.lock();
      if (f.generation != generation || !f.buffer) return;
    }
    if (f.pending + n > kDemuxBufferSize) f.writePos = f.pending = 0;
  }
  int scrambling = p[3] >> 6;
  for (int i = 0; i < n; ++i) {
    uint8_t b = data[i];
    if (scrambling >= 2) b ^= f.keys[scrambling - 2][i % 8];
    f.buffer[f.writePos] = b;
    f.writePos = (f.writePos + 1) % kDemuxBufferSize;
  }
  f.pending += n;
}

}  // namespace

void demux_resetAssembly(DemuxFilter& f) {
  f.have = f.total = 0;
  f.inProgress = false;
}

namespace {

// The filters' part of a packet (table locked inside): the time-out look when due, then the first
// running filter of the PID that takes the packet.
[[gnu::noinline]] void walkFilters(DemuxTable& t, int tuner, uint16_t pid, const uint8_t* p, int64_t now, bool check) {
  Walk w(tuner, now);
  {
    Lock lock(t.lock);
    if (check) {
      t.lastTimeoutCheck[tuner] = w.now;
      for (int i = 0; i < kDemuxFilters; ++i)
        if (demux_streamOfOwner(t.filters[i].owner) == tuner) checkTimeout(w, i, t.filters[i]);
    }
    bool taken = t.filtersOnPid[pid].load(std::memory_order_relaxed) == 0;
    for (int i = 0; i < kDemuxFilters && !taken; ++i) {
      DemuxFilter& f = t.filters[i];
      if (!f.running || f.pid != pid || demux_streamOfOwner(f.owner) != tuner) continue;
      if (f.type == DEMUX_SECTION) {
        taken = offerSection(w, lock, i, f, p);
      } else if (f.type != DEMUX_IDLE) {
        takePayload(lock, f, p);
        taken = true;
      }
    }
  }
  reportExpired(w);
}

}  // namespace

namespace {

// Most packets of a multiplex are on PIDs nobody filters: for those the clock is read only every 16th
// packet (a reader passes hundreds of packets a millisecond), which is enough for time-outs.
inline void processOne(DemuxTable& t, int tuner, const uint8_t* p) {
  if (p[0] != 0x47 || (p[1] & 0x80)) return;  // no sync, or flagged damaged by the front end
  demux_tapPacket(tuner, p);
  uint16_t pid = static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
  bool filtered = t.filtersOnPid[pid].load(std::memory_order_relaxed) != 0;
  thread_local unsigned unfiltered = 0;
  if (!filtered && (++unfiltered & 15) != 0) return;
  int64_t now = demux_elapsedMs();
  // Time-outs are in milliseconds: one look per millisecond at every filter of the stream is enough.
  bool check = now != t.lastTimeoutCheck[tuner].load(std::memory_order_relaxed);
  if (check || filtered) walkFilters(t, tuner, pid, p, now, check);
}

}  // namespace

void demux_processPacket(int tuner, const uint8_t* p) {
  if (p) processOne(demux_table(), tuner, p);
}

void demux_processPackets(int tuner, const uint8_t* packets, size_t count) {
  if (!packets) return;
  DemuxTable& t = demux_table();
  for (size_t i = 0; i < count; ++i) processOne(t, tuner, packets + i * 188);
}

void demux_checkTimeouts(int tuner) {
  DemuxTable& t = demux_table();
  Walk w(tuner, demux_elapsedMs());
  {
    Lock lock(t.lock);
    for (int i = 0; i < kDemuxFilters; ++i)
      if (demux_streamOfOwner(t.filters[i].owner) == tuner) checkTimeout(w, i, t.filters[i]);
  }
  reportExpired(w);
}

void demux_resetStreamFilters(int tuner) {
  DemuxTable& t = demux_table();
  std::lock_guard lock(t.lock);
  for (DemuxFilter& f : t.filters) {
    if (!f.allocated || demux_streamOfOwner(f.owner) != tuner) continue;
    demux_resetAssembly(f);
    f.writePos = f.pending = 0;
  }
}
