#include "runtime/text/unicode_field.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Control characters read as '2', as they do in the 8-bit tables; this also keeps a U+0000 from ending
// the text early.
char16_t unit(uint32_t c) { return c < 0x20 ? u'2' : c > 0xFFFF ? kReplacement : static_cast<char16_t>(c); }

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

int32_t unicode_decodeUtf8(const uint8_t* bytes, int32_t count, char16_t* dst) {
  int32_t n = 0;
  int32_t i = 0;
  while (i < count) {
    uint8_t b = bytes[i++];
    int more;
    uint32_t c;
    uint8_t low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (b < 0x80) {
      dst[n++] = unit(b);
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, c = b & 0x0F;
      if (b == 0xE0) low = 0xA0;   // no overlong forms
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, c = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
      dst[n++] = kReplacement;  // a continuation byte without a lead, or a byte UTF-8 never uses
      continue;
    }
    bool complete = true;
    for (int k = 0; k < more; ++k) {
      if (i >= count || !isContinuation(bytes[i]) || (k == 0 && (bytes[i] < low || bytes[i] > high))) {
        complete = false;  // the offending byte starts the next character
        break;
      }
      c = c << 6 | (bytes[i++] & 0x3F);
    }
    dst[n++] = complete ? unit(c) : kReplacement;
  }
  dst[n] = 0;
  return n;
}

int32_t unicode_decodeUcs2(const uint8_t* bytes, int32_t count, char16_t* dst) {
  int32_t n = 0;
  for (int32_t i = 0; i + 1 < count; i += 2) dst[n++] = unit(static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]));
  if (count % 2) dst[n++] = kReplacement;
  dst[n] = 0;
  return n;
}
