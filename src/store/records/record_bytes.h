#pragma once
// Field-by-field reading and writing of record bytes, little-endian. A reader never steps past its
// end: a read that does not fit fails, leaves the cursor where it was and marks the reader failed.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/pool.h"
#include "runtime/pool_allocator.h"

// Texts of records: owned UTF-16 strings charged to POOL_FTA_APPLICATION_ARRAY.
using RecordText =
    std::basic_string<char16_t, std::char_traits<char16_t>, PoolAllocator<char16_t, POOL_FTA_APPLICATION_ARRAY>>;

class RecordIn {
 public:
  RecordIn(const uint8_t* begin, const uint8_t* end) : begin_(begin), pos_(begin), end_(end) {}

  bool atEnd() const { return pos_ >= end_; }
  bool failed() const { return failed_; }
  int64_t offset() const { return pos_ - begin_; }
  int64_t remaining() const { return end_ - pos_; }

  // The fixed-size reads are inline: a load of thousands of records makes dozens of them per record.
  bool u8(uint8_t& v) {
    const uint8_t* p;
    if (!take(1, &p)) return false;
    v = p[0];
    return true;
  }
  bool u16(uint16_t& v) {
    const uint8_t* p;
    if (!take(2, &p)) return false;
    v = static_cast<uint16_t>(p[0] | p[1] << 8);
    return true;
  }
  bool u32(uint32_t& v) {
    const uint8_t* p;
    if (!take(4, &p)) return false;
    v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return true;
  }
  bool i16(int16_t& v);
  bool i32(int32_t& v);
  bool bytes(void* out, int32_t n);
  bool skip(int32_t n);
  // A 16-bit length in code units, then the units; the length is bounded by the bytes that remain.
  bool text(RecordText& out);

 private:
  bool take(int32_t n, const uint8_t** at) {
    if (failed_ || n < 0 || n > end_ - pos_) {
      failed_ = true;
      return false;
    }
    *at = pos_;
    pos_ += n;
    return true;
  }
  const uint8_t* begin_;
  const uint8_t* pos_;
  const uint8_t* end_;
  bool failed_ = false;
};

class RecordOut {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void zeros(int32_t n) { bytes_.insert(bytes_.end(), static_cast<size_t>(n), 0); }
  void bytes(const void* data, int32_t n);
  // Writes the length and the units; 0 (nothing written) when the text is longer than 65535 units.
  int text(const RecordText& text);

  const std::vector<uint8_t>& data() const { return bytes_; }
  std::vector<uint8_t>& data() { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};
