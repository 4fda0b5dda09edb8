// The menu look: each visible entry in its cell.
#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/theme.h"
#include "gui/windows/menu.h"

namespace {

// Used twice: as the width of the bevel edges and as the gap between the cell's left and right
// borders and its content.
constexpr int32_t kBevel = 4;
// The number column is reserved in every cell, even for entries that show no number, so captions
// stay in line.
constexpr int32_t kNumberWidth = 28;

// The cursor fill: the highlight while the menu holds the focus, a half highlight while another
// window holds it, else the entry's own fill.
uint32_t cursorFill(Menu* m, uint32_t fill) {
  // Colour slot 4 of group 6 is the highlight; the half highlight blends it with the entry's own
  // fill. With no focus at all, or the focus elsewhere in this menu's own window, the cursor entry
  // keeps its plain fill.
  if (hasFocusWithin(m)) return themeColour(6, 4);
  Widget* focus = desktopFocus(desktopPeek());
  if (focus && widgetTopLevel(focus) != widgetTopLevel(m)) return blend(themeColour(6, 4), fill);
  return fill;
}

// `position` counts only the visible entries before this one. A hidden entry has an empty cell and
// draws nothing.
void drawEntry(Menu* m, GraphicsContext* gc, int32_t index, int32_t position) {
  const Rect cell = menuEntryRect(m, index);
  if (rectIsEmpty(cell)) return;
  const bool atCursor = index == m->cursor;
  // Only the alternating layout varies the fill, by visible position: positions 0, 1, 2 take slots
  // 1, 2, 1.
  uint32_t fill = themeColour(6, m->layout == kMenuAlternating && position % 2 ? 2 : 1);
  if (atCursor) fill = cursorFill(m, fill);
  if (m->iconWidth > 0) {
    // Bevel: the dark shade covers the cell, the light shade covers it less kBevel at right and
    // bottom, and the fill covers it inset by kBevel on every side. The light edge shows at
    // top-left and the dark edge at bottom-right.
    gc_fillRect(gc, cell.x, cell.y, cell.width, cell.height, shadeDarker(fill));
    gc_fillRect(gc, cell.x, cell.y, cell.width - kBevel, cell.height - kBevel, shadeLighter(fill));
    gc_fillRect(gc, cell.x + kBevel, cell.y + kBevel, cell.width - 2 * kBevel, cell.height - 2 * kBevel, fill);
  } else {
    gc_fillRect(gc, cell.x, cell.y, cell.width, cell.height, fill);
  }
  uint32_t text = themeColour(6, atCursor ? 3 : 0);
  // A disabled entry's text is blended toward its fill, which dims it.
  if (!m->enabled[size_t(index)]) text = blend(text, fill);
  const MenuEntry& e = m->entries[size_t(index)];
  const int32_t number = menuNumberOf(m, index);
  int32_t x = cell.x + kBevel;
  // Number 10 is drawn as the digit 0 (10 % 10), matching the 0 key. Numbers outside 1..10 leave
  // the column empty.
  if (number >= 1 && number <= 10)
    drawNumber(gc, uint32_t(number % 10), Rect{x, cell.y, kNumberWidth, cell.height}, kAlignCentre, kAlignCentre, text);
  x += kNumberWidth;
  // A cursor icon replaces the normal icon only when it is positive, so 0 or -1 keeps the normal
  // icon.
  const int32_t iconId = atCursor && e.cursorIcon > 0 ? e.cursorIcon : e.icon;
  if (m->iconWidth > 0) {
    if (const Image* icon = iconId > 0 ? themeIcon(iconId) : nullptr)
      drawImageAligned(gc, icon, Rect{x, cell.y, m->iconWidth, cell.height}, kAlignCentre, kAlignCentre);
    x += m->iconWidth;
  }
  drawText(gc, menuEntryCaption(e), Rect{x, cell.y, cell.x + cell.width - kBevel - x, cell.height}, kAlignCentre,
           kAlignCentre, text);
}

// `only` below 0 draws every visible entry. Otherwise only that index is drawn, but `position`
// still advances over all visible entries, so the alternating fill matches a full draw.
void drawEntries(Menu* m, GraphicsContext* gc, int32_t only) {
  GcFontScope font(gc, themeFont(kFontNormal));
  int32_t position = 0;
  for (int32_t i = 0; i < menuCount(m); i++) {
    if (!m->visible[size_t(i)]) continue;
    if (only < 0 || only == i) drawEntry(m, gc, i, position);
    position++;
  }
}

// Narrows the clip to the cells of two entries and draws them.
int drawCells(Menu* m, GraphicsContext* gc, int32_t a, int32_t b) {
  // The clip is narrowed to the union of both cells. Nothing is drawn, and 0 returned, when that
  // union misses the current clip.
  const Rect both = rectUnion(menuEntryRect(m, a), menuEntryRect(m, b));
  if (rectIsEmpty(both) || rectIsEmpty(rectClipContext(gc, both))) return 0;
  drawEntries(m, gc, a);
  if (b != a) drawEntries(m, gc, b);
  return 1;
}

}  // namespace

int MenuLook::draw(Widget* w, GraphicsContext* gc) {
  auto* m = object_as<Menu>(w);
  if (!m) return 0;
  // Cells left over by hidden entries show the plain fill.
  const Rect r = widgetRect(m);
  // The whole widget is filled first, so area not covered by any cell shows slot 1.
  gc_fillRect(gc, r.x, r.y, r.width, r.height, themeColour(6, 1));
  drawEntries(m, gc, -1);
  return 1;
}

int MenuLook::update(Widget* w, GraphicsContext* gc, const LookChange* change) {
  auto* m = object_as<Menu>(w);
  if (!m || !change) return 0;
  switch (change->code) {
    case kChangeCursorBack:
    case kChangeCursorForward:
      // args[0] is the previous cursor index. Only the old and new cursor cells are redrawn.
      return drawCells(m, gc, int32_t(change->args[0]), m->cursor);
    case kChangeCurrentItem:
      return drawCells(m, gc, m->cursor, m->cursor);
    case kChangeEntry:
      // A visible entry (its number is at least 0) is redrawn alone. A hidden one changes the
      // positions of the others, so the whole menu is repainted.
      if (menuNumberOf(m, int32_t(change->args[0])) >= 0)
        return drawCells(m, gc, int32_t(change->args[0]), int32_t(change->args[0]));
      return repaint(m, gc);
    default:
      return repaint(m, gc);
  }
}

MenuLook* menuLook(int32_t layout) {
  MenuLook* look = nullptr;
  switch (layout) {
    case kMenuTwoColumns:
      look = lookInstance<MenuLook, kMenuTwoColumns>();
      break;
    case kMenuHorizontal:
      look = lookInstance<MenuLook, kMenuHorizontal>();
      break;
    case kMenuAlternating:
      look = lookInstance<MenuLook, kMenuAlternating>();
      break;
    default:
      look = lookInstance<MenuLook, kMenuVertical>();
      break;
  }
  if (look) look->layout = layout;
  return look;
}
