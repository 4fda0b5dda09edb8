/*
 * Lets observers see every packet of a tuner that reaches the filters, before the filters
 * themselves run. Each tuner has kDemuxTapSlots slots, each holding one callback and its context.
 * demux_tapPacket runs on the reader tasks, while the setters run on any task. A setter clears the
 * slot and waits until no reader is inside a call, so the old callback and context are never used
 * after the setter returns.
 */
#include "devices/demux/demux_tap.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "devices/demux/demux.h"

namespace {

struct Tap {
  std::atomic<DemuxTap> tap{nullptr};
  std::atomic<void*> context{nullptr};
  // Counts readers currently between announcing a call and finishing it.
  std::atomic<int> inFlight{0};
  std::mutex setting;  // one change at a time
};

Tap g_taps[kDemuxTapSources][kDemuxTapSlots];

}  // namespace

int demux_setTap(int tuner, DemuxTap tap, void* context) { return demux_setTapAt(tuner, 0, tap, context); }

int demux_setTapAt(int tuner, int slot, DemuxTap tap, void* context) {
  if (tuner < 0 || tuner >= kDemuxTapSources || slot < 0 || slot >= kDemuxTapSlots) return -1;
  Tap& t = g_taps[tuner][slot];
  std::lock_guard guard(t.setting);
  // Waiting here means a tap must not set its own slot, since its own call keeps inFlight above
  // zero for ever. The context is stored before the new tap, so a reader that sees the new tap
  // also sees its context.
  t.tap.store(nullptr);
  while (t.inFlight.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  t.context.store(context);
  t.tap.store(tap);
  return 0;
}

void demux_tapPacket(int tuner, const uint8_t* packet) {
  if (tuner < 0 || tuner >= kDemuxTapSources) return;
  for (Tap& t : g_taps[tuner]) {
    // A cheap relaxed look lets empty slots cost one load per packet.
    if (!t.tap.load(std::memory_order_relaxed)) continue;
    t.inFlight.fetch_add(1);
    // Read again after announcing the call: a setter that cleared the tap meanwhile waits for us.
    if (DemuxTap tap = t.tap.load()) tap(tuner, packet, t.context.load());
    t.inFlight.fetch_sub(1);
  }
}
