/*
 * Line metrics, kerning lookup and text measuring for fonts. Widths come from one walk over UTF-16
 * units that adds, per glyph, its advance, its kerning against the previous glyph and 1. Measuring
 * runs the walk with no width limit and fitting runs it with the caller's width. UTF-8 text is
 * first turned into units by FontWideText.
 */
#include <algorithm>
#include <cstdint>

#include "graphics/fonts/font.h"
#include "graphics/fonts/font_text.h"

int32_t font_lineHeight(const Font* font) { return font ? font->lineAscent + font->lineDescent + font->lineGap : 0; }

int32_t font_baselineOffset(const Font* font) {
  if (!font) return 0;
  // A font served at its own strike size uses the table ascent. Otherwise the baseline sits one
  // row below the render size: requested 20 with render 18 gives 19.
  return font->requestedSize == font->strikeSize ? font->lineAscent : font->renderSize + 1;
}

int32_t font_descent(const Font* font) { return font ? font->lineDescent : 0; }
int32_t font_gap(const Font* font) { return font ? font->lineGap : 0; }

// This is a binary search, so kernPairs must stay sorted by left slot, then by right slot.
int32_t font_kerning(const Font* font, int32_t left, int32_t right) {
  if (!font || font->kernCount == 0) return 0;
  int32_t low = 0, high = font->kernCount - 1;
  while (low <= high) {
    int32_t mid = (low + high) / 2;
    const KernPair& pair = font->kernPairs[mid];
    if (pair.left == left && pair.right == right) return pair.adjustment;
    if (pair.left < left || (pair.left == left && pair.right < right))
      low = mid + 1;
    else
      high = mid - 1;
  }
  return 0;
}

namespace {

// Walks the first `limit` units, adding each glyph's advance, kerning and 1 to the width. Stops
// before the first unit that would make the width exceed `widest`. Returns the units walked.
int32_t walk(const Font* font, const char16_t* wide, int32_t limit, int64_t widest, int64_t& width) {
  width = 0;
  if (!font || !wide) return 0;
  int32_t previous = 0, i = 0;
  // Units without a glyph still count in the returned total, but they neither widen the text nor
  // change the kerning partner.
  for (; i < limit && wide[i]; i++) {
    int32_t slot = font_slotOf(wide[i]);
    const Glyph* glyph = slot >= 0 ? font->glyphs[slot] : nullptr;
    if (!glyph) continue;
    // Example: advances 5 and 6, no kerning after slot 0 and -1 between them give 5+0+1 = 6, then
    // 6+6-1+1 = 12.
    int64_t next = width + glyph->advance + font_kerning(font, previous, slot) + 1;
    if (next > widest) break;
    width = next;
    previous = slot;
  }
  return i;
}

// The width of the first `limit` units.
int32_t measure(const Font* font, const char16_t* wide, int32_t limit) {
  int64_t width;
  walk(font, wide, limit, INT64_MAX, width);
  // The 64-bit sum is clamped into int32 for very long text.
  return int32_t(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

int32_t measureUtf8(const Font* font, const char* utf8, int32_t limit) {
  if (!font || !utf8) return 0;
  FontWideText text(utf8);
  return measure(font, text.units(), limit);
}

}  // namespace

int32_t font_wideTextWidth(const Font* font, const char16_t* wide) { return measure(font, wide, INT32_MAX); }
int32_t font_wideTextWidthN(const Font* font, const char16_t* wide, int32_t n) { return measure(font, wide, n); }
int32_t font_textWidth(const Font* font, const char* utf8) { return measureUtf8(font, utf8, INT32_MAX); }
int32_t font_textWidthN(const Font* font, const char* utf8, int32_t n) { return measureUtf8(font, utf8, n); }

int32_t font_wideTextFit(const Font* font, const char16_t* wide, int32_t width) {
  if (!font || !wide || width < 0) return 0;
  int64_t used;
  return walk(font, wide, INT32_MAX, width, used);
}
