#include "runtime/text/dvbtext.h"

#include "runtime/pool.h"
#include "runtime/text/charset_tables.h"
#include "runtime/text/iso6937.h"
#include "runtime/text/unicode_field.h"

namespace {

// One byte of an 8-bit table below 0xA0.
char16_t lowByte(uint8_t b) { return b < 0x20 ? u'2' : b == 0x80 ? u'€' : b; }

int32_t decodeDefault(const uint8_t* bytes, int32_t count, char16_t* dst) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (b < 0xA0) {
      dst[n++] = lowByte(b);
    } else if (iso6937_isMark(b)) {
      // The mark comes before its letter. Without one it stands for nothing we can show, and the byte
      // after it is read on its own.
      char16_t composed = i + 1 < count ? iso6937_compose(b, bytes[i + 1]) : 0;
      dst[n++] = composed ? composed : u'\uFFFD';
      if (composed) ++i;
    } else {
      dst[n++] = iso6937_char(b);
    }
  }
  dst[n] = 0;
  return n;
}

int32_t decodeIsoPart(const uint8_t* bytes, int32_t count, const char16_t* part, char16_t* dst) {
  for (int32_t i = 0; i < count; ++i) dst[i] = bytes[i] < 0xA0 ? lowByte(bytes[i]) : part[bytes[i] - 0xA0];
  dst[count] = 0;
  return count;
}

}  // namespace

int32_t dvbtext_decode(const uint8_t* bytes, char16_t* dst, int32_t count, int table) {
  bool iso = table >= 1 && table <= kCharsetIsoParts;
  bool known = iso || table == kDvbTextLatin1 || table == kDvbTextUcs2 || table == kDvbTextUtf8;
  if (dst) dst[0] = 0;
  if (!bytes || !dst || count <= 0 || !known) return 0;
  if (table == kDvbTextUtf8) return unicode_decodeUtf8(bytes, count, dst);
  if (table == kDvbTextUcs2) return unicode_decodeUcs2(bytes, count, dst);
  // The 8-bit tables all wait for the code pages, the built-in default table too, so that every
  // broadcast text appears or none does.
  const char16_t* pages = charset_isoTable();
  if (!pages) return 0;
  if (table == kDvbTextDefault) return decodeDefault(bytes, count, dst);
  int part = table == kDvbTextLatin1 ? 1 : table;
  return decodeIsoPart(bytes, count, pages + (part - 1) * kCharsetIsoBlock, dst);
}

char16_t* dvbtext_decodeAlloc(const uint8_t* bytes, int32_t count, int table) {
  if (!bytes || count <= 0 || count >= kPoolLimit / 2) return nullptr;
  int32_t size = (count + 1) * 2;
  auto* text = static_cast<char16_t*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, size));
  if (!text) return nullptr;
  int32_t n = dvbtext_decode(bytes, text, count, table);
  if (n == 0 || n == count) {
    if (n == 0) {
      pool_free(POOL_FTA_APPLICATION_ARRAY, text, size);
      return nullptr;
    }
    return text;
  }
  // Composed pairs or multi-byte characters made it shorter: hand out a block of the exact size.
  auto* exact = static_cast<char16_t*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, (n + 1) * 2));
  if (exact)
    for (int32_t i = 0; i <= n; ++i) exact[i] = text[i];
  pool_free(POOL_FTA_APPLICATION_ARRAY, text, size);
  return exact;
}

int dvbtext_selectTable(const uint8_t* bytes, int32_t count, int32_t* selectorLength) {
  int32_t length = 0;
  int table = 0;
  if (bytes && count > 0) {
    uint8_t first = bytes[0];
    if (first >= 0x20) {
      table = 1;
    } else if (first >= 0x01 && first <= 0x0B) {
      table = first + 4;
      length = 1;
    } else if (first == 0x10) {
      // Three bytes: 0x10 and a 16-bit part number; there is no ISO/IEC 8859-12.
      if (count >= 3 && bytes[1] == 0 && bytes[2] >= 1 && bytes[2] <= 15 && bytes[2] != 12) {
        table = bytes[2] == 1 ? kDvbTextLatin1 : bytes[2];
        length = 3;
      }
    } else if (first == 0x11 || first == 0x15) {
      table = first == 0x11 ? kDvbTextUcs2 : kDvbTextUtf8;
      length = 1;
    }
  }
  if (selectorLength) *selectorLength = length;
  return table;
}

char16_t* dvbtext_decodeField(const uint8_t* bytes, int32_t count) {
  int32_t skip = 0;
  int table = dvbtext_selectTable(bytes, count, &skip);
  if (!table) return nullptr;
  return dvbtext_decodeAlloc(bytes + skip, count - skip, table);
}
