/*
 * Shows visibleRows of a list of entries starting at firstShown. Up and down keys move the cursor
 * cyclically, unless a focus link at the end takes the key. A move either scrolls (firstShown
 * changes and the whole list is repainted) or redraws only the old and new cursor rows through
 * partialUpdate and the look's update. Moves call `moved`, OK calls `activated`, and focus changes
 * set the help and redraw the cursor row. smenuSetEntries replaces the list and resets the cursor
 * and scroll.
 */
#include "gui/windows/scrollable_menu.h"

#include <algorithm>

#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/keys.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/theme.h"
#include "gui/windows/partial_update.h"
#include "gui/windows/window_help.h"
#include "gui/windows/windows_text.h"

namespace {

void update(ScrollableMenu* m, int32_t code, intptr_t arg = 0) { partialUpdate(m, code, arg); }

int32_t count(const ScrollableMenu* m) { return int32_t(m->entries.size()); }

// 1 moved, 0 when a link at the end takes the key.
int moveUp(ScrollableMenu* m) {
  const int32_t old = m->cursor;
  // At the top, a link up returns 0 so the key goes on to the neighbour. Otherwise the cursor
  // wraps to the last entry, scrolled to the bottom: 10 entries with 4 rows give firstShown 6.
  if (old == 0) {
    if (widgetNeighbour(m, kLinkUp)) return 0;
    m->cursor = count(m) - 1;
    if (count(m) > m->visibleRows) m->firstShown = count(m) - m->visibleRows;
    update(m, kChangeScrolled);
    return 1;
  }
  m->cursor--;
  // Scrolls back once the cursor reaches the top shown row while rows lie above it, so the row
  // above the cursor stays in view. With firstShown 3 and the cursor moving from 4 to 3,
  // firstShown becomes 2.
  if (m->cursor == m->firstShown && m->firstShown > 0) {
    m->firstShown--;
    update(m, kChangeScrolled);
  } else {
    update(m, kChangeCursorBack, old);
  }
  return 1;
}

int moveDown(ScrollableMenu* m) {
  const int32_t old = m->cursor;
  if (old == count(m) - 1) {
    if (widgetNeighbour(m, kLinkDown)) return 0;
    // Wrapping to the first entry also scrolls back to the start.
    m->cursor = 0;
    m->firstShown = 0;
    update(m, kChangeScrolled);
    return 1;
  }
  m->cursor++;
  // Scrolls when the cursor reaches the last shown row, unless it is the last entry. With 4 rows,
  // firstShown 0 and 10 entries, a move from 2 to 3 makes firstShown 1.
  if (m->cursor == m->firstShown + m->visibleRows - 1 && m->cursor < count(m) - 1) {
    m->firstShown++;
    update(m, kChangeScrolled);
  } else {
    update(m, kChangeCursorForward, old);
  }
  return 1;
}

void callBack(ScrollableMenu* m, ScrollableMenuCallback callback) {
  if (callback) callback(m, m->cursor, m->userData);
}

}  // namespace

// Places the cursor on the next-to-last shown row, or the last entry on the last row. With 10
// entries and 4 rows: cursor 2 gives 0, cursor 5 gives 3, and cursor 9 gives 6.
int32_t smenuInitialFirst(int32_t n, int32_t rows, int32_t cursor) {
  if (n <= rows || cursor < rows - 1) return 0;
  return cursor == n - 1 ? cursor - rows + 1 : cursor - rows + 2;
}

int ScrollableMenu::classInit(Object* self, void* argument) {
  HandleEvent handler = smenuHandleEvent;
  if (!argument || !object_initAsParent(self, &handler, kClassId)) return 0;
  const auto& r = *static_cast<ScrollableMenuRecord*>(argument);
  auto* m = static_cast<ScrollableMenu*>(self);
  if (!smenuSetEntries(m, r.entries, r.count)) return 0;
  // Without a given height, each row is the normal font size plus 8.
  m->entryHeight = r.entryHeight > 0 ? r.entryHeight : themeFontSize(kFontNormal) + 8;
  m->visibleRows = std::max(1, r.visibleRows);
  // A successful smenuSetEntries guarantees a count of at least 1, so the clamp range is valid.
  m->cursor = std::clamp(r.cursor, 0, r.count - 1);
  m->firstShown = smenuInitialFirst(r.count, m->visibleRows, m->cursor);
  m->moved = r.moved;
  m->activated = r.activated;
  m->userData = r.userData;
  m->help = &kMenuHelp;
  widgetSetLook(m, lookInstance<ScrollableMenuLook>());
  // The height covers at most the entries present: 3 entries, 5 rows and a row height of 28 give
  // 84.
  m->Widget::resize(r.width, std::min(m->visibleRows, r.count) * m->entryHeight);
  return 1;
}

std::string ScrollableMenu::shownText() const { return menuEntryText(entries, cursor); }

ScrollableMenu* smenuNew(const ScrollableMenuRecord* r) {
  return object_create<ScrollableMenu>(const_cast<ScrollableMenuRecord*>(r));
}

