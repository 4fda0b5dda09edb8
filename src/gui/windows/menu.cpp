/*
 * A list of entries with a cursor, drawn vertically, horizontally, alternating or in two columns.
 * Every entry has visible and enabled flags; it is available only when both are set, and arrow
 * keys and digit keys move the cursor only onto available entries. Every change goes out through
 * partialUpdate with a change code and an argument, so the look can redraw just the entries
 * concerned. The moved and activated callbacks get the menu, the cursor index and the user data.
 * Digit numbers count visible entries only, starting at firstNumber + 1.
 */
#include "gui/windows/menu.h"

#include <algorithm>

#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "gui/windows/partial_update.h"
#include "gui/windows/window_help.h"
#include "gui/windows/windows_text.h"

namespace {

void update(Menu* m, int32_t code, intptr_t arg = 0) { partialUpdate(m, code, arg); }

void callBack(Menu* m, MenuCallback callback) {
  if (callback) callback(m, m->cursor, m->userData);
}

bool horizontal(const Menu* m) { return m->layout == kMenuHorizontal; }

// One step of the cursor: 1 moved (or nothing else available), 0 when a focus link at the end takes
// the key instead.
int step(Menu* m, int32_t direction) {
  const int32_t count = menuCount(m);
  const WidgetLink link =
      direction < 0 ? (horizontal(m) ? kLinkLeft : kLinkUp) : (horizontal(m) ? kLinkRight : kLinkDown);
  const bool linked = widgetNeighbour(m, link) != nullptr;
  int32_t i = m->cursor;
  for (int32_t n = 0; n < count; n++) {
    int32_t next = i + direction;
    if (next < 0 || next >= count) {
      if (linked) return 0;
      next = (next + count) % count;
    }
    i = next;
    if (i == m->cursor) break;
    if (menuAvailable(m, i)) {
      const int32_t old = m->cursor;
      m->cursor = i;
      // The old cursor goes with the change so both entries can be redrawn.
      update(m, direction < 0 ? kChangeCursorBack : kChangeCursorForward, old);
      callBack(m, m->moved);
      return 1;
    }
  }
  return 1;
}

// Keys '1' to '9' give 1 to 9 and '0' gives 10, the tenth numbered entry; any other key gives 0,
// no digit.
int digitOf(intptr_t key) { return key >= '0' && key <= '9' ? (key == '0' ? 10 : int(key - '0')) : 0; }

// After a flag change: the cursor leaves an entry that is no longer available.
void flagChanged(Menu* m, int32_t index, bool hidingChange) {
  if (hidingChange)
    update(m, kChangeEntryHidden, index);
  else
    update(m, kChangeEntry, index);
  if (index == m->cursor && !menuAvailable(m, index)) {
    const int32_t old = m->cursor;
    m->cursor = menuNextAvailable(m, old, 1);
    if (m->cursor != old) {
      update(m, kChangeEntry, old);
      update(m, kChangeEntry, m->cursor);
    }
  }
}

// A list of rows is as tall as its visible entries, so a hidden entry leaves no blank row; what the
// menu no longer covers is drawn again by its window.
void fitRowsToVisible(Menu* m) {
  if (m->layout != kMenuVertical && m->layout != kMenuAlternating) return;
  const int32_t shown = int32_t(std::count(m->visible.begin(), m->visible.end(), 1));
  // A menu with every entry hidden keeps one row of height; three shown rows of 24 give 72.
  m->Widget::resize(widgetRect(m).width, std::max(1, shown) * m->entryHeight);
  if (widgetTopLevel(m) && widgetParent(m)) widgetRedraw(widgetParent(m));
}

void setFlag(Menu* m, std::vector<uint8_t> Menu::*flags, int32_t index, uint8_t value) {
  // Null menus, out-of-range indexes and unchanged values do nothing, so a no-op sends no update.
  if (!m || index < 0 || index >= menuCount(m) || (m->*flags)[size_t(index)] == value) return;
  (m->*flags)[size_t(index)] = value;
  // The member pointer picks visible or enabled; only visibility changes resize the rows and count
  // as hiding changes.
  if (flags == &Menu::visible) fitRowsToVisible(m);
  flagChanged(m, index, flags == &Menu::visible);
}

}  // namespace

