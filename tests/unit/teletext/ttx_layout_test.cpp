/*
 * ttxLayout turns a stored TtxPageData into a TtxScreen of cells, each with a glyph, mosaic bits,
 * foreground and background colours and flags, and ttxGlyph maps a code and national option to a
 * character. Most cases build a blank page numbered 100 with one row of text, lay it out and read
 * back a single cell. This shows column by column whether an attribute acts at its own place or
 * only after it. Further tests cover national characters, double height and newsflash boxes.
 */
#include "broadcast/teletext/ttx_layout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// At most 40 bytes are copied; the rest of the row keeps what ttxBlankPage set, and control
// replaces the page's flags.
TtxPageData pageWith(int row, const std::string& text, uint16_t control = 0) {
  TtxPageData p;
  ttxBlankPage(p, 100);
  std::memcpy(p.text[row], text.data(), std::min(text.size(), size_t(kTtxColumns)));
  p.control = control;
  return p;
}

}  // namespace

TEST(TeletextLayout, NationalOptionsReplaceTheirThirteenPlaces) {
  struct Case {
    uint8_t code;
    int national;
    char16_t glyph;
  } cases[] = {
      {0x23, 0, u'£'}, {0x7E, 0, u'÷'}, {0x5B, 1, u'Ä'}, {0x7E, 1, u'ß'}, {0x40, 1, u'§'},
      {0x7E, 3, u'ì'}, {0x7B, 3, u'à'}, {0x23, 4, u'é'}, {0x7D, 5, u'è'}, {0x24, 6, u'ů'},
      {0x41, 4, u'A'}, {0x7E, 9, u'÷'}, {0x05, 0, u' '},
  };
  // 0x41 is not one of the thirteen places, so it stays 'A'. National option 9 gives the same
  // glyph as option 0 for 0x7E, and the control code 0x05 shows as a space.
  for (const Case& c : cases) EXPECT_EQ(ttxGlyph(c.code, c.national), c.glyph) << int(c.code) << " " << c.national;
}

TEST(TeletextLayout, SpacingAttributes) {
  // Each case: one row's text, then what a column shows.
  struct Case {
    const char* what;
    std::string text;
    int column;
    char16_t glyph;
    uint8_t mosaic, foreground, background, flags;
  } cases[] = {
      {"plain text is white on black", "AB", 1, u'B', 0, 7, 0, 0},
      {"an alpha colour takes effect after its place", "\x01R", 0, u' ', 0, 7, 0, 0},
      {"... and colours what follows", "\x01R", 1, u'R', 0, 1, 0, 0},
      {"a mosaic colour turns codes into blocks", "\x12\x7f", 1, 0, 0x3F, 2, 0, kTtxCellMosaic},
      {"blocks of a mosaic code", "\x12\x25", 1, 0, 0x05, 2, 0, kTtxCellMosaic},
      {"capitals blast through mosaics",
       "\x12"
       "A",
       1, u'A', 0, 2, 0, 0},
      {"separated mosaics", "\x12\x1a\x23", 2, 0, 0x03, 2, 0, kTtxCellMosaic | kTtxCellSeparated},
      {"new background takes the foreground at once",
       "\x03\x1d"
       "X",
       1, u' ', 0, 3, 3, 0},
      {"black background",
       "\x03\x1d\x1c"
       "X",
       3, u'X', 0, 3, 0, 0},
      {"flash after its place, steady at it",
       "\x08"
       "A\x09"
       "B",
       1, u'A', 0, 7, 0, kTtxCellFlash},
      {"steady at its place",
       "\x08"
       "A\x09"
       "B",
       3, u'B', 0, 7, 0, 0},
      {"conceal hides until a colour",
       "\x18"
       "AB\x02"
       "C",
       1, u' ', 0, 7, 0, 0},
      {"a colour ends conceal",
       "\x18"
       "AB\x02"
       "C",
       4, u'C', 0, 2, 0, 0},
      {"hold shows the last mosaic at a control code", "\x11\x7f\x1e\x02", 3, 0, 0x3F, 1, 0, kTtxCellMosaic},
      {"without hold a control code is a blank", "\x11\x7f\x03", 2, u' ', 0, 1, 0, 0},
      {"release after its place", "\x11\x7f\x1e\x1f\x03", 4, u' ', 0, 1, 0, 0},
      {"a control code after the solid block", "\x7f", 0, 0, 0x3F, 7, 0, kTtxCellMosaic},
  };
  // Every case writes its text into row 3 and reads one column of it. For example, "\x12\x25" is
  // mosaic green (2), and 0x25 gives mosaic bits 0x05 in column 1. In "\x12\x1a\x23", 0x1A makes
  // the following 0x23 a separated mosaic with bits 0x03.
  for (const Case& c : cases) {
    TtxScreen s;
    ttxLayout(pageWith(3, c.text), s);
    const TtxCell& cell = s.cells[3][c.column];
    // Mosaic cases give glyph 0 and are checked through their mosaic bits instead.
    if (c.glyph) {
      EXPECT_EQ(cell.glyph, c.glyph) << c.what;
    }
    EXPECT_EQ(cell.mosaic, c.mosaic) << c.what;
    EXPECT_EQ(cell.foreground, c.foreground) << c.what;
    EXPECT_EQ(cell.background, c.background) << c.what;
    EXPECT_EQ(cell.flags, c.flags) << c.what;
  }
}

