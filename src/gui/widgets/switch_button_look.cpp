/*
 * Draws a SwitchButton inside a SmallBorder frame. The fill, text colour and focus ring depend on
 * whether focus is within the button. The current caption is drawn in the normal font, followed
 * directly by the extra text in the small font. The icon, or the key glyph for iconId when there
 * is no icon, is right-aligned. Any update is handled as a full repaint.
 */
#include "gui/widgets/switch_button_look.h"

#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/theme.h"
#include "gui/widgets/switch_button.h"

namespace {

constexpr int32_t kInset = 8;
// The room kept for the key glyph when the button has no icon image.
constexpr int32_t kGlyphWidth = 30;

}  // namespace

int SwitchButtonLook::draw(Widget* w, GraphicsContext* gc) {
  auto* button = dynamic_cast<SwitchButton*>(w);
  // Widgets other than switch buttons are not drawn; 0 is returned.
  if (!button) return 0;
  const Rect r = widgetRect(w);
  // Focused: the fill and text of a focused button, and the focus ring.
  const bool focused = hasFocusWithin(w);
  const FrameSet* frame = themeFrame(kSmallBorder);
  drawFramedBox(gc, frame, r, focused ? themeColour(8, 4) : themeColour(2, 1));
  // The ring lies on the fill, inside the frame: over the frame's dark outline a dark focus colour (the
  // light skin's) would not show.
  const int32_t edge = frame && frame->pieces[kPieceL] ? frame->pieces[kPieceL]->width : 0;
  if (focused)
    drawFocusRing(gc, Rect{r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge}, themeColour(2, 3));
  const uint32_t ink = focused ? themeColour(2, 3) : themeColour(2, 0);
  const int32_t iconWidth = button->icon ? button->icon->width : kGlyphWidth;
  // The text area starts kInset in and stops before the icon. For example, a width of 200 with a
  // 24-pixel icon gives 200 - 16 - 24 = 160.
  const Rect text{r.x + kInset, r.y, r.width - 2 * kInset - iconWidth, r.height};
  const int32_t index = button->index;
  // An out-of-range index draws no text, but the frame and icon are still drawn.
  if (index >= 0 && index < int32_t(button->options.size())) {
    const char16_t* caption = button->options[size_t(index)].caption;
    Font* normal = themeFont(kFontNormal);
    {
      GcFontScope font(gc, normal);
      drawText(gc, caption, text, kAlignStart, kAlignCentre, ink);
    }
    if (!button->extra.empty()) {
      // The caption is measured in the normal font, the one it was drawn in, so the extra text
      // starts right where the caption ends.
      const int32_t used = textWidth(caption, normal);
      GcFontScope font(gc, themeFont(kFontSmall));
      drawText(gc, button->extra.c_str(), Rect{text.x + used, text.y, text.width - used, text.height}, kAlignStart,
               kAlignCentre, ink);
    }
  }
  // The icon cell covers the whole button minus kInset on the right, and the icon is aligned to
  // that end.
  const Rect icon{r.x, r.y, r.width - kInset, r.height};
  if (button->icon)
    drawImageAligned(gc, button->icon, icon, kAlignEnd, kAlignCentre);
  else
    drawKeyGlyph(gc, button->iconId, icon, kAlignEnd, kAlignCentre);
  return 1;
}

// The change is ignored; every update redraws the whole button.
int SwitchButtonLook::update(Widget* w, GraphicsContext* gc, const LookChange*) { return repaint(w, gc); }

// All switch buttons share a single look instance.
SwitchButtonLook* switchButtonLook() { return lookInstance<SwitchButtonLook>(); }