// A resource id wins over the caption text; a null caption gives an empty string.
const char16_t* menuEntryCaption(const MenuEntry& e) {
  if (e.captionId != 0) return resString(e.captionId);
  return e.caption ? e.caption : u"";
}

std::string menuEntryText(const std::vector<MenuEntry>& entries, int32_t index) {
  // For a non-empty list the index must be in range; it is not checked.
  return entries.empty() ? std::string() : windowsUtf8(menuEntryCaption(entries[size_t(index)]));
}

int Menu::classInit(Object* self, void* argument) {
  HandleEvent handler = menuHandleEvent;
  // The handler is passed to the parent's initialisation; a null record, a count of 0 or less or
  // null entries fail.
  if (!argument || !object_initAsParent(self, &handler, kClassId)) return 0;
  const auto& r = *static_cast<MenuRecord*>(argument);
  if (r.count <= 0 || !r.entries) return 0;
  auto* m = static_cast<Menu*>(self);
  m->entries.assign(r.entries, r.entries + r.count);
  m->secondCount = r.secondCount;
  // Every entry starts visible and enabled.
  m->visible.assign(size_t(r.count), 1);
  m->enabled.assign(size_t(r.count), 1);
  // Example: cursor 7 in five entries becomes 4, and -1 becomes 0.
  m->cursor = std::clamp(r.cursor, 0, r.count - 1);
  m->moved = r.moved;
  m->activated = r.activated;
  m->userData = r.userData;
  m->help = &kMenuHelp;
  m->entryWidth = m->entryHeight = themeFontSize(kFontNormal) + 8;
  // The icon size is the largest over every entry's icon and cursor icon; ids of 0 or less have
  // none.
  for (const MenuEntry& e : m->entries)
    for (int32_t id : {e.icon, e.cursorIcon})
      if (const Image* icon = id > 0 ? themeIcon(id) : nullptr) {
        m->iconWidth = std::max(m->iconWidth, icon->width);
        m->iconHeight = std::max(m->iconHeight, icon->height);
      }
  // Orientation 2 gives horizontal, 3 alternating, anything else vertical; two columns come only
  // through menuSetLayout.
  m->layout = r.orientation == 2 ? kMenuHorizontal : r.orientation == 3 ? kMenuAlternating : kMenuVertical;
  widgetSetLook(m, menuLook(m->layout));
  // The record's width is the menu's cross size: the height of a horizontal menu, the width of the
  // others.
  if (m->layout == kMenuHorizontal)
    m->Widget::resize(r.count * m->entryWidth, r.width);
  else
    m->Widget::resize(r.width, r.count * m->entryHeight);
  return 1;
}

std::string Menu::shownText() const { return menuEntryText(entries, cursor); }

Menu* menuNew(const MenuRecord* record) { return object_create<Menu>(const_cast<MenuRecord*>(record)); }

int menuHandleEvent(EventListener* self, const UiEvent* event) {
  auto* m = static_cast<Menu*>(self);
  // Focus events redraw the current item and are not consumed.
  if (event->kind == kEventFocus) {
    if (event->p[0] == kFocusGained) widgetSetHelp(m, m->help);
    update(m, kChangeCurrentItem);
    return 0;
  }
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return 0;
  const intptr_t key = event->p[0];
  const bool across = horizontal(m);
  if (across ? isLeftKey(key) : isUpKey(key)) return step(m, -1);
  if (across ? isRightKey(key) : isDownKey(key)) return step(m, 1);
  // The moved callback run by menuSelectNumber may destroy the menu, so activated runs only if the
  // saved serial still finds this menu. A digit is consumed even when no entry matches.
  if (int number = digitOf(key)) {
    const uint32_t serial = m->serial;
    if (menuSelectNumber(m, number) && live_find(serial) == m) callBack(m, m->activated);
    return 1;
  }
  if (key == kKeyOk) {
    callBack(m, m->activated);
    return 1;
  }
  return 0;
}

