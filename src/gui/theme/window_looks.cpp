// Application windows, pop-ups and focus buttons.
#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/widget.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/look_sources.h"
#include "gui/theme/looks.h"
#include "gui/theme/theme.h"

namespace {

// Corner radius used on both axes.
constexpr int32_t kButtonCorner = 20;
// Horizontal padding on each side, so the text box is 32 pixels narrower than the button.
constexpr int32_t kButtonInset = 16;

int framedBox(Widget* w, GraphicsContext* gc, int32_t frame, int32_t group) {
  // Passes word 1 of the given colour group. The frame set comes from the theme and may hold null
  // pieces.
  drawFramedBox(gc, themeFrame(frame), widgetRect(w), themeColour(group, 1));
  return 1;
}

}  // namespace

// Application windows use colour group 0.
int AppWindowLook::draw(Widget* w, GraphicsContext* gc) { return framedBox(w, gc, kAppBorder, 0); }

// Pop-ups use colour group 3.
int PopUpLook::draw(Widget* w, GraphicsContext* gc) { return framedBox(w, gc, kPopUpBorder, 3); }

int FocusButtonLook::draw(Widget* w, GraphicsContext* gc) {
  const Rect r = widgetRect(w);
  const bool focused = hasFocusWithin(w);
  gc_fillRoundRect(gc, r.x, r.y, r.width, r.height, kButtonCorner, kButtonCorner, themeColour(2, 2));
  // Focus paints a second round rectangle over the base one, with the same geometry.
  if (focused) gc_fillRoundRect(gc, r.x, r.y, r.width, r.height, kButtonCorner, kButtonCorner, themeColour(8, 4));
  // Only widgets that supply a caption get text; others show just the rounded fill.
  if (const auto* source = dynamic_cast<const CaptionSource*>(w)) {
    GcFontScope font(gc, themeFont(kFontSmall));
    drawText(gc, source->caption(), Rect{r.x + kButtonInset, r.y, r.width - 2 * kButtonInset, r.height}, kAlignCentre,
             kAlignCentre, themeColour(2, focused ? 3 : 0));
  }
  return 1;
}

AppWindowLook* appWindowLook() { return lookInstance<AppWindowLook>(); }
PopUpLook* popUpLook() { return lookInstance<PopUpLook>(); }
FocusButtonLook* focusButtonLook() { return lookInstance<FocusButtonLook>(); }
