/*
 * Draws progress bars from six theme pieces, or with two flat rectangles when any piece is
 * missing. The left frame piece's width k is the cap at each end, and the fill runs from x + k to
 * the bar position. On a value change, update paints only the columns between the old and new
 * positions. The cell look fills its row by row parity and writes the caption at the start and the
 * percentage at the end.
 */
#include "gui/widgets/progress_looks.h"

#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "gui/theme/theme_paths.h"
#include "gui/widgets/progress_bar.h"

namespace {

enum Piece { kFrameLeft, kFrameCentre, kFrameRight, kFillLeft, kFillCentre, kFillRight };

// The six pieces, or null when one is missing.
Image* const* pieces() {
  Image* const* p = themeBarPieces();
  if (!p) return nullptr;
  for (int i = 0; i < kBarPieces; i++)
    if (!p[i]) return nullptr;
  return p;
}

void stamp(GraphicsContext* gc, const Image* image, int32_t x, int32_t y) { gc_drawImage(gc, image, x, y); }

// The piece once per pixel column from `from` up to (not including) `to`.
void repeat(GraphicsContext* gc, const Image* image, int32_t from, int32_t to, int32_t y) {
  for (int32_t x = from; x < to; x++) gc_drawImage(gc, image, x, y);
}

}  // namespace

int32_t barPosition(const ProgressBar* bar, int32_t value, int32_t width, int32_t k) {
  // A bar narrower than its two caps gets position 0.
  if (width - 2 * k < 0) return 0;
  // Example: width 100, k of 5, range 0 to 100 and value 50 give 5 + 50 x 90 / 100 = 50.
  return k + barShare(bar, value, width - 2 * k);
}

int ProgressBarLook::draw(Widget* w, GraphicsContext* gc) {
  auto* bar = dynamic_cast<ProgressBar*>(w);
  if (!bar) return 0;
  const Rect r = widgetRect(w);
  Image* const* p = pieces();
  if (!p) {
    // In the fallback, both rectangles leave the bottom 8 pixels unpainted, and the fill width is
    // the value's share of the full width.
    gc_fillRect(gc, r.x, r.y, r.width, r.height - 8, themeColour(2, 1));
    gc_fillRect(gc, r.x, r.y, barShare(bar, bar->value, r.width), r.height - 8, themeColour(2, 0));
    return 1;
  }
  const int32_t k = p[kFrameLeft]->width;
  stamp(gc, p[kFrameLeft], r.x, r.y);
  stamp(gc, p[kFrameRight], r.x + r.width - k, r.y);
  repeat(gc, p[kFrameCentre], r.x + k, r.x + r.width - k, r.y);
  // At the minimum only the frame is drawn.
  if (bar->value > bar->min) {
    const int32_t end = r.x + barPosition(bar, bar->value, r.width, k);
    stamp(gc, p[kFillLeft], r.x, r.y);
    repeat(gc, p[kFillCentre], r.x + k, end, r.y);
    stamp(gc, p[kFillRight], end, r.y);
  }
  return 1;
}

int ProgressBarLook::update(Widget* w, GraphicsContext* gc, const LookChange* change) {
  auto* bar = dynamic_cast<ProgressBar*>(w);
  Image* const* p = pieces();
  // Without pieces, or for any change other than a value change, the whole bar is repainted.
  if (!bar || !p || !change || change->code != kChangeValue) return repaint(w, gc);
  const Rect r = widgetRect(w);
  const int32_t k = p[kFrameLeft]->width;
  const int32_t before = r.x + barPosition(bar, int32_t(change->args[0]), r.width, k);
  const int32_t now = r.x + barPosition(bar, bar->value, r.width, k);
  // No pixel column changed, so nothing is drawn and the result is 0.
  if (before == now) return 0;
  if (now > before) {
    // Growing: the fill centre covers only the new columns, and the right fill cap moves to the
    // new end.
    stamp(gc, p[kFillLeft], r.x, r.y);
    repeat(gc, p[kFillCentre], before, now, r.y);
    stamp(gc, p[kFillRight], now, r.y);
    return 1;
  }
  // Shrinking: the frame centre is painted from the new end up to the right cap, which erases the
  // old fill.
  repeat(gc, p[kFrameCentre], now, r.x + r.width - k, r.y);
  // Back at the minimum, both caps revert to frame pieces; otherwise the fill's right cap is
  // redrawn at the new end.
  if (bar->value == bar->min) {
    stamp(gc, p[kFrameLeft], r.x, r.y);
    stamp(gc, p[kFrameRight], r.x + r.width - k, r.y);
  } else {
    stamp(gc, p[kFrameRight], r.x + r.width - k, r.y);
    stamp(gc, p[kFillRight], now, r.y);
  }
  return 1;
}

int ProgressCellLook::draw(Widget* w, GraphicsContext* gc) {
  auto* cell = dynamic_cast<ProgressCell*>(w);
  if (!cell) return 0;
  const Rect r = widgetRect(w);
  // Odd and even rows take different theme colours, so neighbouring rows alternate.
  gc_fillRect(gc, r.x, r.y, r.width, r.height, themeColour(8, cell->row % 2 ? 2 : 1));
  GcFontScope font(gc, themeFont(kFontNormal));
  const Rect inner{r.x + 2, r.y, r.width - 4, r.height};
  const uint32_t ink = themeColour(8, 0);
  if (cell->caption) drawText(gc, resString(cell->caption), inner, kAlignStart, kAlignCentre, ink);
  char16_t percent[12];
  drawText(gc, barPercentText(cell->bar, percent), inner, kAlignEnd, kAlignCentre, ink);
  return 1;
}

int ProgressCellLook::update(Widget* w, GraphicsContext* gc, const LookChange*) { return repaint(w, gc); }

ProgressBarLook* progressBarLook() { return lookInstance<ProgressBarLook>(); }
ProgressCellLook* progressCellLook() { return lookInstance<ProgressCellLook>(); }
