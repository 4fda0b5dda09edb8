#include "broadcast/teletext/ttx_codes.h"

#include <array>
#include <bit>

namespace {

// The Hamming 8/4 code word of four data bits, with its bits in sent order (bit 0 first): P1 D1 P2
// D2 P3 D3 P4 D4.
uint8_t encode(int d) {
  const int d1 = d & 1, d2 = d >> 1 & 1, d3 = d >> 2 & 1, d4 = d >> 3 & 1;
  const int p1 = 1 ^ d1 ^ d3 ^ d4, p2 = 1 ^ d1 ^ d2 ^ d4, p3 = 1 ^ d1 ^ d2 ^ d3;
  const int p4 = 1 ^ p1 ^ d1 ^ p2 ^ d2 ^ p3 ^ d3 ^ d4;
  return uint8_t(p1 | d1 << 1 | p2 << 2 | d2 << 3 | p3 << 4 | d3 << 5 | p4 << 6 | d4 << 7);
}

// For every byte in sent order: its data bits when it is at most one bit away from a code word.
std::array<int8_t, 256> makeTable() {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int d = 0; d < 16; ++d) {
    const uint8_t word = encode(d);
    table[word] = int8_t(d);
    for (int bit = 0; bit < 8; ++bit) table[uint8_t(word ^ (1 << bit))] = int8_t(d);
  }
  return table;
}

const std::array<int8_t, 256> kHamming = makeTable();

}  // namespace

uint8_t ttxReverse(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

int ttxHamming(uint8_t received) { return kHamming[ttxReverse(received)]; }

int ttxParity(uint8_t received) {
  const uint8_t b = ttxReverse(received);
  return std::popcount(b) & 1 ? b & 0x7F : -1;
}
