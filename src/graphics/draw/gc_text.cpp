#include "graphics/draw/gc_text.h"

#include <algorithm>
#include <vector>

#include "graphics/draw/gc_internal.h"
#include "graphics/fonts/font.h"
#include "graphics/fonts/font_text.h"

namespace {

// Where the glyphs go: every pixel through the context's mode.
struct TextPen {
  GraphicsContext* gc;
  GcBox box;
  uint32_t colour;
  int64_t baseline;  // surface row of the baseline
};

// Glyph pixel writers. Outside the blend mode a pixel's value does not depend on what lies below,
// so it is worked out once per text; each writer is a small value the loops keep in registers.
struct PutValue {
  uint32_t value;
  void operator()(uint32_t* pixel) const { *pixel = value; }
};
struct PutBlend {
  const GraphicsContext* gc;
  uint32_t colour;
  void operator()(uint32_t* pixel) const { *pixel = gc_modePixel(gc, colour, *pixel); }
};

bool bitAt(const FontBitmap& b, int32_t row, int32_t column) {
  return b.bits[size_t(row) * b.pitch + column / 8] & (0x80 >> (column % 8));
}

// Full size: the bottom row at baseline - y, rows going up, the left column at pen + x.
template <typename Put>
void drawBitmap(const TextPen& t, const FontBitmap& b, int64_t penX, Put put) {
  const GcBox box = t.box;
  int64_t left = penX + b.x, top = t.baseline - b.y - (b.height - 1);
  if (left >= box.x1 || top >= box.y1 || left + b.width <= box.x0 || top + b.height <= box.y0) return;
  GraphicsFB* s = t.gc->surface;
  bool inside = left >= box.x0 && top >= box.y0 && left + b.width <= box.x1 && top + b.height <= box.y1;
  for (int32_t r = 0; r < b.height; r++) {
    int64_t y = top + r;
    if (!inside && (y < box.y0 || y >= box.y1)) continue;
    uint32_t* row = s->pixels + y * s->width;
    const uint8_t* bits = b.bits + size_t(r) * b.pitch;
    if (inside) {  // no per-pixel clipping
      for (int32_t c = 0; c < b.width; c++)
        if (bits[c >> 3] & (0x80 >> (c & 7))) put(row + left + c);
      continue;
    }
    for (int32_t c = 0; c < b.width; c++) {
      int64_t x = left + c;
      if (x >= box.x0 && x < box.x1 && (bits[c >> 3] & (0x80 >> (c & 7)))) put(row + x);
    }
  }
}

// Half size: every second pixel of every second row, counted from the bottom-left pixel, at half
// its offsets.
template <typename Put>
void drawBitmapHalf(const TextPen& t, const FontBitmap& b, int64_t penX, Put put) {
  const GcBox box = t.box;
  GraphicsFB* s = t.gc->surface;
  int64_t left = penX + b.x / 2, bottom = t.baseline - b.y / 2;
  for (int32_t r = 0; r < b.height; r += 2) {
    int64_t y = bottom - r / 2;
    if (y < box.y0 || y >= box.y1) continue;
    int32_t stored = b.height - 1 - r;
    for (int32_t c = 0; c < b.width; c += 2) {
      int64_t x = left + c / 2;
      if (x >= box.x0 && x < box.x1 && bitAt(b, stored, c)) put(s->pixels + y * s->width + x);
    }
  }
}

template <typename Put>
void drawGlyphBitmap(const TextPen& t, const FontBitmap& b, bool half, int64_t penX, Put put) {
  if (half)
    drawBitmapHalf(t, b, penX, put);
  else
    drawBitmap(t, b, penX, put);
}

// All contours of the glyph in one even-odd pass, so counters stay open; the edges follow the
// polygon rule of the drawing primitives.
void drawOutline(const TextPen& t, const Glyph& g, int64_t shiftX) {
  std::vector<GcEdge> edges;
  edges.reserve(size_t(g.pointCount));
  int32_t first = 0;
  for (int32_t c = 0; c < g.contourCount; c++) {
    int32_t n = g.contourSizes[c];
    for (int32_t i = 0; i < n; i++) {
      int32_t j = i + 1 == n ? 0 : i + 1;
      gc_addEdge(edges, shiftX + g.xs[first + i], t.baseline - g.ys[first + i], shiftX + g.xs[first + j],
                 t.baseline - g.ys[first + j]);
    }
    first += n;
  }
  gc_fillEdges(t.gc, t.box, edges, t.colour);
}

}  // namespace

int32_t gc_drawWideTextN(GraphicsContext* gc, const char16_t* wide, int32_t n, int32_t x, int32_t y, uint32_t colour) {
  if (!gc || !gc->font) return 0;
  const Font* font = gc->font;
  if (gc->clipX < 0) {
    gc->clipWidth += gc->clipX;
    gc->clipX = 0;
  }
  if (gc->clipY < 0) {
    gc->clipHeight += gc->clipY;
    gc->clipY = 0;
  }
  TextPen t{gc, gc_box(gc), colour, 0};
  if (!wide || t.box.empty()) return 1;
  int64_t lineTop = int64_t(y) - font_baselineOffset(font);
  int64_t lineBottom = lineTop + font_lineHeight(font);
  if (lineBottom <= gc->clipY || lineTop >= int64_t(gc->clipY) + gc->clipHeight) return 1;
  t.baseline = gc->originY + lineTop + font->renderSize;
  bool half = font->strikeSize != 0 && font->renderSize != font->strikeSize;
  bool blend = gc->mode == GC_MODE_BLEND;
  uint32_t value = gc_modePixel(gc, colour, 0);
  int64_t right = int64_t(gc->clipX) + gc->clipWidth;

  int64_t pen = x;
  int32_t previous = 0;
  for (int32_t i = 0; i < n && wide[i]; i++) {
    int32_t slot = font_slotOf(wide[i]);
    const Glyph* glyph = slot >= 0 && slot < kFontGlyphSlots ? font->glyphs[slot] : nullptr;
    if (!glyph) continue;
    pen += font_kerning(font, previous, slot) + 1;
    previous = slot;
    if (pen > right) break;
    int64_t penX = pen + gc->originX;
    if (glyph->bitmap && blend)
      drawGlyphBitmap(t, *glyph->bitmap, half, penX, PutBlend{gc, colour});
    else if (glyph->bitmap)
      drawGlyphBitmap(t, *glyph->bitmap, half, penX, PutValue{value});
    else if (glyph->contourCount > 0)
      drawOutline(t, *glyph, pen == 0 ? gc->originX + 2 : penX);
    pen += glyph->advance;
  }
  return 1;
}

int32_t gc_drawWideText(GraphicsContext* gc, const char16_t* wide, int32_t x, int32_t y, uint32_t colour) {
  return gc_drawWideTextN(gc, wide, INT32_MAX, x, y, colour);
}

int32_t gc_drawText(GraphicsContext* gc, const char* utf8, int32_t x, int32_t y, uint32_t colour) {
  FontWideText text(utf8);
  return gc_drawWideText(gc, text.units(), x, y, colour);
}
