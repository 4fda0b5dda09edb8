/*
 * Finds the packet at which a recording without index entries reaches a given time. probeClock
 * scans a window of packets for the first clock reference on the PCR PID. dvr_placeAtTime takes
 * the file's first reference as time zero and halves the file with probeClock until the range is
 * 512 packets or fewer. It then scans on to the last reference not past the time, and looks up to
 * 8192 packets further for a start picture of the video. All reads go through the caller's reader,
 * 512 packets at a time.
 */
#include "devices/dvr/dvr_time_place.h"

#include <algorithm>
#include <vector>

#include "devices/decoder/pes_assembler.h"
#include "devices/dvr/dvr_capture.h"
#include "devices/dvr/dvr_psi.h"

namespace {

constexpr int kProbePackets = 512;   // a clock reference is looked for this far from a place
constexpr uint32_t kKeyScan = 8192;  // and a start picture this far on from the time found
constexpr int64_t kClockMask = (int64_t{1} << 33) - 1;

// The first clock reference on `pcrPid` within `window` packets from `packet`: its packet and value.
bool probeClock(DvrPacketReader read, void* context, uint32_t packet, int pcrPid, int window, uint32_t* at,
                int64_t* pcr) {
  // 512 packets of 188 bytes, 96256 bytes per read.
  std::vector<uint8_t> buf(kProbePackets * kTsPacket);
  for (int done = 0; done < window;) {
    int n = read(context, packet + static_cast<uint32_t>(done), buf.data(), std::min(kProbePackets, window - done));
    // A short read is used as it is; only a read of nothing ends the probe.
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i) {
      const uint8_t* p = buf.data() + i * kTsPacket;
      // Packets without the 0x47 sync byte, and those of other PIDs, are passed over.
      if (p[0] != 0x47 || ts_pid(p) != pcrPid) continue;
      if (int64_t v = ts_pcr90k(p, nullptr); v != kNoTimestamp) {
        *at = packet + static_cast<uint32_t>(done + i);
        *pcr = v;
        return true;
      }
    }
    done += n;
  }
  return false;
}

}  // namespace

bool dvr_placeAtTime(DvrPacketReader read, void* context, uint32_t packets, const DvrTimeSearch& q, int64_t ms,
                     DvrTimePlace* out) {
  uint32_t lo = 0;
  int64_t first = 0;
  // Time zero is the first clock reference within the first 4096 packets; without one the file
  // cannot be searched.
  if (q.pcrPid < 0 || !probeClock(read, context, 0, q.pcrPid, 8 * kProbePackets, &lo, &first)) return false;
  // Milliseconds from time zero, taken within 33 bits so a wrap counts forward: 90000 ticks later
  // is 1000 ms.
  auto msOf = [first](int64_t pcr) { return ((pcr - first) & kClockMask) / 90; };
  DvrTimePlace place{lo, 0};
  // hi stays above lo even for an empty or very short file.
  uint32_t hi = std::max(packets, lo + 1);
  while (hi - lo > static_cast<uint32_t>(kProbePackets)) {
    uint32_t mid = lo + (hi - lo) / 2, at = 0;
    int64_t pcr = 0;
    // lo moves only to a packet whose reference is at or before ms. hi moves to mid when the probe
    // finds no reference, a later one, or one at hi or beyond. Since at is at least mid, each
    // round narrows the range.
    if (!probeClock(read, context, mid, q.pcrPid, kProbePackets, &at, &pcr) || at >= hi || msOf(pcr) > ms) {
      hi = mid;
      continue;
    }
    lo = at;
    place = {at, msOf(pcr)};
  }
  // The last clock reference at or before the time, from the one found on.
  std::vector<uint8_t> buf(kProbePackets * kTsPacket);
  bool past = false;
  // The scan runs up to 512 packets past hi. With ms 5000 and references at 4980 and 5020 ms from
  // place on, place ends on the 4980 one.
  for (uint32_t at = place.packet + 1; !past && at < hi + kProbePackets;) {
    int n = read(context, at, buf.data(), kProbePackets);
    if (n <= 0) break;
    for (int i = 0; i < n && !past; ++i) {
      const uint8_t* p = buf.data() + i * kTsPacket;
      int64_t pcr = p[0] == 0x47 && ts_pid(p) == q.pcrPid ? ts_pcr90k(p, nullptr) : kNoTimestamp;
      if (pcr == kNoTimestamp) continue;
      past = msOf(pcr) > ms;
      if (!past) place = {at + static_cast<uint32_t>(i), msOf(pcr)};
    }
    at += static_cast<uint32_t>(n);
  }
  if (q.videoPid >= 0) {
    for (uint32_t done = 0; done < kKeyScan;) {
      int n = read(context, place.packet + done, buf.data(), kProbePackets);
      if (n <= 0) break;
      for (int i = 0; i < n; ++i) {
        const uint8_t* p = buf.data() + i * kTsPacket;
        // The start picture is searched from the clock reference's packet on, and ms stays that
        // reference's time.
        if (p[0] == 0x47 && ts_pid(p) == q.videoPid && dvr_startsKeyPicture(p, q.videoType)) {
          out->packet = place.packet + done + static_cast<uint32_t>(i);
          out->ms = place.ms;
          return true;
        }
      }
      done += static_cast<uint32_t>(n);
    }
  }
  *out = place;
  return true;
}
