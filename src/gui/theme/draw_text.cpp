// Text in rectangles: one line shortened to fit, wrapped lines, vertical text, numbers, measures.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "graphics/draw/gc.h"
#include "graphics/draw/gc_text.h"
#include "graphics/fonts/font.h"
#include "graphics/fonts/font_text.h"
#include "gui/core/widget.h"
#include "gui/core/widget_painting.h"
#include "gui/theme/draw.h"
#include "gui/theme/draw_align.h"
#include "gui/theme/draw_text_fit.h"
#include "runtime/pool.h"

namespace {

constexpr char16_t kEllipsis[] = u"...";
constexpr int32_t kEllipsisLength = 3;

int32_t length(const char16_t* text) {
  int32_t n = 0;
  while (text && text[n]) n++;
  return n;
}

bool isBreak(char16_t c) { return c == u' ' || c == u'\n'; }

std::atomic<TextFitHook> g_textFit{nullptr};

// The rectangle in screen coordinates (the context's origin added).
Rect onScreen(const GraphicsContext* gc, Rect r) {
  return Rect{r.x + gc->originX, r.y + gc->originY, r.width, r.height};
}

void tellFit(TextFit fit, const GraphicsContext* gc, const char16_t* text, Rect r) {
  if (TextFitHook hook = g_textFit.load()) hook(TextFitEvent{fit, text, onScreen(gc, r), widgetPainting()});
}

// Whether a line lies inside the widget being painted (always so outside a paint). What is checked
// is the line's core: its width, and from about the capital height (ascent less descent) down to the
// baseline; the font's full box holds room for accents and descenders that rows are commonly drawn
// a little tighter than.
bool insidePainted(const GraphicsContext* gc, int32_t x, int32_t baseline, int32_t width) {
  const Widget* w = widgetPainting();
  if (!w) return true;
  const int32_t capital = font_baselineOffset(gc->font) - font_descent(gc->font);
  const Rect core = onScreen(gc, Rect{x, baseline - capital, width, capital});
  const Rect area = widgetRect(w);
  return core.x >= area.x && core.y >= area.y && core.x + core.width <= area.x + area.width &&
         core.y + core.height <= area.y + area.height;
}

// The baseline of a line of the font in the rectangle, by vertical alignment.
bool baselineOf(const Font* font, Rect r, int32_t valign, int32_t& baseline) {
  switch (valign) {
    case 0:
    case 1:
      baseline = r.y + font_baselineOffset(font);
      return true;
    case 2:
      baseline = r.y + r.height / 2 + font_lineHeight(font) / 2 - font_descent(font);
      return true;
    case 3:
      baseline = r.y + r.height - font_descent(font);
      return true;
    default:
      return false;
  }
}

// Draws the first n units at the aligned place; `whole` is the text asked for, told to the text-fit
// hook when the line runs outside its widget.
void drawLine(GraphicsContext* gc, const char16_t* whole, const char16_t* text, int32_t n, int32_t width, Rect r,
              int32_t halign, int32_t valign, uint32_t colour) {
  int32_t x, baseline;
  if (!alignSpan(r.x, r.width, width, halign, x) || !baselineOf(gc->font, r, valign, baseline)) return;
  if (g_textFit.load() && !insidePainted(gc, x, baseline, width)) tellFit(TextFit::Outside, gc, whole, r);
  gc_drawWideTextN(gc, text, n, x, baseline, colour);
}

// Walks the lines of wrapped text, at most `budget` of them; `line` gets each line's start and
// length. Returns the number of lines.
template <typename Line>
int32_t eachLine(const Font* font, const char16_t* text, int32_t width, int32_t budget, Line line) {
  int32_t lines = 0;
  while (text && *text && lines < budget) {
    const int32_t n = fitChars(text, width, font);
    if (n == 0 && !isBreak(*text)) break;  // not one character fits: no progress can be made
    line(text, n);
    lines++;
    text += n;
    if (isBreak(*text)) text++;
  }
  return lines;
}

}  // namespace

GcFontScope::GcFontScope(GraphicsContext* gc, Font* font) : gc_(gc), own_(gc ? gc->font : nullptr) {
  font_retain(own_);
  gc_setFont(gc_, font);
}

GcFontScope::~GcFontScope() {
  gc_setFont(gc_, own_);
  font_release(own_);
}

void drawSetTextFitHook(TextFitHook hook) { g_textFit = hook; }

int32_t textWidth(const char16_t* text, const Font* font) { return font_wideTextWidth(font, text); }

