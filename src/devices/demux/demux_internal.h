#pragma once
// The filter table shared by the demultiplexer's operations and its readers.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "devices/demux/demux.h"

struct DemuxFilter {
  uint16_t pid = kDemuxNoPid;
  uint16_t tableSelector = kSelectAny;
  uint16_t type = DEMUX_IDLE;
  uint16_t running = 0;
  uint8_t* buffer = nullptr;  // kDemuxBufferSize bytes of POOL_DEMUX, made on first use
  // Section assembly: bytes collected and the whole section's size (0 until its header is in).
  int have = 0;
  int total = 0;
  bool inProgress = false;
  // Payload ring.
  int writePos = 0;
  int pending = 0;
  DemuxCallback callback = nullptr;
  int64_t startTime = 0;
  uint32_t timeout = kDemuxNoTimeout;  // twice the requested time
  uint32_t mode = DEMUX_CONTINUOUS;
  uint8_t match[8] = {};
  uint8_t mask[8] = {};
  bool allocated = false;
  int32_t owner = -1;
  bool isSection = false;
  uint8_t keys[2][8] = {};
  // Changes whenever the filter is set, stopped or freed, so a reader that let go of the table for a
  // callback notices that the filter it was feeding is no longer the same.
  uint32_t generation = 0;
};

struct DemuxTable {
  std::mutex lock;
  DemuxFilter filters[kDemuxFilters];
  int allocated = 0;
  int32_t lastOwner = -1;
  // Filters per PID, so that the packets nobody filters (most of a multiplex) skip the walk without
  // even taking the lock. Written under the lock, read without it.
  std::atomic<uint8_t> filtersOnPid[8192] = {};
  std::atomic<int64_t> lastTimeoutCheck[kDemuxStreams] = {};
};

// Gives a filter another PID (table locked), keeping the count per PID.
inline void demux_changePid(DemuxTable& t, DemuxFilter& f, uint16_t pid) {
  if (f.pid < 8192) t.filtersOnPid[f.pid].fetch_sub(1, std::memory_order_relaxed);
  f.pid = pid;
  if (f.pid < 8192) t.filtersOnPid[f.pid].fetch_add(1, std::memory_order_relaxed);
}

DemuxTable& demux_table();  // the readers start with the first demux_setStreamOf
int64_t demux_elapsedMs();  // since the process started
int demux_streamOfOwner(int32_t owner);
void demux_resetAssembly(DemuxFilter& f);
void demux_resetStreamFilters(int tuner);  // assembly and payload rings of the tuner's filters
void demux_checkTimeouts(int tuner);       // filters of the tuner whose time-out passed, without a packet
