// Frames of odd sizes, framed boxes, aligned images and the key caps drawn for icons without image.
#include <string>
#include <vector>

#include "graphics/images/image.h"
#include "gui/theme/draw.h"
#include "gui/theme/theme.h"
#include "host/png_writer.h"
#include "unit/looks/looks_fixture.h"

namespace {

// Gives an Image of one colour by encoding the pixels as PNG and decoding them again. The caller
// owns it and frees it with image_free. The size_t product keeps width * height from overflowing
// int.
Image* solidImage(int32_t width, int32_t height, uint32_t colour) {
  std::vector<uint32_t> pixels(size_t(width) * height, colour);
  std::vector<uint8_t> png = png_encodeRgb(pixels.data(), width, height);
  return image_decode(png.data(), png.size());
}

// Frame pieces in colours named by letters: corners A B C E, edges T L R D; 3 pixels thick.
class Frames : public LooksTest {
 protected:
  void SetUp() override {
    LooksTest::SetUp();
    // Pieces follow the letters "ATBLRCDE". The four corners are 3 x 3, T and D are 1 wide and 3
    // high, and L and R are 3 wide and 1 high.
    const int32_t sizes[kFramePieces][2] = {{3, 3}, {1, 3}, {3, 3}, {3, 1}, {3, 1}, {3, 3}, {1, 3}, {3, 3}};
    for (int32_t p = 0; p < kFramePieces; p++) set.pieces[p] = solidImage(sizes[p][0], sizes[p][1], kColours[p]);
  }
  void TearDown() override {
    // Every piece is freed here, so a test that swaps a piece must restore the original first.
    for (Image* piece : set.pieces) image_free(piece);
    LooksTest::TearDown();
  }
  // Turns a canvas into text so a whole frame compares as strings. '.' stands for kColourKey,
  // where nothing was drawn, a piece's colour for its letter, kFill for 'f', and any other colour
  // for '?'.
  std::vector<std::string> picture(const Canvas& c) const {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < c.height; y++) {
      std::string row;
      for (int32_t x = 0; x < c.width; x++) {
        char letter = c.at(x, y) == kColourKey ? '.' : '?';
        for (int32_t p = 0; p < kFramePieces; p++)
          if (c.at(x, y) == kColours[p]) letter = kLetters[p];
        if (c.at(x, y) == kFill) letter = 'f';
        row += letter;
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The colours differ only in red, so each piece is told apart by exact match.
  static constexpr uint32_t kColours[kFramePieces] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000,
                                                      0xFF500000, 0xFF600000, 0xFF700000, 0xFF800000};
  static constexpr char kLetters[kFramePieces + 1] = "ATBLRCDE";
  static constexpr uint32_t kFill = 0xFF00FF00;
  FrameSet set;
};

TEST_F(Frames, NinePartsAtOddSizes) {
  struct Case {
    Rect r;
    std::vector<std::string> rows;
  };
  // In 8 x 7 the top edge tiles twice (8 - 3 - 3) and the sides once (7 - 6). In 7 x 2 the bottom
  // corners sit at y = 1 + 2 - 3 = 0 and overwrite the top corners, leaving A and B only in row 3.
  // A zero width or negative height draws nothing.
  const Case cases[] = {
      {{1, 1, 8, 7},
       {"..........", ".AAATTBBB.", ".AAATTBBB.", ".AAATTBBB.", ".LLL..RRR.", ".CCCDDEEE.", ".CCCDDEEE.", ".CCCDDEEE.",
        ".........."}},
      {{1, 1, 6, 6},  // corners only: no room for edges
       {"........", ".AAABBB.", ".AAABBB.", ".AAABBB.", ".CCCEEE.", ".CCCEEE.", ".CCCEEE.", "........"}},
      {{1, 1, 5, 4},  // smaller than two corners: the later corners overlap the earlier
       {".......", ".AABBB.", ".CCEEE.", ".CCEEE.", ".CCEEE.", "......."}},
      {{1, 1, 7, 2},  // lower than the corners: the bottom pieces start above the rectangle
       {".CCCDEEE.", ".CCCDEEE.", ".CCCDEEE.", ".AAATBBB.", "........."}},
      {{2, 2, 0, 5}, {".....", ".....", "....."}},
      {{2, 2, 5, -1}, {".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    // The canvas size is taken from the expected picture, one pixel wider than the rectangle on
    // each side.
    Canvas canvas(int32_t(c.rows[0].size()), int32_t(c.rows.size()));
    drawFrame(canvas.gc, &set, c.r);
    EXPECT_EQ(picture(canvas), c.rows) << c.r.width << "x" << c.r.height;
  }
}

// Edges are counted by the side pieces and placed after the corners: a corner wider than its side
// shifts the top edge into the right corner (the packs keep them equal).
TEST_F(Frames, EdgesCountBySidesAndStartAfterCorners) {
  Image* corner = set.pieces[kPieceTL];
  set.pieces[kPieceTL] = solidImage(4, 3, kColours[kPieceTL]);
  Canvas canvas(10, 9);
  drawFrame(canvas.gc, &set, {1, 1, 8, 7});
  // The original corner goes back before the asserts, so TearDown frees the right image even if a
  // check fails.
  image_free(set.pieces[kPieceTL]);
  set.pieces[kPieceTL] = corner;
  EXPECT_EQ(picture(canvas)[1], ".AAAATTBB.");
  EXPECT_EQ(picture(canvas)[4], ".LLL..RRR.");
}

TEST_F(Frames, FramedBoxFillsInsideOrWholeWithoutEdges) {
  Canvas framed(10, 9);
  drawFramedBox(framed.gc, &set, {1, 1, 8, 7}, kFill);
  EXPECT_EQ(picture(framed)[4], ".LLLffRRR.");
  EXPECT_EQ(picture(framed)[1], ".AAATTBBB.");

  Image* bottom = set.pieces[kPieceB];
  // With one piece missing the set is incomplete, and the whole rectangle is filled plainly: 8 x 7
  // = 56 pixels of kFill and no frame.
  set.pieces[kPieceB] = nullptr;
  Canvas plain(10, 9);
  drawFramedBox(plain.gc, &set, {1, 1, 8, 7}, kFill);
  set.pieces[kPieceB] = bottom;
  EXPECT_EQ(plain.inked(), 8 * 7);
  EXPECT_EQ(picture(plain)[1], ".ffffffff.");
  // A null set is also filled plainly.
  drawFramedBox(plain.gc, nullptr, {0, 0, 2, 2}, kFill);
  EXPECT_EQ(plain.at(0, 0), kFill);
}

TEST_F(Frames, ImagesAlignInTheRectangle) {
  struct Case {
    int32_t halign, valign;
    Rect expected;  // where the 3 x 3 corner lands in (2, 1, 10, 7)
  };
  // In (2, 1, 10, 7) the centred 3 x 3 lands at x = 2 + (10 - 3) / 2 = 5 and y = 1 + (7 - 3) / 2 =
  // 3, and right and bottom at 9 and 5. With an alignment out of range nothing is drawn, and an
  // empty inkBox is all zeros.
  const Case cases[] = {{0, 0, {2, 1, 3, 3}}, {1, 1, {2, 1, 3, 3}}, {2, 2, {5, 3, 3, 3}},
                        {3, 3, {9, 5, 3, 3}}, {4, 0, {0, 0, 0, 0}}, {0, 5, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    Canvas canvas(14, 10);
    drawImageAligned(canvas.gc, set.pieces[kPieceTL], {2, 1, 10, 7}, c.halign, c.valign);
    const Rect ink = canvas.inkBox();
    EXPECT_EQ((std::vector<int32_t>{ink.x, ink.y, ink.width, ink.height}),
              (std::vector<int32_t>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
        << c.halign << "," << c.valign;
  }
}

class KeyGlyphs : public LooksTest {
 protected:
  void SetUp() override {
    LooksTest::SetUp();
    // Theme 0 is needed because the caps take their base colour from themeColour(2, 0).
    themeStart(0);
  }
};

TEST_F(KeyGlyphs, TableRows) {
  struct Row {
    int32_t id;
    const char* label;  // null: none
    uint32_t fill;
    int32_t width;  // 0: no entry
  };
  // Width 0 marks ids without an entry: the ends 0, 9 and 167, the negative id, and the gaps 61,
  // 115 and 159. Ids 53 to 60 are the 15-wide narrow caps.
  const Row rows[] = {
      {10, nullptr, 0xFF000000, 30},
      {11, "SK", 0, 30},
      {13, "LO", 0, 30},
      {51, "F", 0, 30},
      {52, "$", 0, 30},
      {53, "1", 0, 15},
      {55, "3", 0, 15},
      {60, "8", 0, 15},
      {61, nullptr, 0, 0},
      {62, "A3", 0, 30},
      {65, "MH", 0, 30},
      {66, "UP", 0, 30},
      {71, "OK", 0, 30},
      {72, nullptr, 0xFFFF0000, 30},
      {73, nullptr, 0xFF00FF00, 30},
      {74, nullptr, 0xFF0000FF, 30},
      {75, nullptr, 0xFFFFFF00, 30},
      {76, "0", 0, 30},
      {85, "9", 0, 30},
      {86, "SA", 0, 30},
      {95, "P+", 0, 30},
      {103, "T+", 0, 30},
      {104, "+", 0xFFFF0000, 30},
      {105, "-", 0xFF00FF00, 30},
      {106, "*", 0xFFFFFF00, 30},
      {107, "/", 0xFF0000FF, 30},
      {108, "<", 0, 30},
      {109, "C+", 0, 30},
      {114, "V-", 0, 30},
      {115, nullptr, 0, 0},
      {157, "SN", 0, 30},
      {158, "SF", 0, 30},
      {159, nullptr, 0, 0},
      {0, nullptr, 0, 0},
      {9, nullptr, 0, 0},
      {167, nullptr, 0, 0},
      {-4, nullptr, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const KeyGlyph* glyph = keyGlyphOf(row.id);
    if (row.width == 0) {
      EXPECT_EQ(glyph, nullptr);
      continue;
    }
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->width, row.width);
    EXPECT_EQ(glyph->fill, row.fill);
    EXPECT_EQ(std::string(glyph->label ? glyph->label : "-"), std::string(row.label ? row.label : "-"));
  }
}

TEST_F(KeyGlyphs, CapWithBevelFillAndLabel) {
  const uint32_t base = themeColour(2, 0);
  // Counts pixels of exactly the base colour inside the bevel, which is how label ink is detected.
  auto labelPixels = [&](const Canvas& c, Rect inner) {
    int32_t n = 0;
    for (int32_t y = inner.y; y < inner.y + inner.height; y++)
      for (int32_t x = inner.x; x < inner.x + inner.width; x++) n += c.at(x, y) == base;
    return n;
  };

  Canvas red(40, 30);  // id 72: a red key, no label, centred in the rectangle
  drawKeyGlyph(red.gc, 72, {0, 0, 40, 30}, 2, 2);
  const Rect box = red.inkBox();
  // The 30 x 22 cap centred in 40 x 30 sits at ((40 - 30) / 2, (30 - 22) / 2) = (5, 4). Its top
  // and left edges are lighter, its right and bottom edges darker, and the face between is the
  // key's red.
  EXPECT_EQ((std::vector<int32_t>{box.x, box.y, box.width, box.height}), (std::vector<int32_t>{5, 4, 30, 22}));
  EXPECT_EQ(red.at(5 + 15, 4), shadeLighter(base));
  EXPECT_EQ(red.at(5, 4 + 11), shadeLighter(base));
  EXPECT_EQ(red.at(5 + 29, 4 + 11), shadeDarker(base));
  EXPECT_EQ(red.at(5 + 15, 4 + 21), shadeDarker(base));
  EXPECT_EQ(red.at(5 + 2, 4 + 2), 0xFFFF0000u);
  EXPECT_EQ(red.at(5 + 27, 4 + 19), 0xFFFF0000u);
  EXPECT_EQ(red.at(5 + 28, 4 + 20), shadeDarker(base));
  EXPECT_EQ(labelPixels(red, {7, 6, 26, 18}), 0);

  Canvas three(40, 30);  // id 55: a narrow cap labelled in the small font, right and bottom
  drawKeyGlyph(three.gc, 55, {0, 0, 40, 30}, 3, 3);
  const Rect narrow = three.inkBox();
  EXPECT_EQ((std::vector<int32_t>{narrow.x, narrow.y, narrow.width, narrow.height}),
            (std::vector<int32_t>{25, 8, 15, 22}));
  EXPECT_GT(labelPixels(three, {27, 10, 11, 18}), 3);

  Canvas none(40, 30);
  drawKeyGlyph(none.gc, 61, {0, 0, 40, 30}, 0, 0);
  // Id 61 has no glyph and halign 4 is out of range, so neither call may draw.
  drawKeyGlyph(none.gc, 66, {0, 0, 40, 30}, 4, 0);
  EXPECT_EQ(none.inked(), 0);
}

}  // namespace
