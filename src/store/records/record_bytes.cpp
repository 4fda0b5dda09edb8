/*
 * Out-of-line parts of the little-endian record reader and writer. Signed reads reinterpret the
 * unsigned ones, and a text is a 16-bit unit count followed by the UTF-16 units, low byte first.
 */
#include "store/records/record_bytes.h"

#include <bit>
#include <cstring>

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
  // A zero-length read succeeds without touching out.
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
  // When the units do not fit, the length has already been consumed and the reader stays failed; 2
  // * length is at most 131070, so it fits take's int32_t.
  if (!u16(length) || !take(2 * length, &p)) return false;
  out.resize(length);
  if constexpr (std::endian::native == std::endian::little)
    std::memcpy(out.data(), p, 2 * size_t{length});  // the stored units are already in host order
  else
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
  // Nothing is written for a too-long text, so the output never holds a length without its units.
  if (text.size() > 0xFFFF) return 0;
  u16(static_cast<uint16_t>(text.size()));
  for (char16_t c : text) u16(static_cast<uint16_t>(c));
  return 1;
}
