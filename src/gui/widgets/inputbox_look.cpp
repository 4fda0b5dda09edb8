/*
 * Draws an input box from its private record. Fill and ink are picked from colours by focus, and
 * the shown string sits inside a kInputInset margin. While the box is focused and the phase is on,
 * a one-pixel caret is drawn.
 */
#include "gui/widgets/inputbox_look.h"

#include "graphics/draw/gc.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/widgets/inputbox.h"

int InputboxLook::draw(Widget* w, GraphicsContext* gc) {
  auto* b = dynamic_cast<Inputbox*>(w);
  if (!b || !b->box) return 0;
  const InputboxPrivate* p = b->box;
  const Rect r = widgetRect(w);
  const uint32_t fill = p->colours[p->focused ? 2 : 0];
  const uint32_t ink = p->colours[p->focused ? 3 : 1];
  gc_fillRect(gc, r.x, r.y, r.width, r.height, fill);
  if (p->focused) drawFocusRing(gc, r, ink);
  GcFontScope font(gc, p->font);
  const Rect text{r.x + kInputInset, r.y + kInputInset, r.width - 2 * kInputInset, r.height - 2 * kInputInset};
  drawText(gc, p->shown.c_str(), text, kAlignStart, kAlignEnd, ink);
  if (p->focused && p->caretPhase) {
    // The caret's x is the width of the first caret units of the shown string, so a masked box
    // puts it after the mask characters.
    const int32_t x = r.x + kInputInset + textPrefixWidth(p->shown.c_str(), p->caret, p->font);
    gc_fillRect(gc, x, r.y + kInputInset, 1, r.height - 2 * kInputInset, ink);
  }
  return 1;
}

// The whole box is small: the caret's phase and the text are drawn again together.
int InputboxLook::update(Widget* w, GraphicsContext* gc, const LookChange* change) {
  if (!change || change->code != kChangeCaret) return repaint(w, gc);
  return draw(w, gc);
}

InputboxLook* inputboxLook() { return lookInstance<InputboxLook>(); }
