/*
 * Fills polygons by even-odd scan conversion. gc_fillPolygon shifts each vertex by the origin and
 * turns consecutive pairs into edges through gc_addEdge. gc_fillEdges then walks the rows the
 * edges span, collects and sorts each row's crossings, and hands paired spans to gc_span.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/draw/gc_internal.h"

void gc_addEdge(std::vector<GcEdge>& edges, int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
  if (ya == yb) return;
  // Storing the upper end first makes each edge cover the half-open rows ya <= y < yb. Where one
  // edge ends and the next begins at a vertex, only the lower edge crosses that row.
  if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
  edges.push_back({xa, ya, xb, yb});
}

void gc_fillEdges(const GraphicsContext* gc, const GcBox& box, const std::vector<GcEdge>& edges, uint32_t colour) {
  if (box.empty() || edges.empty()) return;
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (const GcEdge& e : edges) top = std::min(top, e.ya), bottom = std::max(bottom, e.yb);
  std::vector<int64_t> crossings;
  crossings.reserve(edges.size());
  for (int64_t y = std::max<int64_t>(top, box.y0); y < bottom && y < box.y1; y++) {
    crossings.clear();
    for (const GcEdge& e : edges) {
      if (y < e.ya || y >= e.yb) continue;
      // 8.8 fixed-point slope, truncated the same way for every edge.
      int64_t step = (std::llabs(e.xb - e.xa) * 256) / (e.yb - e.ya);
      // For example, the edge (0,0)-(10,3) has step 2560/3 = 853, so at y = 2 the offset is
      // 1706/256 = 6, not the exact 6.67.
      int64_t offset = ((y - e.ya) * step) / 256;
      crossings.push_back(e.xb >= e.xa ? e.xa + offset : e.xa - offset);
    }
    std::sort(crossings.begin(), crossings.end());
    bool drawn = false;
    int64_t drawnTo = 0;  // the last column drawn on this row
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // Starting after drawnTo keeps a shared pixel from being written twice, which would change
      // it again in the XOR and blend modes.
      int64_t from = drawn ? std::max(crossings[k], drawnTo + 1) : crossings[k], to = crossings[k + 1];
      if (from > to) continue;
      gc_span(gc, box, from, to, y, colour);
      drawn = true;
      drawnTo = to;
    }
  }
}

void gc_fillPolygon(GraphicsContext* gc, const int32_t* xs, const int32_t* ys, int32_t count, uint32_t colour) {
  GcBox box = gc_box(gc);
  if (box.empty() || !xs || !ys || count < 2) return;
  std::vector<GcEdge> edges;
  edges.reserve(size_t(count));
  for (int32_t i = 0; i < count; i++) {
    // j wraps to 0, so the last vertex joins the first and closes the outline.
    int32_t j = i + 1 == count ? 0 : i + 1;
    gc_addEdge(edges, int64_t(xs[i]) + gc->originX, int64_t(ys[i]) + gc->originY, int64_t(xs[j]) + gc->originX,
               int64_t(ys[j]) + gc->originY);
  }
  gc_fillEdges(gc, box, edges, colour);
}
