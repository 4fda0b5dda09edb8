/*
 * Builds two simple menu windows: the tools menu, whose items carry the class ids of the
 * calculator and calendar screens, and the conditional-access menu, which shows one no-module
 * line. Both close on the menu close key and pass every other event to the container.
 */
#include "app/menus/tools.h"

#include "app/osd/osd_screens.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/window_title.h"

namespace {

constexpr ClassId kCalculator = 166, kCalendar = 170;

int menuKeys(EventListener* self, const UiEvent* event) {
  if (menuWindowCloseKey(self, event)) return 1;
  return containerHandleEvent(self, event);
}

// Each tool item's value is a class id, so the cursor value is opened as a screen directly.
void openTool(Menu* menu, int32_t, void*) { osdOpenScreen(ClassId(menuCursor(menu))); }

}  // namespace

int Tools::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* w = static_cast<Tools*>(self);
  w->handleEvent = menuKeys;
  const std::vector<MenuItem> items = {{0, STR_TOOLS_CALCULATOR, kCalculator}, {0, STR_TOOLS_CALENDAR, kCalendar}};
  w->menu = menuWindowBuild(w, &w->title, STR_MENU_TOOLS, items, {}, openTool);
  return w->menu != nullptr;
}

void Tools::classDestroy(Object* self) {
  auto* w = static_cast<Tools*>(self);
  widgetDestroy(w->menu);
  widgetDestroy(w->title);
  w->menu = nullptr;
  w->title = nullptr;
}

std::string Tools::shownText() const { return menuWindowShownText(menu); }

int MainMenuCAS::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* w = static_cast<MainMenuCAS*>(self);
  w->handleEvent = menuKeys;
  // A single line with no activation callback, so the menu only informs; the empty hidden list
  // keeps that line shown.
  w->menu = menuWindowBuild(w, &w->title, STR_MENU_CAS, {{0, STR_CAS_NO_MODULE, 0}}, {}, nullptr);
  return w->menu != nullptr;
}

void MainMenuCAS::classDestroy(Object* self) {
  auto* w = static_cast<MainMenuCAS*>(self);
  widgetDestroy(w->menu);
  widgetDestroy(w->title);
  w->menu = nullptr;
  w->title = nullptr;
}

std::string MainMenuCAS::shownText() const { return menuWindowShownText(menu); }
