#pragma once
// Placing a width x height box inside a rectangle by the alignment values of the drawing helpers.
#include <cstdint>

#include "gui/core/rect.h"

// The left edge (or top) of a box of `size` in a span starting at `start` of `span` pixels; false
// for an alignment value that draws nothing.
inline bool alignSpan(int32_t start, int32_t span, int32_t size, int32_t align, int32_t& out) {
  switch (align) {
    case 0:
    case 1:
      out = start;
      return true;
    case 2:
      out = start + (span - size) / 2;
      return true;
    case 3:
      out = start + span - size;
      return true;
    default:
      return false;
  }
}

inline bool alignBox(Rect r, int32_t width, int32_t height, int32_t halign, int32_t valign, int32_t& x, int32_t& y) {
  return alignSpan(r.x, r.width, width, halign, x) && alignSpan(r.y, r.height, height, valign, y);
}
