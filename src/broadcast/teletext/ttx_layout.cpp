/*
 * Turns a received level-1 page into a grid of display cells. ttxGlyph maps seven-bit codes to
 * characters through the national option table. ttxLayout walks each row left to right, keeping a
 * RowState of the spacing attributes that control codes change, either at their own place or from
 * the next place. A row holding any double-height cell makes the following row a copy of its lower
 * halves, and that row's own text is never laid out.
 */
#include "broadcast/teletext/ttx_layout.h"

namespace {

// The thirteen places the national options change, and their characters per option.
constexpr uint8_t kNationalCodes[13] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
// Rows are the national options 0..7 and column i is the character for kNationalCodes[i]; the
// fourteenth slot is each literal's terminator.
constexpr char16_t kNational[8][14] = {
    u"£$@←½→↑#―¼‖¾÷",  // English
    u"#$§ÄÖÜ^_°äöüß",  // German
    u"#¤ÉÄÖÅÜ_éäöåü",  // Swedish, Finnish, Hungarian
    u"£$é°ç→↑#ùàòèì",  // Italian
    u"éïàëêùî#èâôûç",  // French
    u"ç$¡áéíóú¿üñèà",  // Portuguese, Spanish
    u"#ůčťžýířéáěúš",  // Czech, Slovak
    u"£$@←½→↑#―¼‖¾÷",  // (unused: English)
};

// A mosaic code's blocks (bit 6 of the code is the bottom right block).
uint8_t blocks(uint8_t code) { return uint8_t((code & 0x1F) | (code & 0x40 ? 0x20 : 0)); }

// Only bit 5 decides, so in mosaic mode codes 0x20..0x3F and 0x60..0x7F become blocks; blocks()
// moves bit 6 to bit 5, e.g. 0x61 gives 0x21 (top left, bottom right) and 0x35 gives 0x15.
bool isMosaicCode(uint8_t code) { return code & 0x20; }  // 0x40..0x5F show as characters

// A fresh state starts every laid-out row, so no attribute carries from one row to the next.
struct RowState {
  uint8_t foreground = kTtxWhite, background = kTtxBlack;
  bool mosaics = false, separated = false, flash = false, conceal = false, box = false, doubleHeight = false;
  bool hold = false;
  TtxCell held;  // the last mosaic shown, for hold
};

void resetHeld(RowState& s) { s.held = TtxCell{}; }

}  // namespace

char16_t ttxGlyph(uint8_t code, int32_t national) {
  // Bit 7 is dropped first; codes below 0x20 are control places and show as spaces.
  code &= 0x7F;
  if (code < 0x20) return u' ';
  // An option outside 0..7 falls back to the first row of the table.
  const int32_t n = national >= 0 && national < 8 ? national : 0;
  for (int i = 0; i < 13; ++i)
    if (kNationalCodes[i] == code) return kNational[n][i];
  // Codes not in kNationalCodes are their own Unicode value, e.g. 0x41 gives u'A'.
  return char16_t(code);
}

void ttxLayout(const TtxPageData& page, TtxScreen& screen) {
  const bool boxedOnly = page.control & (kTtxNewsflash | kTtxSubtitle);
  bool lowerRow = false;  // this row shows the lower halves of the row above
  for (int r = 0; r < kTtxRows; ++r) {
    TtxCell* cells = screen.cells[r];
    // Upper halves above become lower halves with the same colours; every other cell becomes a
    // blank keeping its colours and only the transparent flag.
    if (lowerRow) {
      for (int c = 0; c < kTtxColumns; ++c) {
        const TtxCell& above = screen.cells[r - 1][c];
        cells[c] = above;
        if (above.flags & kTtxCellUpper) {
          cells[c].flags = uint8_t((above.flags & ~kTtxCellUpper) | kTtxCellLower);
        } else {
          cells[c].glyph = u' ';
          cells[c].mosaic = 0;
          cells[c].flags &= kTtxCellTransparent;
        }
      }
      lowerRow = false;
      continue;
    }
    RowState s;
    bool anyDouble = false;
    for (int c = 0; c < kTtxColumns; ++c) {
      const uint8_t code = page.text[r][c] & 0x7F;
      // Attributes that take effect at their own place.
      if (code < 0x20) {
        switch (code) {
          case 0x09:
            s.flash = false;
            break;
          case 0x0C:
            if (s.doubleHeight) resetHeld(s);
            s.doubleHeight = false;
            break;
          case 0x18:
            s.conceal = true;
            break;
          case 0x19:
            s.separated = false;
            break;
          case 0x1A:
            s.separated = true;
            break;
          case 0x1C:
            s.background = kTtxBlack;
            break;
          case 0x1D:
            s.background = s.foreground;
            break;
          case 0x1E:
            s.hold = true;
            break;
          default:
            break;
        }
      }
      TtxCell cell;
      if (code < 0x20) {
        // A control place shows as a space or, while mosaics and hold are both on, as the last
        // mosaic drawn.
        if (s.mosaics && s.hold) cell = s.held;
      } else if (s.mosaics && isMosaicCode(code)) {
        cell.mosaic = blocks(code);
        cell.flags = uint8_t(kTtxCellMosaic | (s.separated ? kTtxCellSeparated : 0));
        // Only mosaic blocks are remembered for hold; characters shown in mosaic mode (0x40..0x5F)
        // are not.
        s.held = cell;
      } else if (code == 0x7F) {
        cell.mosaic = 0x3F;  // the solid block of the character set
        cell.flags = kTtxCellMosaic;
      } else {
        cell.glyph = ttxGlyph(code, page.national);
      }
      // Concealed cells are emptied but still take the row's colours and flags below.
      if (s.conceal) cell = TtxCell{};
      cell.foreground = s.foreground;
      cell.background = s.background;
      if (s.flash) cell.flags |= kTtxCellFlash;
      // Upper halves occur only on rows 1..22, so the lower-half row below always exists.
      if (s.doubleHeight && r > 0 && r < kTtxRows - 2) {
        cell.flags |= kTtxCellUpper;
        anyDouble = true;
      }
      // The box flag is read before 0x0B takes effect, so the start-box place itself stays
      // transparent.
      if (boxedOnly && !s.box) cell.flags |= kTtxCellTransparent;
      cells[c] = cell;
      // Attributes that take effect at the next place.
      if (code < 0x08) {
        if (s.mosaics) resetHeld(s);
        s.foreground = code, s.mosaics = false, s.conceal = false;
      } else if (code >= 0x10 && code < 0x18) {
        if (!s.mosaics) resetHeld(s);
        s.foreground = uint8_t(code - 0x10), s.mosaics = true, s.conceal = false;
      } else if (code == 0x08) {
        s.flash = true;
      } else if (code == 0x0A) {
        s.box = false;
      } else if (code == 0x0B) {
        s.box = true;
      } else if (code == 0x0D) {
        if (!s.doubleHeight) resetHeld(s);
        s.doubleHeight = true;
      } else if (code == 0x1F) {
        s.hold = false;
      }
    }
    // One double-height cell anywhere makes the whole next row a lower-half row.
    lowerRow = anyDouble;
  }
}
