#pragma once
// The level-1 presentation of a page: the spacing attributes of each row turned into 40 x 25 cells,
// each a character of the Latin set with the page's national option (or a block mosaic) in a
// foreground and background colour, flashing, boxed, or one half of a double-height character.
#include <cstdint>

#include "broadcast/teletext/ttx_page.h"

// Colours 0..7: black, red, green, yellow, blue, magenta, cyan, white.
constexpr uint8_t kTtxBlack = 0, kTtxWhite = 7;

enum TtxCellFlags : uint8_t {
  kTtxCellMosaic = 1,        // `mosaic` holds the six blocks
  kTtxCellSeparated = 2,     // separated mosaic blocks
  kTtxCellUpper = 4,         // upper half of a double-height character (the row below shows its lower half)
  kTtxCellLower = 8,         // lower half of the double-height character above
  kTtxCellFlash = 16,        // shown in the flash phase only
  kTtxCellTransparent = 32,  // outside the boxes of a newsflash or subtitle page: the picture shows
};

struct TtxCell {
  char16_t glyph = u' ';  // the character (a space for none)
  uint8_t mosaic = 0;     // blocks: 0x01 top left, 0x02 top right, 0x04, 0x08 middle, 0x10, 0x20 bottom
  uint8_t foreground = kTtxWhite, background = kTtxBlack;
  uint8_t flags = 0;
};

struct TtxScreen {
  TtxCell cells[kTtxRows][kTtxColumns];
};

// The character of a seven-bit code in the Latin set with national option 0..7 (English, German,
// Swedish/Finnish/Hungarian, Italian, French, Portuguese/Spanish, Czech/Slovak; 7 as English).
char16_t ttxGlyph(uint8_t code, int32_t national);
// Lays the page out; concealed text is shown as spaces.
void ttxLayout(const TtxPageData& page, TtxScreen& screen);