int smenuHandleEvent(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<ScrollableMenu*>(self);
  // The cursor row's fill depends on the focus, so it is redrawn on both gain and loss. Returning
  // 0 lets the event go on.
  if (event->kind == kEventFocus) {
    if (event->p[0] == kFocusGained) widgetSetHelp(m, m->help);
    update(m, kChangeCurrentItem);
    return 0;
  }
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return 0;
  const intptr_t key = event->p[0];
  // -1 means no move key was pressed. 0 means a link took the key: it is returned without a
  // callback. 1 runs `moved`.
  int result = -1;
  if (isUpKey(key)) result = moveUp(m);
  if (isDownKey(key)) result = moveDown(m);
  if (result == 1) callBack(m, m->moved);
  if (result >= 0) return result;
  if (key == kKeyOk) {
    callBack(m, m->activated);
    return 1;
  }
  return 0;
}

int32_t smenuCursor(const ScrollableMenu* m) {
  return m && !m->entries.empty() ? m->entries[size_t(m->cursor)].value : 0;
}

void smenuSetHelp(ScrollableMenu* m, const HelpDescription* help) {
  // Null restores the default menu help.
  if (m) m->help = help ? help : &kMenuHelp;
}

int smenuSetEntries(ScrollableMenu* m, const MenuEntry* entries, int32_t n) {
  if (!m || !entries || n <= 0) return 0;
  m->entries.assign(entries, entries + n);
  m->cursor = 0;
  m->firstShown = 0;
  // Built already: the list takes the height of its rows, and what it no longer covers is drawn
  // again by its window, so no row of the old entries stays on screen.
  if (m->entryHeight > 0) {
    m->Widget::resize(widgetRect(m).width, std::min(m->visibleRows, n) * m->entryHeight);
    if (widgetTopLevel(m)) {
      WidgetContainer* parent = widgetParent(m);
      // The parent is redrawn so area the list no longer covers is repainted.
      widgetRedraw(parent ? static_cast<Widget*>(parent) : m);
    }
  }
  return 1;
}

namespace {

void drawRow(ScrollableMenu* m, GraphicsContext* gc, int32_t index) {
  const int32_t row = index - m->firstShown;
  // Rows scrolled out of view and indices past the end are ignored.
  if (row < 0 || row >= m->visibleRows || index >= count(m)) return;
  const Rect r = widgetRect(m);
  const Rect cell{r.x, r.y + row * m->entryHeight, r.width, m->entryHeight};
  // The alternation follows the entry index, not the shown row, so colours stay with their entries
  // while scrolling.
  uint32_t fill = themeColour(6, index % 2 ? 2 : 1);
  if (index == m->cursor) {
    // The cursor row gets the full highlight when the focus is within the list. It gets the half
    // highlight when there is no focus or the focus is in another top-level window. It keeps its
    // own fill when the focus is elsewhere in the same window.
    Widget* focus = desktopFocus(desktopPeek());
    if (hasFocusWithin(m))
      fill = themeColour(6, 4);
    else if (!focus || widgetTopLevel(focus) != widgetTopLevel(m))
      fill = blend(themeColour(6, 4), fill);
  }
  gc_fillRect(gc, cell.x, cell.y, cell.width, cell.height, fill);
  GcFontScope font(gc, themeFont(kFontNormal));
  drawText(gc, menuEntryCaption(m->entries[size_t(index)]),
           Rect{cell.x + 2, cell.y + 2, cell.width - 4, cell.height - 4}, kAlignCentre, kAlignCentre,
           themeColour(6, index == m->cursor ? 3 : 0));
}

int drawRows(ScrollableMenu* m, GraphicsContext* gc, int32_t a, int32_t b) {
  const Rect r = widgetRect(m);
  // The clip spans from the higher row to the lower one, including the rows between; drawRow skips
  // any of them that are out of view.
  const int32_t top = std::min(a, b) - m->firstShown, bottom = std::max(a, b) - m->firstShown;
  const Rect rows{r.x, r.y + top * m->entryHeight, r.width, (bottom - top + 1) * m->entryHeight};
  if (rectIsEmpty(rectClipContext(gc, rows))) return 0;
  drawRow(m, gc, a);
  if (b != a) drawRow(m, gc, b);
  return 1;
}

}  // namespace

int ScrollableMenuLook::draw(Widget* w, GraphicsContext* gc) {
  auto* m = object_as<ScrollableMenu>(w);
  if (!m) return 0;
  // Rows past the last entry are skipped and get no fill.
  for (int32_t i = m->firstShown; i < m->firstShown + m->visibleRows; i++) drawRow(m, gc, i);
  return 1;
}

int ScrollableMenuLook::update(Widget* w, GraphicsContext* gc, const LookChange* change) {
  auto* m = object_as<ScrollableMenu>(w);
  if (!m || !change) return 0;
  switch (change->code) {
    case kChangeCursorBack:
    case kChangeCursorForward:
      // args[0] is the previous cursor index.
      return drawRows(m, gc, int32_t(change->args[0]), m->cursor);
    case kChangeCurrentItem:
      return drawRows(m, gc, m->cursor, m->cursor);
    default:
      // Scrolling and every other change repaint the whole list.
      return repaint(m, gc);
  }
}
