/*
 * Allocates fonts and glyphs in pool POOL_FONT. Each glyph is one block: the Glyph header padded
 * to 8 bytes, then either its bitmap record and bits or its contour sizes, xs and ys. One
 * pool_free of the recorded blockSize therefore releases everything. font_free walks every slot,
 * then frees the kerning table at its capacity, the name at its length plus one, and the font.
 */
#include "graphics/fonts/font_objects.h"

#include <algorithm>
#include <cstring>

#include "runtime/pool.h"

namespace {

constexpr size_t align8(size_t n) { return (n + 7) & ~size_t(7); }

Glyph* newBlock(int32_t slot, int32_t advance, size_t extra) {
  size_t size = align8(sizeof(Glyph)) + extra;
  // The pool takes int32 sizes, so blocks that would not fit are refused.
  if (size > size_t(INT32_MAX)) return nullptr;
  auto* glyph = static_cast<Glyph*>(pool_allocZeroed(POOL_FONT, int32_t(size)));
  if (!glyph) return nullptr;
  glyph->slot = uint16_t(slot);
  // Advances outside 0..65535 are clamped to fit the 16-bit field.
  glyph->advance = uint16_t(std::clamp(advance, 0, 0xFFFF));
  glyph->blockSize = int32_t(size);
  return glyph;
}

uint8_t* after(Glyph* glyph) { return reinterpret_cast<uint8_t*>(glyph) + align8(sizeof(Glyph)); }

}  // namespace

Font* font_new(const char* name, int32_t requestedSize) {
  auto* font = static_cast<Font*>(pool_allocZeroed(POOL_FONT, sizeof(Font)));
  if (!font) return nullptr;
  // A null name is stored as an empty string.
  size_t length = name ? strlen(name) : 0;
  font->name = static_cast<char*>(pool_alloc(POOL_FONT, int32_t(length + 1)));
  if (!font->name) {
    pool_free(POOL_FONT, font, sizeof(Font));
    return nullptr;
  }
  if (length) memcpy(font->name, name, length);
  font->name[length] = 0;
  font->glyphCount = kFontGlyphSlots;
  font->requestedSize = requestedSize;
  font->referenceCount = 1;
  return font;
}

void font_free(Font* font) {
  if (!font) return;
  for (Glyph*& glyph : font->glyphs) {
    glyph_free(glyph);
    glyph = nullptr;
  }
  // The table is released at kernCapacity entries, so code that grows it must keep kernCapacity
  // equal to its allocated length.
  if (font->kernPairs) pool_free(POOL_FONT, font->kernPairs, int32_t(font->kernCapacity * sizeof(KernPair)));
  pool_free(POOL_FONT, font->name, int32_t(strlen(font->name) + 1));
  pool_free(POOL_FONT, font, sizeof(Font));
}

Glyph* glyph_newBitmap(int32_t slot, int32_t advance, const FontBitmap& image, const uint8_t* bits) {
  // Example: pitch 2 and height 10 give 20 bytes of bits after the FontBitmap, which is itself
  // padded to 8 so the bits start aligned.
  size_t bytes = size_t(image.pitch) * size_t(image.height);
  Glyph* glyph = newBlock(slot, advance, align8(sizeof(FontBitmap)) + bytes);
  if (!glyph) return nullptr;
  auto* bitmap = reinterpret_cast<FontBitmap*>(after(glyph));
  *bitmap = image;
  bitmap->bits = reinterpret_cast<uint8_t*>(bitmap) + align8(sizeof(FontBitmap));
  if (bytes) memcpy(bitmap->bits, bits, bytes);
  glyph->bitmap = bitmap;
  return glyph;
}

Glyph* glyph_newOutline(int32_t slot, int32_t advance, const std::vector<int32_t>& contourSizes,
                        const std::vector<int32_t>& xs, const std::vector<int32_t>& ys) {
  size_t contours = contourSizes.size(), points = xs.size();
  // One int is stored per contour size and two per point. The point count comes from xs alone, so
  // ys must not be longer than xs because it is copied in full.
  Glyph* glyph = newBlock(slot, advance, (contours + 2 * points) * sizeof(int32_t));
  if (!glyph) return nullptr;
  auto* ints = reinterpret_cast<int32_t*>(after(glyph));
  glyph->contourCount = int32_t(contours);
  glyph->contourSizes = ints;
  glyph->pointCount = int32_t(points);
  glyph->xs = ints + contours;
  glyph->ys = ints + contours + points;
  std::copy(contourSizes.begin(), contourSizes.end(), glyph->contourSizes);
  std::copy(xs.begin(), xs.end(), glyph->xs);
  std::copy(ys.begin(), ys.end(), glyph->ys);
  return glyph;
}

Glyph* glyph_newEmpty(int32_t slot, int32_t advance) { return newBlock(slot, advance, 0); }

void glyph_free(Glyph* glyph) {
  if (glyph) pool_free(POOL_FONT, glyph, glyph->blockSize);
}
