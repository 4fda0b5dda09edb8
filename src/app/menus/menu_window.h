#pragma once
// What the menu screens share (main menu, system settings, tools, conditional access): a title over
// a menu of icon items, centred in the room under the title, and the keys that close the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/windows/menu.h"

class ApplicationWindow;
class WindowTitle;
struct UiEvent;

constexpr int32_t kMenuWindowWidth = 480;

// One item: its icon, its text and what it does (the window's own action number).
struct MenuItem {
  int32_t icon = 0;
  int32_t textId = 0;
  int32_t action = 0;
};

// Builds the title and the menu in the window (already initialised). Items whose `hidden` entry is
// true are not shown; each of them moves the menu down by half an item, as the menu stays centred.
// `activated` gets the window as its user data. Null when the menu cannot be built.
Menu* menuWindowBuild(ApplicationWindow* window, WindowTitle** title, int32_t titleId,
                      const std::vector<MenuItem>& items, const std::vector<bool>& hidden, MenuCallback activated);
// BACK, EXIT and MENU pressed: the window is closed (destroyed by the event manager). True when taken.
bool menuWindowCloseKey(EventListener* self, const UiEvent* event);
void menuWindowClose(Widget* window);
// The captions of the items shown, " | " between.
std::string menuWindowShownText(const Menu* menu);
