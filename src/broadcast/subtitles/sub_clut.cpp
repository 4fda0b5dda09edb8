/*
 * Builds DVB subtitle colour tables: the default 2-, 4- and 8-bit tables, the conversion of Y, Cr,
 * Cb and transparency entries to ARGB, the application of a CLUT definition's entries to a table,
 * and the choice of a region's table as a 256-entry palette.
 */
#include "broadcast/subtitles/sub_clut.h"

#include <algorithm>

namespace {

constexpr uint32_t argb(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The bit of entry `i` (b1 the lowest) as 0 or 1.
constexpr int bit(int i, int n) { return i >> n & 1; }

uint32_t defaultEight(int i) {
  if (i == 0) return 0;
  // Entries 1 to 7 are fully saturated colours from bits 0 to 2, at alpha 64.
  if (i < 8) return argb(64, 255 * bit(i, 0), 255 * bit(i, 1), 255 * bit(i, 2));  // 75 % transparent
  const int r = bit(i, 0), g = bit(i, 1), b = bit(i, 2), R = bit(i, 4), G = bit(i, 5), B = bit(i, 6);
  // Bits 3 and 7 choose the set: 0x00 full, 0x08 half transparent, 0x80 light, 0x88 dark. Entry
  // 0x13 (bits 0, 1 and 4) falls in 0x00 and gives red 255, green 85, blue 0.
  switch (i & 0x88) {
    case 0x00:
      return argb(255, 85 * r + 170 * R, 85 * g + 170 * G, 85 * b + 170 * B);
    case 0x08:
      return argb(127, 85 * r + 170 * R, 85 * g + 170 * G, 85 * b + 170 * B);
    case 0x80:
      return argb(255, 127 + 43 * r + 85 * R, 127 + 43 * g + 85 * G, 127 + 43 * b + 85 * B);
    default:
      return argb(255, 43 * r + 85 * R, 43 * g + 85 * G, 43 * b + 85 * B);
  }
}

int clamp8(int v) { return std::clamp(v, 0, 255); }

}  // namespace

SubClut subDefaultClut(int32_t id) {
  SubClut c;
  c.id = id;
  c.two = {0, argb(255, 255, 255, 255), argb(255, 0, 0, 0), argb(255, 127, 127, 127)};
  for (int i = 1; i < 16; ++i) {
    // Entry 0 stays transparent; entries 1 to 7 are at full intensity and 8 to 15 at half.
    const int level = i < 8 ? 255 : 127;
    c.four[i] = argb(255, level * bit(i, 0), level * bit(i, 1), level * bit(i, 2));
  }
  for (int i = 0; i < 256; ++i) c.eight[i] = defaultEight(i);
  return c;
}

uint32_t subColour(int y, int cr, int cb, int t) {
  if (y == 0) return 0;
  // Studio-range luminance and colour differences to RGB (thousandths, rounded).
  const int l = 1164 * (y - 16) + 500;
  // The 500 added to l rounds the division: Y 235 with Cr and Cb at 128 gives (254916 + 500) /
  // 1000 = 255 for each channel.
  const int r = (l + 1596 * (cr - 128)) / 1000;
  const int g = (l - 813 * (cr - 128) - 391 * (cb - 128)) / 1000;
  const int b = (l + 2018 * (cb - 128)) / 1000;
  return argb(255 - clamp8(t), clamp8(r), clamp8(g), clamp8(b));
}

bool subDefineClut(SubClut& clut, const uint8_t* at, size_t size) {
  const uint8_t* end = at + size;
  while (end - at >= 2) {
    const int entry = at[0], flags = at[1];
    const bool full = flags & 1;
    // Full-range entries take 6 bytes and reduced ones 4, counting the entry id and flags.
    if (end - at < (full ? 6 : 4)) return false;
    uint32_t colour;
    if (full) {
      colour = subColour(at[2], at[3], at[4], at[5]);
      at += 6;
    } else {
      // Y 6 bits, Cr 4, Cb 4, T 2, each widened to 8 bits.
      const int y = at[2] >> 2, cr = (at[2] & 3) << 2 | at[3] >> 6, cb = at[3] >> 2 & 0xF, t = at[3] & 3;
      // Widened by shifting, so Y 63 becomes 252 and T 3 becomes 192.
      colour = subColour(y << 2, cr << 4, cb << 4, t << 6);
      at += 4;
    }
    // Flags 0x80, 0x40 and 0x20 pick the 2-, 4- and 8-bit tables; ids beyond the size of a small
    // table are ignored.
    if ((flags & 0x80) && entry < 4) clut.two[entry] = colour;
    if ((flags & 0x40) && entry < 16) clut.four[entry] = colour;
    if (flags & 0x20) clut.eight[entry] = colour;
  }
  // A single stray trailing byte leaves at short of end and fails.
  return at == end;
}

SubPalette subPaletteFor(const SubClut& clut, int32_t depth) {
  SubPalette p{};
  if (depth == 2) std::copy(clut.two.begin(), clut.two.end(), p.begin());
  if (depth == 4) std::copy(clut.four.begin(), clut.four.end(), p.begin());
  // Any other depth gives an all-transparent palette.
  if (depth == 8) p = clut.eight;
  return p;
}
