// One rule for the drawing mode: rectangle fills and clears write their value whatever the mode;
// every other primitive, text included, puts each pixel it covers through the mode's pixel operation
// exactly once. Checked for every primitive in every mode over one ground colour.
#include <functional>

#include "font_fixture.h"
#include "graphics/draw/gc.h"
#include "graphics/draw/gc_text.h"
#include "graphics/screen/fb.h"

namespace {

constexpr int32_t kSize = 64;
constexpr uint32_t kGround = 0xFF0000FF, kColour = 0x80FF0000, kXor = 0x00FF00F0;

struct Mode {
  uint8_t mode;
  uint32_t pixel;  // what one pixel operation leaves over the ground
} const kModes[] = {
    {GC_MODE_NORMAL, kColour},     {GC_MODE_CLEAR, kColourKey},
    {GC_MODE_COPY, kColour},       {GC_MODE_BLEND, 0xFF80007F},  // half of each; blending twice would give 0xFFBF003F
    {GC_MODE_XOR, kColour ^ kXor},
};

struct Primitive {
  const char* name;
  bool area;  // written as it is whatever the mode
  std::function<void(GraphicsContext*, uint32_t)> draw;
};

// The surface after drawing in the mode onto the ground.
std::vector<uint32_t> render(const Primitive& p, uint8_t mode, uint32_t colour, Font* font) {
  GraphicsContext* gc = gc_newOffscreen(kSize, kSize);
  std::fill_n(gc->surface->pixels, kSize * kSize, kGround);
  gc_setFont(gc, font);
  gc_setMode(gc, mode);
  gc_setOpacity(gc, 255);
  gc_setXorColour(gc, kXor);
  p.draw(gc, colour);
  std::vector<uint32_t> pixels(gc->surface->pixels, gc->surface->pixels + kSize * kSize);
  fb_freeSurface(gc->surface);
  gc_free(gc);
  return pixels;
}

class ModeRule : public FontTest {};

TEST_F(ModeRule, AreasIgnoreTheModeAndEveryOtherPixelGoesThroughItOnce) {
  Font* strike = openBytes(pfr_write(smallStrike()), 24);
  Font* half = openBytes(pfr_write(smallStrike()), 12);
  PfrFontContent ring;
  ring.outlineResolution = ring.metricsResolution = 44;  // one unit per pixel at size 48
  ring.glyphs = {{'o', 22, std::nullopt, pfr_simpleProgram(ringPath())}};
  Font* outline = openBytes(pfr_write(ring), 48);
  ASSERT_TRUE(strike && half && outline);
  const int32_t polyX[] = {2, 15, 28, -1, -1, 5, 25}, polyY[] = {2, 20, 4, -1, -1, 25, 25};
  const int32_t meetX[] = {2, 12, 22, 22, 12, 2}, meetY[] = {2, 12, 2, 22, 12, 22};  // spans meet at (12, 12)
  using G = GraphicsContext*;
  const Primitive primitives[] = {
      {"fillRect", true, [](G gc, uint32_t c) { gc_fillRect(gc, 3, 4, 20, 9, c); }},
      {"clearRect", true, [](G gc, uint32_t) { gc_clearRect(gc, 3, 4, 20, 9); }},
      {"line", false, [](G gc, uint32_t c) { gc_drawLine(gc, 2, 3, 50, 17, c); }},
      {"rect", false, [](G gc, uint32_t c) { gc_drawRect(gc, 2, 2, 20, 10, c); }},
      {"rect one wide", false, [](G gc, uint32_t c) { gc_drawRect(gc, 5, 5, 1, 8, c); }},
      {"rect one high", false, [](G gc, uint32_t c) { gc_drawRect(gc, 5, 5, 8, 1, c); }},
      {"polyline", false, [&](G gc, uint32_t c) { gc_drawPolyline(gc, polyX, polyY, 7, c); }},
      {"polygon", false, [&](G gc, uint32_t c) { gc_fillPolygon(gc, meetX, meetY, 6, c); }},
      {"ellipse", false, [](G gc, uint32_t c) { gc_drawEllipse(gc, 3, 3, 25, 15, c); }},
      {"ellipse even", false, [](G gc, uint32_t c) { gc_drawEllipse(gc, 3, 3, 24, 16, c); }},
      {"fillEllipse", false, [](G gc, uint32_t c) { gc_fillEllipse(gc, 3, 3, 25, 16, c); }},
      {"arc", false, [](G gc, uint32_t c) { gc_drawArc(gc, 3, 3, 25, 21, 30, 200, c); }},
      {"fillArc", false, [](G gc, uint32_t c) { gc_fillArc(gc, 3, 3, 25, 21, -20, 250, c); }},
      {"roundRect odd", false, [](G gc, uint32_t c) { gc_drawRoundRect(gc, 2, 2, 30, 20, 7, 9, c); }},
      {"roundRect even", false, [](G gc, uint32_t c) { gc_drawRoundRect(gc, 2, 2, 30, 20, 8, 6, c); }},
      {"roundRect narrow", false, [](G gc, uint32_t c) { gc_drawRoundRect(gc, 2, 2, 3, 20, 3, 5, c); }},
      {"roundRect whole", false, [](G gc, uint32_t c) { gc_drawRoundRect(gc, 2, 2, 9, 7, 9, 7, c); }},
      {"fillRoundRect odd", false, [](G gc, uint32_t c) { gc_fillRoundRect(gc, 2, 2, 30, 20, 7, 9, c); }},
      {"fillRoundRect even", false, [](G gc, uint32_t c) { gc_fillRoundRect(gc, 2, 2, 30, 20, 8, 6, c); }},
      {"fillRoundRect narrow", false, [](G gc, uint32_t c) { gc_fillRoundRect(gc, 2, 2, 3, 20, 3, 5, c); }},
      {"text", false, [](G gc, uint32_t c) { gc_drawText(gc, "AVo\xC3\xA9", 2, 12, c); }},
      {"text half size", false, [&](G gc, uint32_t c) { gc_setFont(gc, half), gc_drawText(gc, "AVo", 2, 12, c); }},
      {"text outline", false, [&](G gc, uint32_t c) { gc_setFont(gc, outline), gc_drawText(gc, "o", 4, 50, c); }},
  };
  for (const Primitive& p : primitives) {
    // The pixels the primitive covers: those an opaque colour changes in the normal mode.
    std::vector<uint32_t> opaque = render(p, GC_MODE_NORMAL, 0xFF00FF00, strike);
    int32_t covered = 0;
    for (uint32_t pixel : opaque) covered += pixel != kGround;
    EXPECT_GT(covered, 0) << p.name;
    for (const Mode& m : kModes) {
      std::vector<uint32_t> pixels = render(p, m.mode, kColour, strike);
      uint32_t expected = p.area ? (p.name[0] == 'c' ? kColourKey : kColour) : m.pixel;
      int32_t wrong = 0, first = -1;
      for (int32_t i = 0; i < kSize * kSize; i++) {
        if (pixels[size_t(i)] == (opaque[size_t(i)] != kGround ? expected : kGround)) continue;
        if (first < 0) first = i;
        wrong++;
      }
      EXPECT_EQ(wrong, 0) << p.name << " in mode " << int(m.mode) << ": first at (" << first % kSize << ", "
                          << first / kSize << ") " << std::hex << (first < 0 ? 0 : pixels[size_t(first)]);
    }
  }
}

}  // namespace
