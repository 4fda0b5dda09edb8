/*
 * Runs one SubDecoder for the started subtitle track and keeps a copy of the display set it last
 * completed. The demux tap filters packets by source and PID through atomics, then pushes them
 * under the mutex into the PES assembler. The assembler calls onPes, which feeds the decoder,
 * takes any completed set into the shown copy, stamps the time and bumps the serial. subtitleView
 * applies the page time-out only when it is asked, and copies the shown set only for a caller
 * whose serial is stale. Start stops any running decoder first and installs the taps last; stop
 * removes the taps before anything is freed.
 */
#include "broadcast/subtitles/sub_service.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>

#include "broadcast/subtitles/sub_decoder.h"
#include "devices/decoder/pes_assembler.h"
#include "devices/demux/demux_tap.h"
#include "runtime/pool.h"

namespace {

constexpr int kPrivateStream1 = 0xBD;

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Service {
  std::mutex lock;
  std::atomic<int> source{-1}, pid{0};  // read by the tap without the lock
  SubDecoder* decoder = nullptr;
  PesAssembler* pes = nullptr;
  SubDisplaySet shown;
  int64_t shownAtMs = 0;
  uint32_t serial = 0;
};

Service g;

// Under the lock (the tap holds it while the assembler calls back).
void onPes(const PesPacket& p, void*) {
  if (p.streamId != kPrivateStream1 || !g.decoder) return;
  g.decoder->pes(p.payload, p.size);
  if (g.decoder->take(g.shown)) {
    g.shownAtMs = nowMs();
    ++g.serial;
  }
}

void tap(int source, const uint8_t* p, void*) {
  if (g.source.load(std::memory_order_relaxed) != source) return;
  // The PID is the low five bits of byte 1 and all of byte 2 of the transport packet header; for
  // example, bytes 0x41 0x23 give PID 0x123.
  const int pid = (p[1] & 0x1F) << 8 | p[2];
  if (pid != g.pid.load(std::memory_order_relaxed)) return;
  std::lock_guard guard(g.lock);
  if (g.pes) g.pes->push(p);
}

void setTaps(DemuxTap t) {
  for (int i = 0; i < kDemuxTapSources; ++i) demux_setTapAt(i, kDemuxSubtitleTapSlot, t, nullptr);
}

// The decoder was built with placement new in a pool block, so it is destroyed in place and its
// block is returned to the pool. Bumping the serial tells any viewer that the page is now empty.
void freeLocked() {
  if (g.decoder) {
    g.decoder->~SubDecoder();
    pool_free(POOL_TELETEXT, g.decoder, int32_t(sizeof(SubDecoder)));
  }
  g.decoder = nullptr;
  delete g.pes;
  g.pes = nullptr;
  g.shown = SubDisplaySet{};
  ++g.serial;
}

}  // namespace

bool subtitleStart(int source, int pid, int compositionPage, int ancillaryPage) {
  // PID 0x1FFF is the null-packet PID and is refused, as is PID 0.
  if (source < 0 || source >= kDemuxTapSources || pid <= 0 || pid >= 0x1FFF) return false;
  if (compositionPage < 0 || compositionPage > 0xFFFF || ancillaryPage < 0 || ancillaryPage > 0xFFFF) return false;
  subtitleStop();
  {
    std::lock_guard guard(g.lock);
    void* block = pool_alloc(POOL_TELETEXT, int32_t(sizeof(SubDecoder)));
    g.decoder = block ? new (block) SubDecoder(compositionPage, ancillaryPage) : nullptr;
    g.pes = new (std::nothrow) PesAssembler(onPes, nullptr);
    if (!g.decoder || !g.pes) {
      freeLocked();
      return false;
    }
    g.pid.store(pid);
    g.source.store(source);
  }
  setTaps(tap);
  return true;
}

void subtitleStop() {
  setTaps(nullptr);  // returns once no tap call runs
  std::lock_guard guard(g.lock);
  g.source.store(-1);
  g.pid.store(0);
  if (g.decoder || g.pes) freeLocked();
}

bool subtitleRunning() {
  std::lock_guard guard(g.lock);
  return g.decoder != nullptr;
}

SubtitleView subtitleView(uint32_t knownSerial) {
  SubtitleView v;
  std::lock_guard guard(g.lock);
  if (!g.decoder) return v;
  // The page time-out clears the page unless a display set redefined it before.
  if (g.shown.timeoutSeconds > 0 && !g.shown.regions.empty() &&
      nowMs() - g.shownAtMs >= int64_t{g.shown.timeoutSeconds} * 1000) {
    // For example, a 10-second time-out on a set shown at 5000 ms is cleared by the first view
    // asked for at 15000 ms or later.
    g.shown.regions.clear();
    ++g.serial;
  }
  v.running = true;
  v.serial = g.serial;
  v.completed = g.decoder->completed();
  if (g.serial != knownSerial) {
    try {
      v.set = g.shown;
      v.changed = true;
    } catch (const std::bad_alloc&) {
      v.set = SubDisplaySet{};  // without memory the caller keeps what it has and asks again
    }
  }
  return v;
}
