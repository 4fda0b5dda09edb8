#pragma once
// The CRC_32 of MPEG-2 sections: polynomial 0x04C11DB7, initial value 0xFFFFFFFF, no reflection.
#include <cstddef>
#include <cstdint>

uint32_t section_crc32(const uint8_t* data, size_t length);
// True when the section (CRC included) checks: its CRC over the whole section is 0.
inline bool section_crcOk(const uint8_t* section, size_t length) {
  return length >= 4 && section_crc32(section, length) == 0;
}