int32_t menuCount(const Menu* m) { return m ? int32_t(m->entries.size()) : 0; }
int32_t menuCursorIndex(const Menu* m) { return m ? m->cursor : 0; }
// The cursor entry's value, not its index; 0 for a null or empty menu.
int32_t menuCursor(const Menu* m) { return menuCount(m) ? m->entries[size_t(m->cursor)].value : 0; }

void menuSetHelp(Menu* m, const HelpDescription* help) {
  // A null help brings back the default menu help.
  if (m) m->help = help ? help : &kMenuHelp;
}

void menuSetFirstNumber(Menu* m, int32_t n) {
  if (m) m->firstNumber = n;
}

// Returns -1 for an out-of-range or hidden entry. With firstNumber 0 and flags visible, hidden,
// visible, index 2 gets 0 + 1 + 1 = 2.
int32_t menuNumberOf(const Menu* m, int32_t index) {
  if (index < 0 || index >= menuCount(m) || !m->visible[size_t(index)]) return -1;
  return m->firstNumber + 1 + int32_t(std::count(m->visible.begin(), m->visible.begin() + index, 1));
}

// A number whose entry is disabled returns 0 without moving the cursor. A match redraws both
// entries and calls moved even when it is already the cursor.
int menuSelectNumber(Menu* m, int32_t number) {
  for (int32_t i = 0; i < menuCount(m); i++) {
    if (menuNumberOf(m, i) != number) continue;
    if (!menuAvailable(m, i)) return 0;
    const int32_t old = m->cursor;
    m->cursor = i;
    update(m, kChangeEntry, old);
    update(m, kChangeEntry, i);
    callBack(m, m->moved);
    return 1;
  }
  return 0;
}

void menuSetVisible(Menu* m, int32_t index) { setFlag(m, &Menu::visible, index, 1); }
void menuSetHidden(Menu* m, int32_t index) { setFlag(m, &Menu::visible, index, 0); }
void menuEnable(Menu* m, int32_t index) { setFlag(m, &Menu::enabled, index, 1); }
void menuDisable(Menu* m, int32_t index) { setFlag(m, &Menu::enabled, index, 0); }

// Only the look changes; the menu keeps its size.
void menuSetLayout(Menu* m, int32_t layout) {
  if (!m) return;
  m->layout = layout;
  widgetSetLook(m, menuLook(layout));
}

bool menuAvailable(const Menu* m, int32_t index) {
  return index >= 0 && index < menuCount(m) && m->visible[size_t(index)] && m->enabled[size_t(index)];
}

// Checks the other count - 1 entries, wrapping both ways: five entries from 4 forward try 0, 1, 2,
// 3. When none is available it returns from.
int32_t menuNextAvailable(const Menu* m, int32_t from, int32_t direction) {
  const int32_t count = menuCount(m);
  for (int32_t n = 1; n < count; n++) {
    const int32_t i = ((from + n * direction) % count + count) % count;
    if (menuAvailable(m, i)) return i;
  }
  return from;
}

// Hidden entries get an empty rectangle; position k counts visible entries only. In two columns k
// = 3 lands in the right column of the second row.
Rect menuEntryRect(const Menu* m, int32_t index) {
  const int32_t number = menuNumberOf(m, index);
  if (number < 0) return {};
  const int32_t k = number - m->firstNumber - 1;
  const Rect r = widgetRect(m);
  switch (m->layout) {
    case kMenuHorizontal:
      return {r.x + k * m->entryWidth, r.y, m->entryWidth, r.height};
    case kMenuTwoColumns:
      return {r.x + (k % 2) * (r.width / 2), r.y + (k / 2) * m->entryHeight, r.width / 2, m->entryHeight};
    default:
      return {r.x, r.y + k * m->entryHeight, r.width, m->entryHeight};
  }
}
