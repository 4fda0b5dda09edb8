#pragma once
// The drawer of a kind of widget. Looks are shared objects; a widget points to one (or none, and then
// paints nothing).
#include "runtime/object.h"

class Widget;
struct GraphicsContext;

class Look : public Object {
 public:
  ORB_CLASS(Look, 49, Object)

  // Draws the whole widget; non-zero when something was drawn.
  virtual int draw(Widget*, GraphicsContext*) { return 0; }
  // Draws a partial change described by `data`, and may narrow the context's clip to what it changed;
  // non-zero when that clip is to be composed. Looks without partial drawing return 0.
  virtual int update(Widget*, GraphicsContext*, const void* /*data*/) { return 0; }
};

// The look's draw, only when look and widget exist and the widget is shown; else 0.
int lookDraw(Look* look, Widget* widget, GraphicsContext* gc);
