#pragma once
// DVB text: the strings of broadcast tables. Table 1 is the default table (ISO/IEC 6937, iso6937.h),
// tables 2..16 the ISO/IEC 8859 parts of "iso/ISO8859.dat" (charset_tables.h); the codings below name
// ISO/IEC 8859-1 itself and the two Unicode codings.
//
// Per byte b of the 8-bit tables, with table t:
//   b < 0x20            -> '2'
//   0x80                -> U+20AC (euro sign)
//   other b < 0xA0      -> b
//   t = 1, 0xC1..0xCF   -> a non-spacing diacritical mark: with the next byte it composes into one
//                          character (both bytes consumed); a pair that means nothing, or a mark at the
//                          end, gives U+FFFD for the mark alone
//   t = 1, other b      -> the ISO/IEC 6937 character of b (U+FFFD where it has none)
//   other b >= 0xA0     -> the character of b in ISO/IEC 8859 part t (part 1 for kDvbTextLatin1)
// In the Unicode codings, control characters below U+0020 read as '2' too.
#include <cstdint>

constexpr int kDvbTextDefault = 1;
constexpr int kDvbTextLatin1 = 18;  // ISO/IEC 8859-1 named by the three-byte selector
constexpr int kDvbTextUcs2 = 19;    // selector 0x11: big-endian 16-bit units
constexpr int kDvbTextUtf8 = 20;    // selector 0x15

// Decodes count bytes into dst (at least count + 1 units) and terminates it. Returns the number of
// characters written (one less per composed pair or multi-byte character); 0 for null input,
// count <= 0, a table other than 1..16 and the codings above, or when an 8-bit table is asked for and
// the code-page table cannot be loaded.
int32_t dvbtext_decode(const uint8_t* bytes, char16_t* dst, int32_t count, int table);
// The same into a new wide string of POOL_FTA_APPLICATION_ARRAY (free with wstr_free), sized to the
// decoded length. Null when dvbtext_decode would decode nothing or the pool refuses.
char16_t* dvbtext_decodeAlloc(const uint8_t* bytes, int32_t count, int table);

// The character table of a DVB text field from its leading selector bytes:
//   first byte 0x20 or above     -> table 1, no selector
//   0x01..0x0B                   -> ISO/IEC 8859 parts 5..15, one selector byte
//   0x10 0x00 n                  -> ISO/IEC 8859 part n (2..11, 13..15; kDvbTextLatin1 for 1), three
//                                   selector bytes
//   0x11                         -> kDvbTextUcs2, one selector byte
//   0x15                         -> kDvbTextUtf8, one selector byte
//   0x00, 0x0C..0x0F, any other
//   0x10 form, a cut-off 0x10,
//   0x12..0x14 (Korean and
//   Chinese), 0x16..0x1F         -> 0: a coding this receiver does not decode
// *selectorLength (when not null) receives the number of selector bytes.
int dvbtext_selectTable(const uint8_t* bytes, int32_t count, int32_t* selectorLength);
// A whole text field (selector and text) decoded into a new wide string (free with wstr_free); null
// when the field is empty, its coding is not decoded, or decoding fails.
char16_t* dvbtext_decodeField(const uint8_t* bytes, int32_t count);
