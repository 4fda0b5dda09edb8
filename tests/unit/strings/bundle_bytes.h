#pragma once
// Bundle member bytes for tests: the 16-byte record-file header, then the given text as 16-bit
// little-endian units, exactly as long as it is (no padding, so a read past it is caught).
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> unitsLE(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (char16_t u : text) {
    bytes.push_back(uint8_t(u & 0xFF));
    bytes.push_back(uint8_t(u >> 8));
  }
  return bytes;
}

inline std::vector<uint8_t> bundleBytes(const std::u16string& lines) {
  std::vector<uint8_t> bytes(16, 0);
  std::vector<uint8_t> body = unitsLE(lines);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}
