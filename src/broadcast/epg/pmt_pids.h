#pragma once
// Elementary-stream PIDs of a PMT section, read within the section's bounds.
#include <cstdint>

constexpr int kNoPid = 0x2000;

// The PID of the first stream of type 1 or 2; kNoPid when there is none.
int firstVideoPid(const uint8_t* pmt, int length);
// The first stream of type 3 or 4 whose ISO 639 language descriptor (0x0A) has the three letters;
// else the first stream of type 3 or 4; kNoPid when there is none.
int audioPidForLanguage(const uint8_t* pmt, int length, const char* language);
