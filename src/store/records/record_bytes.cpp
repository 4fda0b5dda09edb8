#include "store/records/record_bytes.h"

#include <cstring>

bool RecordIn::take(int32_t n, const uint8_t** at) {
  if (failed_ || n < 0 || n > end_ - pos_) {
    failed_ = true;
    return false;
  }
  *at = pos_;
  pos_ += n;
  return true;
}

bool RecordIn::u8(uint8_t& v) {
  const uint8_t* p;
  if (!take(1, &p)) return false;
  v = p[0];
  return true;
}

bool RecordIn::u16(uint16_t& v) {
  const uint8_t* p;
  if (!take(2, &p)) return false;
  v = static_cast<uint16_t>(p[0] | p[1] << 8);
  return true;
}

bool RecordIn::u32(uint32_t& v) {
  const uint8_t* p;
  if (!take(4, &p)) return false;
  v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
      static_cast<uint32_t>(p[3]) << 24;
  return true;
}

bool RecordIn::i16(int16_t& v) {
  uint16_t u;
  if (!u16(u)) return false;
  v = static_cast<int16_t>(u);
  return true;
}

bool RecordIn::i32(int32_t& v) {
  uint32_t u;
  if (!u32(u)) return false;
  v = static_cast<int32_t>(u);
  return true;
}

bool RecordIn::bytes(void* out, int32_t n) {
  const uint8_t* p;
  if (!take(n, &p)) return false;
  if (n > 0) std::memcpy(out, p, static_cast<size_t>(n));
  return true;
}

bool RecordIn::skip(int32_t n) {
  const uint8_t* p;
  return take(n, &p);
}

bool RecordIn::text(RecordText& out) {
  uint16_t length;
  const uint8_t* p;
  if (!u16(length) || !take(2 * length, &p)) return false;
  out.resize(length);
  for (int i = 0; i < length; ++i) out[i] = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
  return true;
}

void RecordOut::u16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void RecordOut::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void RecordOut::bytes(const void* data, int32_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (n > 0) bytes_.insert(bytes_.end(), p, p + n);
}

int RecordOut::text(const RecordText& text) {
  if (text.size() > 0xFFFF) return 0;
  u16(static_cast<uint16_t>(text.size()));
  for (char16_t c : text) u16(static_cast<uint16_t>(c));
  return 1;
}
