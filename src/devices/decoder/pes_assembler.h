#pragma once
// Transport packets of one elementary stream back into PES packets, and the program clock reference
// that a packet's adaptation field may carry. Not shared between tasks: one owner feeds it.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/pool_allocator.h"

constexpr int64_t kNoTimestamp = INT64_MIN;

// A 33-bit time stamp or PCR base (90 kHz) from the packet's adaptation field: the PCR, or
// kNoTimestamp when the packet carries none. `discontinuity` receives the discontinuity indicator.
int64_t ts_pcr90k(const uint8_t* packet, bool* discontinuity);

// One complete PES packet, valid during the sink call.
struct PesPacket {
  int streamId;
  int64_t pts, dts;  // 90 kHz, kNoTimestamp when absent
  const uint8_t* payload;
  size_t size;
  int64_t mark;  // what the feeder passed with the packet that started this PES
};
using PesSink = void (*)(const PesPacket& pes, void* context);

class PesAssembler {
 public:
  static constexpr size_t kMaxPes = 2 << 20;  // a longer PES is damaged and dropped

  PesAssembler(PesSink sink, void* context) : sink_(sink), context_(context) {}
  // One 188-byte packet of the stream's PID. A packet that starts a PES ends the one before it; a
  // lost packet (continuity counter gap) or a scrambled one drops the PES being assembled. The mark
  // given with a PES's first packet comes back with the PES (the time base it started in).
  void push(const uint8_t* packet, int64_t mark = 0);
  // Delivers the PES in progress when its length says it is whole or it is unbounded (end of data).
  void flush();
  void reset();
  int damaged() const { return damaged_; }  // PES packets dropped as damaged or truncated

 private:
  void deliver();

  PesSink sink_;
  void* context_;
  std::vector<uint8_t, PoolAllocator<uint8_t, POOL_IFRAME>> buffer_;
  bool collecting_ = false;
  int64_t mark_ = 0;
  int lastCounter_ = -1;
  int damaged_ = 0;
};