TEST(TeletextLayout, DoubleHeightTakesTheRowBelow) {
  // 0x0D starts double height after its place, so 'B' sits in column 1. The 0x0C in column 4
  // returns to normal size, and 'n' in column 5 is normal again.
  TtxPageData p = pageWith(5,
                           "\x0d"
                           "BIG\x0c"
                           "n");
  std::memcpy(p.text[6], "HIDDEN", 6);
  TtxScreen s;
  ttxLayout(p, s);
  EXPECT_EQ(s.cells[5][1].glyph, u'B');
  EXPECT_EQ(s.cells[5][1].flags, kTtxCellUpper);
  // The row below repeats the upper row's glyph as its lower half, replacing row 6's own "HIDDEN".
  EXPECT_EQ(s.cells[6][1].glyph, u'B');
  EXPECT_EQ(s.cells[6][1].flags, kTtxCellLower);
  EXPECT_EQ(s.cells[5][5].flags, 0);     // normal size again at its place
  EXPECT_EQ(s.cells[6][5].glyph, u' ');  // the row below's own text is not shown
  // Row 7 is untouched, since only the row directly below is taken.
  EXPECT_EQ(s.cells[7][0].glyph, u' ');
  // Not on the last text row: there is no row below for it.
  TtxScreen last;
  ttxLayout(pageWith(23,
                     "\x0d"
                     "X"),
            last);
  // On row 23 there is no row below, so double height has no effect.
  EXPECT_EQ(last.cells[23][1].flags, 0);
}

TEST(TeletextLayout, NewsflashShowsOnlyItsBoxes) {
  TtxScreen s;
  // The two 0x0B codes open a box and the two 0x0A codes close it. Only the box's columns 3 to 5
  // are opaque; the text before and after it, and row 0, are transparent.
  ttxLayout(pageWith(10,
                     "A\x0b\x0b"
                     "BOX\x0a\x0a"
                     "C",
                     kTtxNewsflash),
            s);
  EXPECT_TRUE(s.cells[10][0].flags & kTtxCellTransparent);
  EXPECT_FALSE(s.cells[10][3].flags & kTtxCellTransparent);
  EXPECT_EQ(s.cells[10][3].glyph, u'B');
  EXPECT_TRUE(s.cells[10][8].flags & kTtxCellTransparent);
  EXPECT_TRUE(s.cells[0][0].flags & kTtxCellTransparent);
  TtxScreen normal;
  ttxLayout(pageWith(10, "A"), normal);
  // Without kTtxNewsflash in control, the same kind of text stays opaque.
  EXPECT_FALSE(normal.cells[10][0].flags & kTtxCellTransparent);
}
