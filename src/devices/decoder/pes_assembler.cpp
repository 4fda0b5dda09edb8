/*
 * Rebuilds PES packets from the 188-byte transport packets of one PID and reads PCRs and PES time
 * stamps. push checks the continuity counter and scrambling bits, skips the adaptation field and
 * appends the payload to a pooled buffer. deliver checks the PES header, takes PTS and DTS and
 * passes the payload to the sink. The payload points into the buffer, which the next start or
 * reset clears.
 */
#include "devices/decoder/pes_assembler.h"

#include <new>

namespace {

// The 33 bits sit in five bytes around marker bits, which the masks and shifts drop: 3 + 8 + 7 + 8
// + 7 bits.
int64_t timestamp(const uint8_t* b) {
  return (static_cast<int64_t>(b[0] & 0x0E) << 29) | (static_cast<int64_t>(b[1]) << 22) |
         (static_cast<int64_t>(b[2] & 0xFE) << 14) | (static_cast<int64_t>(b[3]) << 7) | (b[4] >> 1);
}

}  // namespace

int64_t ts_pcr90k(const uint8_t* p, bool* discontinuity) {
  if (discontinuity) *discontinuity = false;
  // An adaptation field of 7 or more bytes has room for the flags byte and the 6-byte PCR.
  if (!(p[3] & 0x20) || p[4] < 7 || p[4] > 183) return kNoTimestamp;
  if (discontinuity) *discontinuity = (p[5] & 0x80) != 0;
  if (!(p[5] & 0x10)) return kNoTimestamp;
  const uint8_t* b = p + 6;
  // Only the 33-bit base is kept; the 9-bit extension after it is ignored, so the value counts at
  // 90 kHz.
  return (static_cast<int64_t>(b[0]) << 25) | (static_cast<int64_t>(b[1]) << 17) | (static_cast<int64_t>(b[2]) << 9) |
         (static_cast<int64_t>(b[3]) << 1) | (b[4] >> 7);
}

void PesAssembler::reset() {
  buffer_.clear();
  collecting_ = false;
  lastCounter_ = -1;
}

void PesAssembler::push(const uint8_t* p, int64_t mark) {
  int control = (p[3] >> 4) & 3;
  int counter = p[3] & 0x0F;
  if (!(control & 1)) return;  // adaptation field only: the counter does not advance
  // A counter that steps to the next value is no gap, even across the wrap: after 15, (15 + 1) &
  // 0x0F = 0.
  bool gap = lastCounter_ >= 0 && counter != ((lastCounter_ + 1) & 0x0F) && counter != lastCounter_;
  bool repeat = lastCounter_ == counter;
  lastCounter_ = counter;
  if (repeat) return;  // a duplicate packet carries nothing new
  // The payload starts after the 4 header bytes, the length byte and that many adaptation bytes.
  int at = (control & 2) ? 5 + p[4] : 4;
  if (at >= 188) return;
  bool start = (p[1] & 0x40) != 0;
  // Non-zero scrambling control bits, or a lost packet inside a PES, drop the PES being assembled.
  if ((p[3] & 0xC0) || (gap && !start)) {
    if (collecting_) ++damaged_;
    buffer_.clear();
    collecting_ = false;
    return;
  }
  if (start) {
    if (collecting_ && gap)
      ++damaged_;  // its tail was lost
    else if (collecting_)
      deliver();
    buffer_.clear();
    collecting_ = true;
    mark_ = mark;
  }
  if (!collecting_) return;
  if (buffer_.size() + static_cast<size_t>(188 - at) > kMaxPes) {
    ++damaged_;
    buffer_.clear();
    collecting_ = false;
    return;
  }
  try {
    buffer_.insert(buffer_.end(), p + at, p + 188);
  } catch (const std::bad_alloc&) {
    ++damaged_;
    buffer_.clear();
    collecting_ = false;
    return;
  }
  // A PES with a length is delivered as soon as it is whole.
  if (buffer_.size() >= 6) {
    size_t length = (static_cast<size_t>(buffer_[4]) << 8) | buffer_[5];
    // A length of 0 (unbounded) waits for the next start or flush.
    if (length && buffer_.size() >= length + 6) deliver();
  }
}

void PesAssembler::flush() {
  if (collecting_) deliver();
}

void PesAssembler::deliver() {
  collecting_ = false;
  const uint8_t* b = buffer_.data();
  size_t n = buffer_.size();
  if (n < 9 || b[0] != 0 || b[1] != 0 || b[2] != 1) {
    ++damaged_;
    return;
  }
  size_t length = (static_cast<size_t>(b[4]) << 8) | b[5];
  if (length) {
    if (n < length + 6) {
      ++damaged_;  // cut short by the next PES
      return;
    }
    n = length + 6;
  }
  PesPacket pes{b[3], kNoTimestamp, kNoTimestamp, nullptr, 0, mark_};
  // Streams without the optional header (padding, private 2, ECM/EMM and the like) carry no time.
  bool optional = pes.streamId != 0xBC && pes.streamId != 0xBE && pes.streamId != 0xBF && pes.streamId != 0xF0 &&
                  pes.streamId != 0xF1 && pes.streamId != 0xFF && pes.streamId != 0xF2 && pes.streamId != 0xF8;
  size_t at = 6;
  if (optional) {
    if ((b[6] & 0xC0) != 0x80) {
      ++damaged_;
      return;
    }
    int flags = b[7] >> 6;
    size_t headerEnd = 9 + static_cast<size_t>(b[8]);
    if (headerEnd > n) {
      ++damaged_;
      return;
    }
    // The length check keeps the 5 time stamp bytes inside the header.
    if ((flags & 2) && headerEnd >= 14) pes.pts = timestamp(b + 9);
    if (flags == 3 && headerEnd >= 19) pes.dts = timestamp(b + 14);
    at = headerEnd;
  }
  pes.payload = b + at;
  pes.size = n - at;
  if (sink_) sink_(pes, context_);
}
