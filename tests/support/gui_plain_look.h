#pragma once
// A look that fills its widget with one colour and notes every draw, for toolkit tests and benchmarks.
#include <cstdint>
#include <vector>

#include "graphics/draw/gc.h"
#include "gui/core/look.h"
#include "gui/core/widget.h"

class PlainLook : public Look {
 public:
  ORB_CLASS(PlainLook, 264, Look)
  uint32_t colour = 0xFF000000;
  std::vector<uint32_t>* draws = nullptr;  // serials of the widgets drawn, when set

  int draw(Widget* w, GraphicsContext* gc) override {
    Rect r = widgetRect(w);
    gc_fillRect(gc, r.x, r.y, r.width, r.height, colour);
    if (draws) draws->push_back(w->serial);
    return 1;
  }
};

inline PlainLook* plainLookNew(uint32_t colour, std::vector<uint32_t>* draws = nullptr) {
  PlainLook* look = object_create<PlainLook>();
  if (look) {
    look->colour = colour;
    look->draws = draws;
  }
  return look;
}
