#pragma once
// Screen rectangles of the OSD: x, y, width, height in pixels; a width or height below 1 is empty.
#include <cstdint>

struct GraphicsContext;

struct Rect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

inline bool rectIsEmpty(const Rect& r) { return r.width < 1 || r.height < 1; }
// The common part; empty (width and height 0) when they do not meet.
Rect rectIntersect(const Rect& a, const Rect& b);
// The smallest rectangle holding both; an empty one adds nothing (two empties: empty).
Rect rectUnion(const Rect& a, const Rect& b);
// True when `inner` lies wholly inside `outer` (an empty inner lies inside anything).
bool rectContains(const Rect& outer, const Rect& inner);
// Narrows the context's clip to its common part with r (an empty clip when they do not meet); the new
// clip.
Rect rectClipContext(GraphicsContext* gc, const Rect& r);
