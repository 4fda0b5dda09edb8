#pragma once
// The drawer of a kind of widget. Looks are shared objects; a widget points to one (or none, and then
// paints nothing). The looks themselves, and the theme they draw with, live in gui/theme.
#include <cstdint>

#include "runtime/object.h"

class Widget;
struct GraphicsContext;

// What changed, for a partial redraw: a code and up to two arguments (an index, a value, or a pointer
// such as a help description).
enum LookChangeCode : int32_t {
  kChangeCursorBack = 1,     // arg 0: the old position (menus)
  kChangeCursorForward = 2,  // arg 0: the old position (menus)
  kChangeScrolled = 3,
  kChangePageForward = 6,
  kChangePageBack = 7,
  kChangeWrappedFirst = 8,
  kChangeWrappedLast = 9,
  kChangeWrappedInPage = 10,
  kChangeEntryHidden = 11,  // arg 0: its index
  kChangeCurrentItem = 12,
  kChangeHelp = 13,   // arg 0: the help description
  kChangeDigit = 14,  // arg 0: the digit
  kChangeEntry = 15,  // arg 0: the entry or row index
  kChangeItem = 17,   // arg 0: n
  kChangeValue = 18,  // arg 0: the previous value
  kChangeCaret = 19,
};

struct LookChange {
  int32_t code = 0;
  intptr_t args[2] = {0, 0};
};

class Look : public Object {
 public:
  ORB_CLASS(Look, 49, Object)

  // Draws the whole widget; non-zero when something was drawn.
  virtual int draw(Widget*, GraphicsContext*) { return 0; }
  // Draws a partial change, and may narrow the context's clip to what it changed; non-zero when that
  // clip is to be composed. The base has no partial drawing and does nothing (a look without an
  // update slot); looks that repaint on codes they do not know call repaint().
  virtual int update(Widget*, GraphicsContext*, const LookChange*) { return 0; }

 protected:
  // The whole widget drawn again through the tree (widgetPaintIn).
  static int repaint(Widget* w, GraphicsContext* gc);
};

// The look's draw, only when look and widget exist and the widget is shown; else 0.
int lookDraw(Look* look, Widget* widget, GraphicsContext* gc);
