/*
 * Filters one service out of a transport stream. feed routes each packet: whole PAT sections give
 * the PMT PID and trigger a rewritten single-program PAT, and PMT packets are copied and decide
 * which PIDs to keep. Kept packets pass once a PMT has been written; their clock stamps are
 * shifted after a jump, and video key pictures open index entries. packets_ numbers the packets
 * written, and index entries point at those numbers.
 */
#include "devices/dvr/dvr_capture.h"

#include <cstring>

#include "devices/demux/section_crc.h"
#include "devices/dvr/dvr_psi.h"
#include "devices/storage/storage.h"

namespace {

bool pcrOf(const uint8_t* p, uint64_t* pcr90k) {
  // Needs an adaptation field of at least 7 bytes with the PCR flag set; the 33-bit base spans
  // bytes 6 to 10, and its extension is ignored.
  if (((p[3] >> 4) & 2) == 0 || p[4] < 7 || (p[5] & 0x10) == 0) return false;
  *pcr90k = (static_cast<uint64_t>(p[6]) << 25) | (p[7] << 17) | (p[8] << 9) | (p[9] << 1) | (p[10] >> 7);
  return true;
}

constexpr uint64_t kClockMask = (uint64_t{1} << 33) - 1;
constexpr uint64_t kMaxPcrGap = 2 * 90000;  // a larger step, or one backwards, is a jump of the clock
constexpr uint64_t kPcrSpacing = 3600;      // what follows a jump: 40 ms after the last PCR

void putPcr(uint8_t* p, uint64_t v) {
  p[6] = static_cast<uint8_t>(v >> 25);
  p[7] = static_cast<uint8_t>(v >> 17);
  p[8] = static_cast<uint8_t>(v >> 9);
  p[9] = static_cast<uint8_t>(v >> 1);
  p[10] = static_cast<uint8_t>((p[10] & 0x7F) | ((v & 1) << 7));
}

// A PES time stamp (PTS or DTS) of 5 bytes: moved by `shift`, its prefix and marker bits kept.
void shiftStamp(uint8_t* s, uint64_t shift) {
  // The 33 bits sit as 3 in the first byte and 15 in each following pair of bytes, each group
  // closed by a marker bit of 1, which the writes below set again.
  uint64_t v =
      (static_cast<uint64_t>((s[0] >> 1) & 7) << 30) | (s[1] << 22) | ((s[2] >> 1) << 15) | (s[3] << 7) | (s[4] >> 1);
  v = (v + shift) & kClockMask;
  s[0] = static_cast<uint8_t>((s[0] & 0xF1) | ((v >> 29) & 0x0E));
  s[1] = static_cast<uint8_t>(v >> 22);
  s[2] = static_cast<uint8_t>(((v >> 14) & 0xFE) | 1);
  s[3] = static_cast<uint8_t>(v >> 7);
  s[4] = static_cast<uint8_t>(((v << 1) & 0xFE) | 1);
}

}  // namespace

void DvrCapture::learnPat(const std::vector<uint8_t>& s) {
  std::vector<std::pair<uint16_t, uint16_t>> programs;
  // transportId_ is kept for the rewritten PAT; the program matching serviceId_ gives the PMT PID.
  if (!psi_parsePat(s, &transportId_, &programs)) return;
  for (auto [program, pid] : programs)
    if (program == serviceId_) pmtPid_ = pid;
}

void DvrCapture::learnPmt(const std::vector<uint8_t>& s) {
  uint16_t service = 0, pcr = 0;
  std::vector<PmtStream> streams;
  if (!psi_parsePmt(s, &service, &pcr, &streams) || service != serviceId_) return;
  // keep_ is rebuilt from each PMT of the service, so streams that a new version drops stop
  // passing.
  keep_.reset();
  pcrPid_ = pcr;
  if (pcrPid_ != 0x1FFF) keep_.set(pcrPid_);
  uint16_t video = 0;
  uint8_t videoType = 0;
  for (const PmtStream& e : streams) {
    keep_.set(e.pid);
    if (!video && psi_isVideo(e.type)) video = e.pid, videoType = e.type;
  }
  videoPid_ = video;
  videoType_ = videoType;
}

