/*
 * Runs one recorder per DVR slot, fed by a demultiplexer tap on the slot's tuner. The tap hands
 * each packet to the slot's DvrCapture, which appends what is kept to a pending buffer. That
 * buffer goes to the media file in pieces of about kFlushBytes, each followed by the index entries
 * the capture has closed. A Pacer turns each clock reference the capture reports into a
 * steady-clock time, and the tap sleeps until then without the lock. Stop sets the stopping flag,
 * removes the tap, writes what is left and pads the index file with zero entries to its full size.
 */
#include "devices/dvr/dvr_recorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/demux/demux_tap.h"
#include "devices/dvr/dvr.h"
#include "devices/dvr/dvr_capture.h"
#include "devices/storage/storage.h"

namespace {

// 256 packets of 188 bytes make 48128 bytes, the size at which pending is written out.
constexpr size_t kFlushBytes = 256 * kTsPacket;  // about 48 KB, well under half a second of a service

constexpr int64_t kCatchUpUs = 2000000;  // further off than this, the broadcast rate starts afresh
constexpr uint64_t kClockMask = (uint64_t{1} << 33) - 1;

int64_t nowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// When the clock reference `pcr` is due at the broadcast rate.
struct Pacer {
  bool anchored = false;
  uint64_t pcr0 = 0;
  int64_t us0 = 0;
  int64_t due(uint64_t pcr, int64_t now) {
    // Ticks of the 90 kHz clock become microseconds by 100/9: 90000 ticks past pcr0 fall 1000000
    // µs after us0. The difference is taken within 33 bits, so a wrap of the counter still counts
    // forward.
    int64_t at = us0 + static_cast<int64_t>((pcr - pcr0) & kClockMask) * 100 / 9;
    // The first reference, or one more than two seconds early or late (a jump in the clock, or a
    // reader held up), re-anchors on now and is due at once.
    if (!anchored || at - now > kCatchUpUs || now - at > kCatchUpUs) {
      anchored = true, pcr0 = pcr, us0 = now;
      return now;
    }
    return at;
  }
};

struct Recorder {
  // Read by the tap's wait without the lock, so that stop can cut the wait short.
  std::atomic<bool> stopping{false};
  Pacer pacer;
  std::mutex lock;
  std::unique_ptr<DvrCapture> capture;
  int tuner = -1;
  int32_t media = -1, index = -1;
  // Packets captured but not yet written to the media file.
  std::vector<uint8_t> pending;
  // Caps the index at kDvrIndexEntries; entries past that are dropped.
  uint32_t entriesWritten = 0;
};
Recorder g_recorders[kDvrSlots];

void writeEntries(Recorder& r, const std::vector<DvrIndexEntry>& entries) {
  for (const DvrIndexEntry& e : entries) {
    if (r.entriesWritten >= static_cast<uint32_t>(kDvrIndexEntries)) return;  // the index is full
    uint8_t bytes[kDvrIndexEntryBytes];
    dvrIndexEncode(e, bytes);
    storage_write(r.index, bytes, static_cast<int32_t>(sizeof bytes));
    ++r.entriesWritten;
  }
}

void flush(Recorder& r) {
  // Each flush writes the media piece first, then the entries the capture has closed so far.
  if (!r.pending.empty()) storage_write(r.media, r.pending.data(), static_cast<int32_t>(r.pending.size()));
  r.pending.clear();
  writeEntries(r, r.capture->takeClosedEntries());
}

void tap(int, const uint8_t* packet, void* context) {
  auto& r = *static_cast<Recorder*>(context);
  int64_t due = 0;
  {
    std::lock_guard guard(r.lock);
    if (!r.capture) return;
    r.capture->feed(packet, r.pending);
    if (r.pending.size() >= kFlushBytes) flush(r);
    uint64_t pcr;
    // Only a packet that yields a clock reference sets a time to wait for.
    if (r.capture->takeClock(&pcr)) due = r.pacer.due(pcr, nowUs());
  }
  // The wait runs without the lock, in steps of at most 10 ms, checking stopping between them. The
  // queries therefore never wait on it, and stop ends it within one step.
  for (int64_t left; (left = due - nowUs()) > 0 && !r.stopping.load();)
    std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(left, 10000)));
}

bool valid(int32_t h) { return h >= 0 && h < kDvrSlots; }

}  // namespace

bool dvr_recorderStart(int32_t h, int tuner, uint16_t serviceId, int32_t mediaHandle, int32_t indexHandle) {
  if (!valid(h)) return false;
  // Any earlier capture of the handle is finished first, even when this start then fails.
  dvr_recorderStop(h);
  if (serviceId == 0 || mediaHandle < 0) return false;
  Recorder& r = g_recorders[h];
  {
    std::lock_guard guard(r.lock);
    r.capture = std::make_unique<DvrCapture>(serviceId);
    r.pacer = Pacer{};
    r.stopping = false;
    r.tuner = tuner;
    r.media = mediaHandle;
    r.index = indexHandle;
    r.pending.clear();
    r.entriesWritten = 0;
  }
  // The slot's tap goes at index 1 + h of the tuner's taps. The result is true only when the
  // demultiplexer returns 0.
  return demux_setTapAt(tuner, 1 + h, tap, &r) == 0;
}

void dvr_recorderStop(int32_t h) {
  if (!valid(h)) return;
  Recorder& r = g_recorders[h];
  int tuner;
  {
    std::lock_guard guard(r.lock);
    if (!r.capture) return;
    tuner = r.tuner;
  }
  r.stopping = true;                               // a tap waiting for the broadcast rate lets go at once
  demux_setTapAt(tuner, 1 + h, nullptr, nullptr);  // returns once the tap is out of use
  std::lock_guard guard(r.lock);
  flush(r);
  // The entry still open at the end is written too, when it is in use.
  DvrIndexEntry last = r.capture->openEntry();
  if (last.inUse()) writeEntries(r, {last});
  // The rest of the index stays unused: zero entries up to its full size.
  std::vector<uint8_t> zeros((kDvrIndexEntries - r.entriesWritten) * kDvrIndexEntryBytes, 0);
  // Padding goes out in chunks of at most kStorageMaxTransfer bytes, and not at all without an
  // index file.
  for (size_t at = 0; r.index >= 0 && at < zeros.size(); at += kStorageMaxTransfer)
    storage_write(r.index, zeros.data() + at,
                  static_cast<int32_t>(std::min<size_t>(kStorageMaxTransfer, zeros.size() - at)));
  r.capture.reset();
  // With the capture gone the queries report 0 and a second stop returns at once.
  r.media = r.index = -1;
}

bool dvr_recorderActive(int32_t h) {
  if (!valid(h)) return false;
  std::lock_guard guard(g_recorders[h].lock);
  return g_recorders[h].capture != nullptr;
}

uint32_t dvr_recorderSeconds(int32_t h) {
  if (!valid(h)) return 0;
  std::lock_guard guard(g_recorders[h].lock);
  return g_recorders[h].capture ? g_recorders[h].capture->seconds() : 0;
}

uint32_t dvr_recorderPackets(int32_t h) {
  if (!valid(h)) return 0;
  std::lock_guard guard(g_recorders[h].lock);
  return g_recorders[h].capture ? g_recorders[h].capture->packets() : 0;
}
