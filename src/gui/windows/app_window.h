#pragma once
// The full-size screen window with a help bar along its bottom. Screens derive from it.
#include <cstdint>

#include "gui/core/widget_container.h"

class HelpBar;

struct AppWindowRecord {
  int32_t width = 592;
  int32_t height = 480;
  int32_t helpHeight = 54;
};

class ApplicationWindow : public WidgetContainer {
 public:
  ORB_CLASS(ApplicationWindow, 31, WidgetContainer)
  // The argument, when given, points to an AppWindowRecord. Attaches the window hidden to the Desktop
  // and asks for the PIN again from now on.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // destroys the help bar
  void resize(int32_t width, int32_t height) override;

  HelpBar* helpBar = nullptr;
  int32_t helpHeight = 54;
};

ApplicationWindow* appWindowNew(const AppWindowRecord* record = nullptr);
// Relative to the window: (4, 4, width - 8, help bar y - window y - 12).
Rect appContentRect(const ApplicationWindow* window);