void DvrCapture::writePat(std::vector<uint8_t>& out) {
  uint8_t p[kTsPacket];
  std::memset(p, 0xFF, sizeof p);
  p[0] = 0x47;
  p[1] = 0x40;
  p[2] = 0x00;
  p[3] = static_cast<uint8_t>(0x10 | (patCounter_++ & 0x0F));
  p[4] = 0;  // pointer field
  uint8_t* s = p + 5;
  // 16 bytes, whose section_length of 13 counts what follows it; the rest of the packet stays 0xFF
  // stuffing.
  const int length = 3 + 5 + 4 + 4;  // header, one program, CRC
  s[0] = 0x00;
  s[1] = 0xB0;
  s[2] = length - 3;
  s[3] = static_cast<uint8_t>(transportId_ >> 8);
  s[4] = static_cast<uint8_t>(transportId_);
  s[5] = 0xC1;  // version 0, current
  s[6] = s[7] = 0;
  s[8] = static_cast<uint8_t>(serviceId_ >> 8);
  s[9] = static_cast<uint8_t>(serviceId_);
  s[10] = static_cast<uint8_t>(0xE0 | (pmtPid_ >> 8));
  s[11] = static_cast<uint8_t>(pmtPid_);
  uint32_t crc = section_crc32(s, length - 4);
  for (int i = 0; i < 4; ++i) s[12 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  emit(p, out);
  patWritten_ = true;
}

void DvrCapture::emit(const uint8_t* packet, std::vector<uint8_t>& out) {
  out.insert(out.end(), packet, packet + kTsPacket);
  ++packets_;
}

bool dvr_startsKeyPicture(const uint8_t* p, uint8_t videoType) {
  if (!ts_unitStart(p)) return false;
  int at = ts_payloadOffset(p);
  // The packet must open a PES packet; its elementary data begins after the 9-byte header and the
  // header-data length.
  if (at < 0 || at + 9 > kTsPacket || p[at] != 0 || p[at + 1] != 0 || p[at + 2] != 1) return false;
  int es = at + 9 + p[at + 8];
  for (int i = es; i + 5 < kTsPacket; ++i) {
    if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
    uint8_t code = p[i + 3];
    if (videoType == 0x1B) {
      int nal = code & 0x1F;
      if (nal == 5 || nal == 7) return true;  // IDR picture, sequence parameter set
      continue;
    }
    if (videoType == 0x24) {
      int nal = (code >> 1) & 0x3F;
      if ((nal >= 16 && nal <= 21) || nal == 32) return true;  // random-access picture, video parameter set
      continue;
    }
    // Otherwise MPEG-2: a sequence header, or a picture start whose coding type is 1 (I); the
    // first picture start decides.
    if (code == 0xB3) return true;
    if (code == 0x00) return ((p[i + 5] >> 3) & 7) == 1;
  }
  return false;
}

void DvrCapture::feed(const uint8_t* p, std::vector<uint8_t>& out) {
  if (!p || p[0] != 0x47 || (p[1] & 0x80)) return;  // lost sync or a transport error
  int pid = ts_pid(p);
  if (pid == 0) {
    // Our own PAT goes out once a whole PAT has come in, wherever the service's PMT is known.
    bool whole = false;
    for (const auto& s : pat_.feed(p)) learnPat(s), whole = true;
    // Every whole PAT, not only the first, is followed by a rewritten one, so the file repeats its
    // PAT.
    if (whole && pmtPid_ != 0) writePat(out);
    return;
  }
  if (pid == pmtPid_ && pmtPid_ != 0) {
    if (patWritten_ && !pmtStarted_ && ts_unitStart(p)) pmtStarted_ = true;  // the file's PMT starts whole
    if (pmtStarted_) emit(p, out);
    for (const auto& s : pmt_.feed(p)) {
      learnPmt(s);
      // Elementary packets pass only once a PMT section completed within the copied packets names
      // some PID to keep.
      if (pmtStarted_) pmtWritten_ = keep_.any();
    }
    return;
  }
  if (!pmtWritten_ || !keep_.test(static_cast<size_t>(pid))) return;
  uint64_t pcr = 0;
  if (pid == pcrPid_ && pcrOf(p, &pcr)) {
    uint64_t shifted = (pcr + shift_) & kClockMask;
    // Unsigned modular subtraction turns a backwards step into a huge value, so both cases exceed
    // kMaxPcrGap. E.g. last 1,000,000 and new 10,000: shift_ grows by 993,600 and the PCR comes
    // out at 1,003,600.
    if (pcrSeen_ && ((shifted - lastPcr_) & kClockMask) > kMaxPcrGap) {
      shift_ = (shift_ + lastPcr_ + kPcrSpacing - shifted) & kClockMask;
      shifted = (pcr + shift_) & kClockMask;
    }
    if (!pcrSeen_) firstPcr_ = shifted, pcrSeen_ = true;
    lastPcr_ = shifted;
    newPcr_ = true;
  }
  uint8_t copy[kTsPacket];
  if (shift_ != 0) {
    std::memcpy(copy, p, kTsPacket);
    shiftTimes(copy);
    p = copy;
  }
  if (pid == videoPid_ && dvr_startsKeyPicture(p, videoType_)) {
    // firstPacket 0 means no entry is open: PAT and PMT are always written before any video
    // passes, so a real entry never starts at packet 0.
    if (open_.firstPacket != 0) {
      open_.lastPacket = packets_ - 1;
      closed_.push_back(open_);
    }
    // The new entry carries the number of the packet about to be written, its remainder modulo
    // kDvrBlockPackets and the seconds elapsed.
    open_ = DvrIndexEntry{packets_, packets_, packets_ % kDvrBlockPackets, seconds(), kDvrEntryStartFlag};
  }
  emit(p, out);
}

void DvrCapture::shiftTimes(uint8_t* p) const {
  uint64_t pcr;
  if (pcrOf(p, &pcr)) putPcr(p, (pcr + shift_) & kClockMask);
  int at = ts_payloadOffset(p);
  if (!ts_unitStart(p) || at < 0 || at + 14 > kTsPacket || p[at] != 0 || p[at + 1] != 0 || p[at + 2] != 1) return;
  uint8_t id = p[at + 3];
  if (id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xFF || id == 0xF2 || id == 0xF8)
    return;  // stream kinds without time stamps
  // The top two flag bits: 2 means a PTS at header byte 9, and 3 adds a DTS at byte 14.
  uint8_t flags = p[at + 7] >> 6;
  if (flags & 2) shiftStamp(p + at + 9, shift_);
  if (flags == 3 && at + 19 <= kTsPacket) shiftStamp(p + at + 14, shift_);
}

std::vector<DvrIndexEntry> DvrCapture::takeClosedEntries() {
  std::vector<DvrIndexEntry> out;
  out.swap(closed_);
  return out;
}

DvrIndexEntry DvrCapture::openEntry() const {
  DvrIndexEntry e = open_;
  if (e.firstPacket != 0) e.lastPacket = packets_ - 1;
  return e;
}

bool DvrCapture::takeClock(uint64_t* pcr90k) {
  if (!newPcr_) return false;
  newPcr_ = false;
  *pcr90k = lastPcr_;
  return true;
}

uint32_t DvrCapture::seconds() const {
  if (!pcrSeen_) return 0;
  // E.g. a first PCR of 1,000 and a last of 901,000 give 10 seconds.
  uint64_t span = (lastPcr_ - firstPcr_) & kClockMask;  // the PCR base wraps at 33 bits
  return static_cast<uint32_t>(span / 90000);
}

uint32_t dvrMediaSeconds(const char* path) {
  int32_t h = storage_open(path, kStorageRead);
  if (h < 0) return 0;
  // Whole packets of each read are scanned, and a read's trailing partial packet is skipped. The
  // first PID seen with a PCR decides which one is timed.
  static constexpr int kChunk = 2048 * kTsPacket;
  std::vector<uint8_t> buf(kChunk);
  int pcrPid = -1;
  bool seen = false;
  uint64_t first = 0, last = 0;
  int32_t n;
  while ((n = storage_read(h, buf.data(), kChunk)) > 0)
    for (int32_t at = 0; at + kTsPacket <= n; at += kTsPacket) {
      const uint8_t* p = buf.data() + at;
      uint64_t pcr;
      if (p[0] != 0x47 || !pcrOf(p, &pcr)) continue;
      if (pcrPid < 0) pcrPid = ts_pid(p);
      if (ts_pid(p) != pcrPid) continue;
      if (!seen) first = pcr, seen = true;
      last = pcr;
    }
  storage_close(h);
  return seen ? static_cast<uint32_t>(((last - first) & ((uint64_t{1} << 33) - 1)) / 90000) : 0;
}
