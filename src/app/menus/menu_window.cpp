/*
 * Shared pieces of the menu screens. menuWindowBuild puts a title across the top of an already
 * initialised window and a fixed-width menu below it. It hides the chosen items and centres the
 * visible ones in the room left under the title. menuWindowCloseKey turns a pressed back or exit
 * key into menuWindowClose, which posts a destroy event for the window rather than destroying it
 * during the call.
 */
#include "app/menus/menu_window.h"

#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/windows/app_window.h"
#include "gui/windows/window_title.h"

Menu* menuWindowBuild(ApplicationWindow* w, WindowTitle** title, int32_t titleId, const std::vector<MenuItem>& items,
                      const std::vector<bool>& hidden, MenuCallback activated) {
  if (!w || !title || items.empty()) return nullptr;
  if (!(*title = titleNew(titleId))) return nullptr;
  const Rect content = appContentRect(w);
  widgetResize(*title, content.width, -1);
  containerAddChild(w, *title, content.x, content.y);
  std::vector<MenuEntry> entries;
  for (const MenuItem& item : items) entries.push_back({item.action, item.icon, item.textId, nullptr, item.icon});
  MenuRecord r;
  r.count = int32_t(entries.size());
  r.width = kMenuWindowWidth;
  r.entries = entries.data();
  r.activated = activated;
  r.userData = w;
  Menu* menu = menuNew(&r);
  if (!menu) return nullptr;
  int32_t shown = 0;
  // Only visible items are counted, because the height set below covers just those. When `hidden`
  // is shorter than `items`, the remaining items stay visible.
  for (size_t i = 0; i < items.size(); i++)
    if (i < hidden.size() && hidden[i])
      menuSetHidden(menu, int32_t(i));
    else
      shown++;
  // When the starting cursor lands on a hidden item, it moves forward to the next available one.
  if (!menuAvailable(menu, menu->cursor)) menu->cursor = menuNextAvailable(menu, menu->cursor, 1);
  const int32_t top = content.y + titleHeight(*title);
  const int32_t room = content.height - titleHeight(*title);
  // Example: 5 visible items of height 40 in 400 pixels of room give a height of 200, so the menu
  // starts 100 below the title.
  const int32_t height = shown * menu->entryHeight;
  widgetResize(menu, kMenuWindowWidth, height);
  containerAddChild(w, menu, (widgetRect(w).width - kMenuWindowWidth) / 2, top + (room - height) / 2);
  containerSetFocusChild(w, menu);
  return menu;
}

void menuWindowClose(Widget* w) {
  EventPayload payload;
  payload.word[0] = reinterpret_cast<intptr_t>(w);
  eventPost(nullptr, kEventDestroyWindow, &payload);
}

bool menuWindowCloseKey(EventListener* self, const UiEvent* event) {
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return false;
  if (event->p[0] != kKeyBack && !isExitKey(event->p[0])) return false;
  menuWindowClose(static_cast<Widget*>(self));
  return true;
}

std::string menuWindowShownText(const Menu* menu) {
  std::string text;
  if (!menu) return text;
  for (int32_t i = 0; i < int32_t(menu->entries.size()); i++)
    if (menuNumberOf(menu, i) >= 0) text += (text.empty() ? "" : " | ") + menuEntryText(menu->entries, i);
  return text;
}
