/*
 * Paints a title widget: optional icons in 32-pixel cells at the left and right ends, and the text
 * between them in the title's font. The text is titleText when set, otherwise the resource string
 * for titleId. titleHeight derives the height from the font size. Only the id and text setters
 * redraw; icons, font and focus colour take effect at the next paint.
 */
#include "gui/windows/window_title.h"

#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "gui/windows/windows_text.h"

namespace {
constexpr int32_t kIconCell = 32, kTextInset = 4;

// A negative id means no icon. A theme image is preferred; otherwise the id goes to drawKeyGlyph.
void drawIcon(GraphicsContext* gc, int32_t id, Rect cell, int32_t halign) {
  if (id < 0) return;
  if (const Image* image = themeIcon(id))
    drawImageAligned(gc, image, cell, halign, kAlignCentre);
  else
    drawKeyGlyph(gc, id, cell, halign, kAlignCentre);
}
}  // namespace

int WindowTitle::classInit(Object* self, void* argument) {
  // The parent part is set up first; on failure this returns 0 and leaves the fields untouched.
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* t = static_cast<WindowTitle*>(self);
  // Without an argument, titleId stays 0.
  if (argument) t->titleId = *static_cast<int32_t*>(argument);
  // This default focus colour lasts until titleSetFocusColour replaces it.
  t->focusColour = themeColour(2, 3);
  return 1;
}

void WindowTitle::resize(int32_t width, int32_t height) {
  // A height of -1 becomes titleHeight, which is 0 when band is false.
  Widget::resize(width, height == -1 ? titleHeight(this) : height);
}

// titleSetId clears titleText so that the id's string shows again.
const char16_t* WindowTitle::text() const { return titleText.empty() ? resString(titleId) : titleText.c_str(); }

std::string WindowTitle::shownText() const { return windowsUtf8(text()); }

int WindowTitle::paint(GraphicsContext* gc) {
  const Rect r = widgetRect(this);
  drawIcon(gc, leftIcon, Rect{r.x, r.y, kIconCell, r.height}, kAlignStart);
  drawIcon(gc, rightIcon, Rect{r.x + r.width - kIconCell, r.y, kIconCell, r.height}, kAlignEnd);
  GcFontScope scope(gc, themeFont(font));
  const uint32_t colour = hasFocusWithin(this) ? focusColour : themeColour(3, 0);
  // A centred text keeps clear of both icon cells; an aligned one only of the icons there are.
  const bool centred = halign == kAlignCentre;
  // Example: halign start, leftIcon 5, rightIcon -1, width 200 gives left 32 and right 4, so the
  // text gets 164 pixels. A centred title without icons gets 200 - 64 = 136.
  const int32_t left = centred || leftIcon >= 0 ? kIconCell : kTextInset;
  const int32_t right = centred || rightIcon >= 0 ? kIconCell : kTextInset;
  drawText(gc, text(), Rect{r.x + left, r.y, r.width - left - right, r.height}, halign, kAlignCentre, colour);
  return 1;
}

// classInit reads titleId through this pointer only while the object is being created.
WindowTitle* titleNew(int32_t titleId) { return object_create<WindowTitle>(&titleId); }

int32_t titleHeight(const WindowTitle* title) {
  // A null title still gets a height: that of the normal font.
  if (title && !title->band) return 0;
  return themeFontSize(title ? title->font : kFontNormal) + 16;
}

void titleSetId(WindowTitle* title, int32_t id) {
  if (!title) return;
  title->titleText.clear();
  title->titleId = id;
  if (widgetTopLevel(title)) widgetRedraw(title);
}

void titleSetText(WindowTitle* title, const char16_t* text) {
  if (!title) return;
  // A null text is stored as empty, so text() falls back to the id.
  title->titleText = text ? text : u"";
  if (widgetTopLevel(title)) widgetRedraw(title);
}

// No redraw here; the new icons show at the next paint.
void titleSetIcons(WindowTitle* title, int32_t left, int32_t right) {
  if (!title) return;
  title->leftIcon = left;
  title->rightIcon = right;
}
void titleSetFont(WindowTitle* title, int32_t font) {
  if (title) title->font = font;
}
void titleSetFocusColour(WindowTitle* title, uint32_t colour) {
  if (title) title->focusColour = colour;
}
