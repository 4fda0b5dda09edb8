// One line of text in a rectangle (fit, "..." and the alignments), wrapped and vertical text, numbers.
#include "graphics/draw/gc_text.h"
#include "graphics/fonts/font.h"
#include "gui/theme/draw.h"
#include "gui/theme/theme.h"
#include "unit/looks/looks_fixture.h"

namespace {

// Each test sets this font on its own canvases before drawing, because the draw calls take the
// font from the context. Widths are measured with it too, so the expected values follow whatever
// font theme 0 provides.
class DrawText : public LooksTest {
 protected:
  void SetUp() override {
    LooksTest::SetUp();
    themeStart(0);
    font = themeFont(kFontNormal);
    // An assertion in SetUp ends the test before any case runs, since every width below would be
    // meaningless without a font.
    ASSERT_NE(font, nullptr);
  }
  Font* font = nullptr;
};

// Each case against the expected text drawn straight at the place the alignment gives.
TEST_F(DrawText, FitsShortensAndAligns) {
  const char16_t* hello = u"Hello world";
  // helloDots is exactly the width of "Hello..."; the shortening cases sit at that width and one
  // pixel either side of the dots alone.
  const int32_t whole = textWidth(hello, font), dots = textWidth(u"...", font);
  const int32_t helloDots = textWidth(u"Hello", font) + dots;
  struct Case {
    const char* name;
    const char16_t* text;
    int32_t width, height, halign, valign;
    const char16_t* expected;  // null: nothing drawn
  };
  // Alignments 0 and 1 both give left or top, 2 centre and 3 right or bottom; 4 and -1 draw
  // nothing. The text fits at its exact width; below that it is cut to a prefix plus "...". At
  // dots + 1 only the dots are drawn, and at exactly dots nothing is drawn.
  const Case cases[] = {
      {"left top", hello, 300, 40, 0, 0, hello},
      {"value 1 is left top", hello, 300, 40, 1, 1, hello},
      {"centre", hello, 300, 40, 2, 2, hello},
      {"right bottom", hello, 300, 40, 3, 3, hello},
      {"odd centre", hello, whole + 7, 41, 2, 2, hello},
      {"exactly wide enough", hello, whole, 40, 0, 0, hello},
      {"shortened", hello, helloDots, 40, 0, 2, u"Hello..."},
      {"shortened, right", hello, helloDots + 1, 40, 3, 3, u"Hello..."},
      {"only the dots", hello, dots + 1, 40, 0, 0, u"..."},
      {"no room beside the dots", hello, dots, 40, 0, 0, nullptr},
      {"zero width", hello, 0, 40, 0, 0, nullptr},
      {"negative width", hello, -3, 40, 0, 0, nullptr},
      {"halign 4", hello, 300, 40, 4, 0, nullptr},
      {"valign 4", hello, 300, 40, 0, 4, nullptr},
      {"halign -1", hello, 300, 40, -1, 0, nullptr},
      {"null text", nullptr, 300, 40, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect r{12, 9, c.width, c.height};
    Canvas drawn(340, 60), expected(340, 60);
    gc_setFont(drawn.gc, font);
    gc_setFont(expected.gc, font);
    drawText(drawn.gc, c.text, r, c.halign, c.valign, 0xFFFFFFFF);
    if (c.expected) {
      const int32_t w = textWidth(c.expected, font);
      // Centring halves with integer division, so "odd centre" with width whole + 7 expects x = 12
      // + 7 / 2 = 15, one pixel left of the true middle.
      const int32_t x = c.halign == 2 ? r.x + (r.width - w) / 2 : c.halign == 3 ? r.x + r.width - w : r.x;
      // The centred baseline uses the same integer halving: for the 41-high case r.height / 2 is
      // 20.
      const int32_t baseline = c.valign == 2   ? r.y + r.height / 2 + font_lineHeight(font) / 2 - font_descent(font)
                               : c.valign == 3 ? r.y + r.height - font_descent(font)
                                               : r.y + font_baselineOffset(font);
      gc_drawWideText(expected.gc, c.expected, x, baseline, 0xFFFFFFFF);
      // This proves the expected text really drew, so the comparison below is not between two
      // empty canvases.
      EXPECT_GT(expected.inked(), 0);
    }
    // When the case expects nothing, the expected canvas stays blank, so this asserts that
    // drawText left no ink.
    EXPECT_TRUE(drawn.samePixels(expected));
  }
}

// The number helpers and the UTF-8 helper must give exactly the pixels of drawText on the
// equivalent UTF-16 text. 4294967295 is the largest 32-bit unsigned value, and the two bytes C3 A9
// decode to U+00E9.
TEST_F(DrawText, NumbersAndUtf8AreTheirText) {
  struct Case {
    void (*draw)(GraphicsContext*, Font*);
    const char16_t* text;
  };
  const Case cases[] = {
      {[](GraphicsContext* gc, Font*) {
         drawNumber(gc, 4294967295u, {0, 0, 300, 40}, 2, 2, 0xFFFFFFFF);
       },
       u"4294967295"},
      {[](GraphicsContext* gc, Font*) {
         drawSignedNumber(gc, -42, {0, 0, 300, 40}, 2, 2, 0xFFFFFFFF);
       },
       u"-42"},
      {[](GraphicsContext* gc, Font*) {
         drawUtf8Text(gc, "Caf\xC3\xA9", {0, 0, 300, 40}, 2, 2, 0xFFFFFFFF);
       },
       u"Caf\u00E9"},
  };
  for (const Case& c : cases) {
    Canvas drawn(300, 40), expected(300, 40);
    gc_setFont(drawn.gc, font);
    gc_setFont(expected.gc, font);
    c.draw(drawn.gc, font);
    drawText(expected.gc, c.text, {0, 0, 300, 40}, 2, 2, 0xFFFFFFFF);
    EXPECT_GT(expected.inked(), 0);
    EXPECT_TRUE(drawn.samePixels(expected));
  }
}

// fitChars gives how many characters of the first line fit, breaking at the last space. For "aaa
// bbb c" that is 7 ("aaa bbb") over 2 lines; for "aaa b" it is 3 over 3 lines. A word wider than
// the line is cut, newlines force a break, and an empty line still counts.
TEST_F(DrawText, FitCharsBreaksAtTheLastSpace) {
  const char16_t* words = u"aaa bbb ccc";
  struct Case {
    const char16_t* text;
    int32_t width;
    int32_t chars, lines;
  };
  const Case cases[] = {
      {words, 1000, 11, 1},
      {words, textWidth(u"aaa bbb c", font), 7, 2},
      {words, textWidth(u"aaa bbb ", font), 7, 2},
      {words, textWidth(u"aaa bbb", font), 7, 2},
      {words, textWidth(u"aaa b", font), 3, 3},
      {u"abcdefgh", textWidth(u"abcd", font), 4, 2},  // one long word is cut
      {u"ab\ncd", 1000, 2, 2},
      {u"ab\n\ncd", 1000, 2, 3},
      {u"", 1000, 0, 0},
      {words, 0, 0, 0},  // not one character fits: no lines rather than an endless walk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width);
    EXPECT_EQ(fitChars(c.text, c.width, font), c.chars);
    EXPECT_EQ(countLines(font, c.text, c.width), c.lines);
  }
  // A null text or a null font yields 0 instead of a count.
  EXPECT_EQ(fitChars(nullptr, 100, font), 0);
  EXPECT_EQ(fitChars(words, 100, nullptr), 0);
}

TEST_F(DrawText, WrappedLinesStopAtTheRectangle) {
  const int32_t height = font_lineHeight(font);
  const int32_t width = textWidth(u"aaa bbb", font);
  Canvas canvas(200, 5 * height);
  gc_setFont(canvas.gc, font);
  // The rectangle is two and a half lines high, and only whole lines are drawn, so "eee" and the
  // third line are dropped.
  drawTextWrapped(canvas.gc, u"aaa bbb ccc ddd eee", {0, 0, width, 2 * height + height / 2}, 0, 0xFFFFFFFF);
  const Rect ink = canvas.inkBox();
  EXPECT_GT(canvas.inked(), 0);
  EXPECT_LE(ink.y + ink.height, 2 * height);  // two lines fit, the third is not drawn
  EXPECT_GT(ink.y + ink.height, height);
  EXPECT_LE(ink.x + ink.width, width);

  // Each line is a drawText of its part, centred in a line-high rectangle.
  Canvas lines(200, 5 * height);
  gc_setFont(lines.gc, font);
  drawText(lines.gc, u"aaa bbb", {0, 0, width, height}, 0, 2, 0xFFFFFFFF);
  // The second line starts at "ccc", not " ccc": the space the wrap breaks at is not carried onto
  // the next line.
  drawText(lines.gc, u"ccc ddd", {0, height, width, height}, 0, 2, 0xFFFFFFFF);
  EXPECT_TRUE(canvas.samePixels(lines));
}

TEST_F(DrawText, VerticalTextOneCharacterPerLine) {
  const int32_t height = font_lineHeight(font);
  Canvas drawn(100, 4 * height), expected(100, 4 * height);
  gc_setFont(drawn.gc, font);
  gc_setFont(expected.gc, font);
  // Each character gets its own line-high row. The expected rectangles below are the exact places
  // the vertical drawing must match, including the second row at height - 8.
  drawTextVertical(drawn.gc, u"AB", {20, 0, 30, 4 * height}, 2, 0xFFFFFFFF);
  drawText(expected.gc, u"A", {12, 0, 45, height}, 2, 0, 0xFFFFFFFF);
  drawText(expected.gc, u"B", {12, height - 8, 45, height}, 2, 0, 0xFFFFFFFF);
  EXPECT_GT(expected.inked(), 0);
  EXPECT_TRUE(drawn.samePixels(expected));
}

// A context without a font (or a font without height) draws and counts nothing: no division by a
// line height of 0.
TEST_F(DrawText, NoFontDrawsNothing) {
  Canvas canvas(200, 100);
  // The assertion checks that setting a null font really left the context without one, so the
  // calls below run the no-font path.
  gc_setFont(canvas.gc, nullptr);
  ASSERT_EQ(canvas.gc->font, nullptr);
  drawTextWrapped(canvas.gc, u"aaa bbb ccc", {0, 0, 200, 100}, 0, 0xFFFFFFFF);
  drawTextVertical(canvas.gc, u"abc", {0, 0, 200, 100}, 0, 0xFFFFFFFF);
  drawText(canvas.gc, u"abc", {0, 0, 200, 100}, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(canvas.inked(), 0);
  EXPECT_EQ(countLines(nullptr, u"aaa bbb", 100), 0);
  // The call passes a null context and only has to return.
  drawTextWrapped(nullptr, u"x", {0, 0, 10, 10}, 0, 0xFFFFFFFF);
}

}  // namespace
