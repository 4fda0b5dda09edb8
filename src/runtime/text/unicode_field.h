#pragma once
// The Unicode codings of DVB text fields, decoded into 16-bit wide text. Each writes at most count
// units plus the terminator and never reads past bytes[count - 1].
#include <cstdint>

// UTF-8. A malformed or cut-off sequence gives one U+FFFD for its longest valid beginning (as Unicode
// recommends), so the text around it survives; characters beyond U+FFFF, which 16-bit text cannot hold,
// give U+FFFD too.
int32_t unicode_decodeUtf8(const uint8_t* bytes, int32_t count, char16_t* dst);
// Big-endian 16-bit units; a lone last byte gives U+FFFD.
int32_t unicode_decodeUcs2(const uint8_t* bytes, int32_t count, char16_t* dst);
