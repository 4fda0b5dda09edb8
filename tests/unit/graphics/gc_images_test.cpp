/*
 * Tests drawing images onto off-screen canvases: plain, scaled and rotated copies, skipping of key
 * pixels, blending of partial alpha over the destination, and copying and tiling of areas under
 * clips. LetterImage builds a source from rows of letters in kLetters, and picture turns a surface
 * back into such rows, so each case states its pixels as short strings with '.' for the key. Every
 * case draws on a fresh Canvas, so no result carries over to the next one.
 */
#include <cmath>

#include "graphics/images/image.h"
#include "graphics_fixture.h"

namespace {

constexpr uint32_t kA = 0xFFAA0000, kB = 0xFF00BB00, kC = 0xFF0000CC, kD = 0xFFDDDDDD;
const std::vector<Legend> kLetters = {{kA, 'A'}, {kB, 'B'}, {kC, 'C'}, {kD, 'D'}};

// A small image whose pixels are given as letters of kLetters ('.' is the key).
struct LetterImage {
  // The canvas takes its width from the first row, and each row's own length is used as the
  // stride, so all rows must be equally long.
  explicit LetterImage(const std::vector<std::string>& rows) : canvas(int32_t(rows[0].size()), int32_t(rows.size())) {
    for (size_t y = 0; y < rows.size(); y++)
      for (size_t x = 0; x < rows[y].size(); x++) {
        // Any letter not in kLetters, including '.', stays the key.
        uint32_t colour = kColourKey;
        for (const Legend& entry : kLetters)
          if (entry.letter == rows[y][x]) colour = entry.colour;
        canvas.gc->surface->pixels[y * rows[y].size() + x] = colour;
      }
    // The Image points at this object's canvas context and surface, so it must not outlive this
    // object.
    image.width = canvas.gc->surface->width;
    image.height = canvas.gc->surface->height;
    image.gc = canvas.gc;
    image.surface = canvas.gc->surface;
  }
  Canvas canvas;
  Image image{};
};

TEST(Images, PlainScaledAndRotatedCopies) {
  // The source is 2 x 2: A and B on top, C and a key pixel below.
  LetterImage source({"AB", "C."});
  struct Case {
    const char* name;
    int32_t width, height;
    void (*draw)(GraphicsContext* gc, const Image* image);
    std::vector<std::string> expected;
  } cases[] = {
      {"plain, key skipped, clipped at the edge",
       3,
       2,
       [](GraphicsContext* gc, const Image* image) {
         gc_fillRect(gc, 0, 0, 3, 2, kD);
         // Drawn at column 1, the image covers columns 1 and 2. Its key pixel leaves the D fill at
         // (2, 1), giving "DCD".
         gc_drawImage(gc, image, 1, 0);
       },
       {"DAB", "DCD"}},
      {"doubled",
       4,
       4,
       [](GraphicsContext* gc, const Image* image) { gc_drawImageScaled(gc, image, 0, 0, 4, 4, 0, 0, 2, 2); },
       {"AABB", "AABB", "CC..", "CC.."}},
      {"one source column stretched",
       3,
       2,
       [](GraphicsContext* gc, const Image* image) { gc_drawImageScaled(gc, image, 0, 0, 3, 2, 1, 0, 1, 2); },
       {"BBB", "..."}},
      {"source cut to the image",
       2,
       2,
       [](GraphicsContext* gc, const Image* image) { gc_drawImageScaled(gc, image, 0, 0, 2, 2, -1, 0, 2, 2); },
       {"AA", "CC"}},
      {"turned 90",
       2,
       2,
       [](GraphicsContext* gc, const Image* image) { gc_drawImageRotated(gc, image, 0, 0, 2, 2, 0, 0, 2, 2, 90); },
       {"B.", "AC"}},
      {"turned 450 is 90",
       2,
       2,
       [](GraphicsContext* gc, const Image* image) { gc_drawImageRotated(gc, image, 0, 0, 2, 2, 0, 0, 2, 2, 450); },
       {"B.", "AC"}},
      {"turned 180",
       2,
       2,
       [](GraphicsContext* gc, const Image* image) { gc_drawImageRotated(gc, image, 0, 0, 2, 2, 0, 0, 2, 2, 180); },
       {".C", "BA"}},
      {"turned -90 is 270",
       2,
       2,
       [](GraphicsContext* gc, const Image* image) { gc_drawImageRotated(gc, image, 0, 0, 2, 2, 0, 0, 2, 2, -90); },
       {"CA", ".B"}},
      {"turned 45 draws nothing",
       2,
       2,
       [](GraphicsContext* gc, const Image* image) { gc_drawImageRotated(gc, image, 0, 0, 2, 2, 0, 0, 2, 2, 45); },
       {"..", ".."}},
  };
  // Each canvas starts as the key, so '.' in the expected rows means nothing was drawn there.
  for (const Case& c : cases) {
    Canvas canvas(c.width, c.height);
    c.draw(canvas.gc, &source.image);
    EXPECT_EQ(picture(canvas.gc->surface, kLetters), c.expected) << c.name;
  }
}

TEST(Images, RotatedImagesSkipKeyPixelsEvenInCopyMode) {
  LetterImage source({"A."});
  Canvas canvas(2, 1);
  gc_fillRect(canvas.gc, 0, 0, 2, 1, kD);
  gc_setMode(canvas.gc, GC_MODE_COPY);
  // Even at angle 0 and in copy mode, the key pixel of the source is skipped, so column 1 keeps
  // its D.
  gc_drawImageRotated(canvas.gc, &source.image, 0, 0, 2, 1, 0, 0, 2, 1, 0);
  EXPECT_EQ(picture(canvas.gc->surface, kLetters), (std::vector<std::string>{"AD"}));
}

// Anti-aliased icon edges: each channel becomes (s * a + t * (255 - a)) / 255, rounded, for every
// alpha and for the extremes of the channels; the result is opaque. Both the plain and the scaled
// path must agree.
TEST(Images, PartialAlphaBlendsOverTheDestination) {
  // Channel values at both ends and on either side of the midpoint 0x80.
  const uint32_t channels[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
  Canvas source(1, 1);
  Image image{1, 1, source.gc, 0, source.gc->surface, nullptr, 0, 0};
  for (uint32_t a = 1; a < 255; a++)
    for (uint32_t s : channels)
      for (uint32_t t : channels) {
        // Red and blue take s and green takes t, while the target swaps them, so every channel
        // mixes a distinct pair.
        source.gc->surface->pixels[0] = a << 24 | s << 16 | t << 8 | s;
        uint32_t target = 0xFF000000u | t << 16 | s << 8 | t;
        // The expectation rounds to the nearest value: for example a = 128, s = 0xFF and t = 0
        // give 255 * 128 / 255 = 128.
        auto mix = [&](uint32_t x, uint32_t y) { return uint32_t(std::lround((x * a + y * (255 - a)) / 255.0)); };
        uint32_t expected = 0xFF000000u | mix(s, t) << 16 | mix(t, s) << 8 | mix(s, t);
        for (bool scaled : {false, true}) {
          Canvas canvas(2, 1);
          std::fill_n(canvas.gc->surface->pixels, 2, target);
          if (scaled)
            gc_drawImageScaled(canvas.gc, &image, 0, 0, 2, 1, 0, 0, 1, 1);
          else
            gc_drawImage(canvas.gc, &image, 0, 0);
          // ASSERT_EQ ends the test at the first of 254 x 36 x 2 mismatches instead of reporting
          // them all.
          ASSERT_EQ(canvas.gc->surface->pixels[0], expected) << std::hex << "alpha " << a << " s " << s << " t " << t;
          // The scaled draw stretches the single pixel over both columns, so both are blended. The
          // plain draw leaves column 1 as the target.
          ASSERT_EQ(canvas.gc->surface->pixels[1], scaled ? expected : target);
        }
      }
}

// An alpha of 0x80 over the key is drawn opaque, while 0x7F leaves the key, so the cut lies
// between these two. Over a destination of 0x80000000 the result is 0xFF808080, since the
// destination counts as opaque black and white at half alpha gives 0x80.
TEST(Images, EdgesOverTheKeyAndTransparentPixels) {
  struct Case {
    uint32_t source, target, result;
  } cases[] = {
      {0x80112233, kColourKey, 0xFF112233},  // half covered over nothing: drawn opaque
      {0x7F112233, kColourKey, kColourKey},  // fainter: stays transparent
      {0x00FFFFFF, 0xFFABCDEF, 0xFFABCDEF},  // alpha 0 of any colour is left out
      {0xFF112233, kColourKey, 0xFF112233},
      {0x80FFFFFF, 0x80000000, 0xFF808080},  // a partly transparent destination counts as opaque
  };
  Canvas source(1, 1), canvas(1, 1);
  Image image{1, 1, source.gc, 0, source.gc->surface, nullptr, 0, 0};
  for (const Case& c : cases) {
    source.gc->surface->pixels[0] = c.source;
    canvas.gc->surface->pixels[0] = c.target;
    gc_drawImage(canvas.gc, &image, 0, 0);
    EXPECT_EQ(canvas.gc->surface->pixels[0], c.result) << std::hex << c.source << " over " << c.target;
  }
}

TEST(Areas, CopyAndTile) {
  struct Case {
    const char* name;
    void (*draw)(GraphicsContext* gc);
    std::vector<std::string> expected;
  } cases[] = {
      {"copy within one surface, overlapping downwards",
       [](GraphicsContext* gc) { gc_copyArea(gc, 0, 0, 3, 2, gc, 1, 1); },
       {"ABC..", "BABC.", ".B...", "....."}},
      {"copy within one surface, overlapping upwards",
       [](GraphicsContext* gc) { gc_copyArea(gc, 0, 1, 3, 1, gc, 0, 0); },
       {"B....", "B....", ".....", "....."}},
      {"copy cut by the destination clip",
       [](GraphicsContext* gc) {
         gc_setClip(gc, 0, 0, 4, 3);
         // The clip covers columns 0 to 3, so of A, B and C copied to column 2, C at column 4 is
         // cut.
         gc_copyArea(gc, 0, 0, 3, 1, gc, 2, 2);
       },
       {"ABC..", "B....", "..AB.", "....."}},
      {"tile across and down",
       [](GraphicsContext* gc) { gc_tileArea(gc, 0, 0, 2, 2, gc, 0, 2, 5, 2); },
       {"ABC..", "B....", "ABABA", "B.B.B"}},
  };
  for (const Case& c : cases) {
    Canvas canvas(5, 4);
    uint32_t* pixels = canvas.gc->surface->pixels;
    // Row 0 holds A, B and C, and pixel 5 is column 0 of row 1, given B.
    pixels[0] = kA, pixels[1] = kB, pixels[2] = kC, pixels[5] = kB;
    // The downward copy gives the same result as copying from the unchanged original, so
    // overlapping areas are handled. The upward case overwrites B and C with key pixels, so
    // gc_copyArea copies key pixels too.
    c.draw(canvas.gc);
    EXPECT_EQ(picture(canvas.gc->surface, kLetters), c.expected) << c.name;
  }
}

TEST(Areas, CopyBetweenSurfacesHonoursBothClips) {
  Canvas from(4, 1), to(4, 1);
  std::fill_n(from.gc->surface->pixels, 4, kA);
  from.gc->surface->pixels[3] = kB;
  gc_setClip(from.gc, 1, 0, 3, 1);  // column 0 is outside the source clip
  // The copy is limited by the source clip as well, so column 0 of the destination keeps the key.
  gc_copyArea(from.gc, 0, 0, 4, 1, to.gc, 0, 0);
  EXPECT_EQ(picture(to.gc->surface, kLetters), (std::vector<std::string>{".AAB"}));
}

}  // namespace
