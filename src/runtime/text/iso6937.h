#pragma once
// The DVB default character table: ISO/IEC 6937 with the euro sign at 0xA4. Bytes 0xC1..0xCF are
// non-spacing diacritical marks that come before the letter they sit on; a mark followed by a space is
// the diacritic on its own.
#include <cstdint>

// The character of a single byte 0xA0..0xFF; U+FFFD where the table has none (0xA6, 0xC0..0xCF on
// their own, 0xD8..0xDB, 0xE5).
char16_t iso6937_char(uint8_t b);
// The character mark (0xC1..0xCF) makes with the following byte, or 0 when the pair means nothing.
char16_t iso6937_compose(uint8_t mark, uint8_t base);
inline bool iso6937_isMark(uint8_t b) { return b >= 0xC1 && b <= 0xCF; }
