#pragma once
// Colour look-up tables of DVB subtitles: the default tables for 2-, 4- and 8-bit pixels, and the
// entries a CLUT definition sends (Y, Cr, Cb and transparency, in full or reduced range).
#include <cstddef>
#include <cstdint>

#include "broadcast/subtitles/sub_display.h"

// One CLUT: a table per pixel depth, each starting as the default table.
struct SubClut {
  int32_t id = -1;
  int32_t version = -1;  // -1 before a definition arrived
  std::array<uint32_t, 4> two{};
  std::array<uint32_t, 16> four{};
  SubPalette eight{};
};

// A CLUT with the default tables.
SubClut subDefaultClut(int32_t id);
// An entry's colour: Y 0 is fully transparent; transparency 0 is opaque, 255 clear.
uint32_t subColour(int y, int cr, int cb, int t);
// Takes the entries of a CLUT definition's body after its id and version byte; false when an entry
// is cut short (the entries before it stay).
bool subDefineClut(SubClut& clut, const uint8_t* at, size_t size);
// The table of `clut` for a region of that depth, as 256 entries (the rest transparent).
SubPalette subPaletteFor(const SubClut& clut, int32_t depth);
