/*
 * Converts between NUL-terminated wide strings and the program's byte text. wstr_toUtf8 measures
 * the output in a first pass and fills it in a second, and both passes use encodedLength, so the
 * block is exactly the right size.
 */
#include "runtime/text/utf8.h"

#include <cstring>

#include "runtime/pool.h"

namespace {

// Gives the byte count for a unit: 0x0041 gives 1, 0x00E9 gives 2, 0x20AC gives 3.
int encodedLength(char16_t u) {
  if (u >= 0x0002 && u <= 0x007E) return 1;
  if (u >= 0x07FF) return 3;
  return 2;
}

}  // namespace

char16_t* wstr_fromUtf8(const char* utf8, char16_t* dst) {
  if (!dst) return dst;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  int32_t n = 0;
  while (p && *p) {
    unsigned b = *p;
    // The nonzero checks on the following bytes keep the loop from stepping past the terminator; a
    // sequence cut short falls through to the single-byte branch.
    if ((b & 0xE0) == 0xC0 && p[1]) {
      dst[n++] = static_cast<char16_t>((b & 0x1F) << 6 | (p[1] & 0x3F));
      p += 2;
    } else if ((b & 0xF0) == 0xE0 && p[1] && p[2]) {
      dst[n++] = static_cast<char16_t>((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
      p += 3;
    } else {
      dst[n++] = static_cast<char16_t>(b);
      ++p;
    }
  }
  dst[n] = 0;
  return dst;
}

char* wstr_toUtf8(const char16_t* s) {
  int64_t size = 1;
  for (const char16_t* q = s; q && *q; ++q) size += encodedLength(*q);
  // The size includes the terminator and is checked as 64 bits before it is narrowed for
  // pool_alloc.
  if (size > kPoolLimit) return nullptr;
  auto* out = static_cast<unsigned char*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, static_cast<int32_t>(size)));
  if (!out) return nullptr;
  unsigned char* o = out;
  for (const char16_t* q = s; q && *q; ++q) {
    unsigned u = *q;
    switch (encodedLength(*q)) {
      case 1:
        *o++ = static_cast<unsigned char>(u);
        break;
      case 2:
        *o++ = static_cast<unsigned char>(0xC0 | u >> 6);
        *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        break;
      default:
        *o++ = static_cast<unsigned char>(0xE0 | u >> 12);
        *o++ = static_cast<unsigned char>(0x80 | (u >> 6 & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        break;
    }
  }
  *o = 0;
  return reinterpret_cast<char*>(out);
}

void wstr_freeUtf8(char* utf8) {
  // strlen gives back the allocated size because no encoded byte is ever zero: single bytes are
  // 0x02..0x7E, and every lead or continuation byte has its top bit set.
  if (utf8) pool_free(POOL_FTA_APPLICATION_ARRAY, utf8, static_cast<int32_t>(std::strlen(utf8)) + 1);
}

std::string wstr_toUtf8String(const char16_t* s) {
  char* utf8 = wstr_toUtf8(s);
  std::string text = utf8 ? utf8 : "";
  wstr_freeUtf8(utf8);
  return text;
}
