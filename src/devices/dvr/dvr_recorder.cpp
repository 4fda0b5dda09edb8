#include "devices/dvr/dvr_recorder.h"

#include <memory>
#include <mutex>
#include <vector>

#include "devices/demux/demux_tap.h"
#include "devices/dvr/dvr.h"
#include "devices/dvr/dvr_capture.h"
#include "devices/storage/storage.h"

namespace {

constexpr size_t kFlushBytes = 256 * kTsPacket;  // about 48 KB, well under half a second of a service

struct Recorder {
  std::mutex lock;
  std::unique_ptr<DvrCapture> capture;
  int tuner = -1;
  int32_t media = -1, index = -1;
  std::vector<uint8_t> pending;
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
  if (!r.pending.empty()) storage_write(r.media, r.pending.data(), static_cast<int32_t>(r.pending.size()));
  r.pending.clear();
  writeEntries(r, r.capture->takeClosedEntries());
}

void tap(int, const uint8_t* packet, void* context) {
  auto& r = *static_cast<Recorder*>(context);
  std::lock_guard guard(r.lock);
  if (!r.capture) return;
  r.capture->feed(packet, r.pending);
  if (r.pending.size() >= kFlushBytes) flush(r);
}

bool valid(int32_t h) { return h >= 0 && h < kDvrSlots; }

}  // namespace

bool dvr_recorderStart(int32_t h, int tuner, uint16_t serviceId, int32_t mediaHandle, int32_t indexHandle) {
  if (!valid(h)) return false;
  dvr_recorderStop(h);
  if (serviceId == 0 || mediaHandle < 0) return false;
  Recorder& r = g_recorders[h];
  {
    std::lock_guard guard(r.lock);
    r.capture = std::make_unique<DvrCapture>(serviceId);
    r.tuner = tuner;
    r.media = mediaHandle;
    r.index = indexHandle;
    r.pending.clear();
    r.entriesWritten = 0;
  }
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
  demux_setTapAt(tuner, 1 + h, nullptr, nullptr);  // returns once the tap is out of use
  std::lock_guard guard(r.lock);
  flush(r);
  DvrIndexEntry last = r.capture->openEntry();
  if (last.inUse()) writeEntries(r, {last});
  // The rest of the index stays unused: zero entries up to its full size.
  std::vector<uint8_t> zeros((kDvrIndexEntries - r.entriesWritten) * kDvrIndexEntryBytes, 0);
  for (size_t at = 0; r.index >= 0 && at < zeros.size(); at += kStorageMaxTransfer)
    storage_write(r.index, zeros.data() + at,
                  static_cast<int32_t>(std::min<size_t>(kStorageMaxTransfer, zeros.size() - at)));
  r.capture.reset();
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