int32_t textPrefixWidth(const char16_t* text, int32_t n, const Font* font) {
  return font_wideTextWidthN(font, text, n);
}

int32_t fitChars(const char16_t* text, int32_t width, const Font* font) {
  if (!text || !font) return 0;
  int32_t end = 0;
  while (text[end] && text[end] != u'\n') end++;
  if (textPrefixWidth(text, end, font) <= width) return end;
  int32_t fit = font_wideTextFit(font, text, width);
  if (fit > end) fit = end;
  // Break at the last space that fits (the space itself ends the line); a single long word is cut.
  // The space just after the fitting part counts too: the line then ends at it.
  for (int32_t i = fit; i > 0; i--)
    if (text[i] == u' ') return i;
  return fit;
}

int32_t countLines(const Font* font, const char16_t* text, int32_t width) {
  if (font_lineHeight(font) <= 0) return 0;
  return eachLine(font, text, width, INT32_MAX, [](const char16_t*, int32_t) {});
}

void drawText(GraphicsContext* gc, const char16_t* text, Rect r, int32_t halign, int32_t valign, uint32_t colour) {
  if (!gc || !text || r.width <= 0 || !gc->font) return;
  const Font* font = gc->font;
  const int32_t n = length(text);
  const int32_t whole = textWidth(text, font);
  if (whole <= r.width) {
    drawLine(gc, text, text, n, whole, r, halign, valign, colour);
    return;
  }
  tellFit(TextFit::Cut, gc, text, r);
  const int32_t room = r.width - textWidth(kEllipsis, font);
  if (room <= 0) return;
  const int32_t prefix = font_wideTextFit(font, text, room);
  const int32_t units = prefix + kEllipsisLength + 1;
  auto* shortened = static_cast<char16_t*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, units * 2));
  if (!shortened) return;
  std::memcpy(shortened, text, size_t(prefix) * 2);
  std::memcpy(shortened + prefix, kEllipsis, sizeof(kEllipsis));
  drawLine(gc, text, shortened, units - 1, textWidth(shortened, font), r, halign, valign, colour);
  pool_free(POOL_FTA_APPLICATION_ARRAY, shortened, units * 2);
}

void drawUtf8Text(GraphicsContext* gc, const char* utf8, Rect r, int32_t halign, int32_t valign, uint32_t colour) {
  if (!utf8) return;
  FontWideText wide(utf8);
  drawText(gc, wide.units(), r, halign, valign, colour);
}

void drawNumber(GraphicsContext* gc, uint32_t value, Rect r, int32_t halign, int32_t valign, uint32_t colour) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", unsigned(value));
  drawUtf8Text(gc, digits, r, halign, valign, colour);
}

void drawSignedNumber(GraphicsContext* gc, int32_t value, Rect r, int32_t halign, int32_t valign, uint32_t colour) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", int(value));
  drawUtf8Text(gc, digits, r, halign, valign, colour);
}

void drawTextWrapped(GraphicsContext* gc, const char16_t* text, Rect r, int32_t halign, uint32_t colour) {
  const int32_t height = gc ? font_lineHeight(gc->font) : 0;
  if (height <= 0 || !text) return;
  const int32_t budget = r.height / height;
  if (g_textFit.load() && countLines(gc->font, text, r.width) > budget) tellFit(TextFit::Cut, gc, text, r);
  int32_t y = r.y;
  eachLine(gc->font, text, r.width, budget, [&](const char16_t* line, int32_t n) {
    // drawText shortens a whole text; a line is one part of one, so it is copied out first.
    auto* part = static_cast<char16_t*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, (n + 1) * 2));
    if (part) {
      std::memcpy(part, line, size_t(n) * 2);
      part[n] = 0;
      drawText(gc, part, Rect{r.x, y, r.width, height}, halign, kAlignCentre, colour);
      pool_free(POOL_FTA_APPLICATION_ARRAY, part, (n + 1) * 2);
    }
    y += height;
  });
}

void drawTextVertical(GraphicsContext* gc, const char16_t* text, Rect r, int32_t halign, uint32_t colour) {
  const int32_t height = gc ? font_lineHeight(gc->font) : 0;
  if (height <= 0 || !text) return;
  const Rect column{r.x - 8, r.y, r.width + 15, height};
  for (int32_t i = 0; text[i]; i++) {
    const char16_t one[2] = {text[i], 0};
    drawText(gc, one, Rect{column.x, column.y + i * (height - 8), column.width, height}, halign, kAlignTop, colour);
  }
}
