/*
 * Intersection, union and containment for OSD rectangles, plus narrowing a graphics context's clip
 * to a rectangle.
 */
#include "gui/core/rect.h"

#include <algorithm>

#include "graphics/draw/gc.h"

Rect rectIntersect(const Rect& a, const Rect& b) {
  if (rectIsEmpty(a) || rectIsEmpty(b)) return {a.x, a.y, 0, 0};
  // 64-bit edges, so x plus width cannot wrap. Example: {0,0,10,10} and {5,5,10,10} give x0 5 and
  // x1 10, so the result is {5,5,5,5}.
  int64_t x0 = std::max<int64_t>(a.x, b.x), y0 = std::max<int64_t>(a.y, b.y);
  int64_t x1 = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
  int64_t y1 = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
  // Rectangles that do not meet give an empty result at the larger corner.
  if (x1 <= x0 || y1 <= y0) return {int32_t(x0), int32_t(y0), 0, 0};
  return {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

Rect rectUnion(const Rect& a, const Rect& b) {
  // Two empties give the default zero rectangle.
  if (rectIsEmpty(b)) return rectIsEmpty(a) ? Rect{} : a;
  if (rectIsEmpty(a)) return b;
  const int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

bool rectContains(const Rect& outer, const Rect& inner) {
  if (rectIsEmpty(inner)) return true;
  if (rectIsEmpty(outer)) return false;
  return inner.x >= outer.x && inner.y >= outer.y && int64_t(inner.x) + inner.width <= int64_t(outer.x) + outer.width &&
         int64_t(inner.y) + inner.height <= int64_t(outer.y) + outer.height;
}

Rect rectClipContext(GraphicsContext* gc, const Rect& r) {
  const GcRect clip = gc_getClip(gc);
  // The clip is converted to a Rect, intersected with r, and the result is written back as the new
  // clip.
  const Rect narrowed = rectIntersect(Rect{clip.x, clip.y, clip.width, clip.height}, r);
  gc_setClip(gc, narrowed.x, narrowed.y, narrowed.width, narrowed.height);
  return narrowed;
}
