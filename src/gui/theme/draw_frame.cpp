// Frames, framed boxes and aligned images.
#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "gui/theme/draw.h"
#include "gui/theme/draw_align.h"
#include "gui/theme/theme.h"

namespace {

// Lets each frame piece be missing: a null image is simply not drawn.
void put(GraphicsContext* gc, const Image* image, int32_t x, int32_t y) {
  if (image) gc_drawImage(gc, image, x, y);
}

}  // namespace

// Edges are stamped once per pixel: their count comes from the side pieces' widths and heights,
// their offsets from the corners', which the frame sets keep equal.
void drawFrame(GraphicsContext* gc, const FrameSet* frame, Rect r) {
  // A null context or frame, or an empty rectangle, draws nothing.
  if (!gc || !frame || rectIsEmpty(r)) return;
  const Image *tl = frame->pieces[kPieceTL], *t = frame->pieces[kPieceT], *tr = frame->pieces[kPieceTR];
  const Image *l = frame->pieces[kPieceL], *rt = frame->pieces[kPieceR];
  const Image *bl = frame->pieces[kPieceBL], *b = frame->pieces[kPieceB], *br = frame->pieces[kPieceBR];
  put(gc, tl, r.x, r.y);
  if (tr) put(gc, tr, r.x + r.width - tr->width, r.y);
  // Both side pieces are needed because the stamp count is the width left between them. A 40-pixel
  // box with 6-pixel sides stamps 28 top and bottom pixels. A count of 0 or less stamps none.
  if (l && rt) {
    const int32_t n = r.width - rt->width - l->width;
    for (int32_t i = 0; i < n; i++) {
      if (t && tl) put(gc, t, r.x + tl->width + i, r.y);
      if (b && bl) put(gc, b, r.x + bl->width + i, r.y + r.height - b->height);
    }
  }
  // Vertical edges work the same way: the count is the height left between the top and bottom
  // pieces.
  if (t && b) {
    const int32_t m = r.height - b->height - t->height;
    for (int32_t i = 0; i < m; i++) {
      if (l && tl) put(gc, l, r.x, r.y + tl->height + i);
      if (rt && tr) put(gc, rt, r.x + r.width - rt->width, r.y + tr->height + i);
    }
  }
  if (bl) put(gc, bl, r.x, r.y + r.height - bl->height);
  if (br) put(gc, br, r.x + r.width - br->width, r.y + r.height - br->height);
}

// The inside is filled first and the frame drawn over it, so the fill never covers the edges.
// Corners are not needed for the fill.
void drawFramedBox(GraphicsContext* gc, const FrameSet* frame, Rect r, uint32_t colour) {
  if (!gc) return;
  const Image *t = frame ? frame->pieces[kPieceT] : nullptr, *l = frame ? frame->pieces[kPieceL] : nullptr;
  const Image *rt = frame ? frame->pieces[kPieceR] : nullptr, *b = frame ? frame->pieces[kPieceB] : nullptr;
  if (!t || !l || !rt || !b) {
    gc_fillRect(gc, r.x, r.y, r.width, r.height, colour);
    return;
  }
  gc_fillRect(gc, r.x + l->width, r.y + t->height, r.width - l->width - rt->width, r.height - t->height - b->height,
              colour);
  drawFrame(gc, frame, r);
}

void drawImageAligned(GraphicsContext* gc, const Image* image, Rect r, int32_t halign, int32_t valign) {
  int32_t x, y;
  if (gc && image && alignBox(r, image->width, image->height, halign, valign, x, y)) gc_drawImage(gc, image, x, y);
}

// A ring needs more than twice its width each way: a 4-pixel-wide rectangle draws nothing, a
// 5-pixel one draws. The side strips skip the top and bottom rows so no pixel is filled twice.
void drawFocusRing(GraphicsContext* gc, Rect r, uint32_t colour) {
  constexpr int32_t w = kFocusRingWidth;
  if (!gc || r.width <= 2 * w || r.height <= 2 * w) return;
  gc_fillRect(gc, r.x, r.y, r.width, w, colour);
  gc_fillRect(gc, r.x, r.y + r.height - w, r.width, w, colour);
  gc_fillRect(gc, r.x, r.y + w, w, r.height - 2 * w, colour);
  gc_fillRect(gc, r.x + r.width - w, r.y + w, w, r.height - 2 * w, colour);
}
