/*
 * Draws a spin control as a filled rectangle with its text centred. Fill and text colours depend
 * on whether the control, or its owning form's current row, is highlighted.
 */
#include "gui/widgets/spin_control_look.h"

#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/theme.h"
#include "gui/widgets/spin_control.h"

// Without an argument the font keeps its default of 1.
int SpinControlLook::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  if (argument) static_cast<SpinControlLook*>(self)->font = *static_cast<int32_t*>(argument);
  return 1;
}

int SpinControlLook::draw(Widget* w, GraphicsContext* gc) {
  auto* spin = dynamic_cast<SpinControl*>(w);
  if (!spin) return 0;
  const Rect r = widgetRect(w);
  Widget* owner = live_findAs<Widget>(spin->owner);
  const auto* form = dynamic_cast<const SpinOwner*>(owner);
  // Also highlighted when the owner is a SpinOwner holding the focus, and its current row is this
  // control's row and a digit-group row.
  const bool highlighted = hasFocusWithin(w) || (form && desktopFocus(desktopGet()) == owner &&
                                                 form->currentRow() == spin->row && form->isDigitGroupRow(spin->row));
  const bool owned = owner != nullptr;
  // Fill word 4 when highlighted, 2 for an owned control on an odd row, otherwise 1; e.g. an
  // unfocused control in row 3 of a form gets 2.
  const int32_t fillWord = highlighted ? 4 : owned && spin->row % 2 ? 2 : 1;
  gc_fillRect(gc, r.x, r.y, r.width, r.height, themeColour(8, fillWord));
  if (hasFocusWithin(w)) drawFocusRing(gc, r, themeColour(8, 3));
  GcFontScope scope(gc, themeFont(font));
  const std::u16string text = spinText(spin);
  drawText(gc, text.c_str(), r, kAlignCentre, kAlignCentre, themeColour(8, highlighted ? 3 : 0));
  return 1;
}

// Every change repaints the whole control.
int SpinControlLook::update(Widget* w, GraphicsContext* gc, const LookChange*) { return repaint(w, gc); }

// Template index 1 serves kFontSmall; any other selector uses index 0 and is passed on as
// kFontNormal.
SpinControlLook* spinControlLook(int32_t font) {
  int32_t index = font == kFontSmall ? kFontSmall : kFontNormal;
  return font == kFontSmall ? lookInstance<SpinControlLook, 1>(&index) : lookInstance<SpinControlLook, 0>(&index);
}
