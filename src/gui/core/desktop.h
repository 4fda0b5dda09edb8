#pragma once
// The Desktop: the one full-screen container whose children are the top-level windows, and the
// holder of the focus. Composition repaints the window stack inside a rectangle and flushes it.
#include "gui/core/widget_container.h"

class Desktop : public WidgetContainer {
 public:
  ORB_CLASS(Desktop, 34, WidgetContainer)
  static int classInit(Object* self, void* argument);
  int paint(GraphicsContext* gc) override;  // clears its area to the colour key

  Widget* focus = nullptr;
};

// The singleton, created on first call.
Desktop* desktopGet();
// The singleton if it exists (never creates it).
Desktop* desktopPeek();
// Destroys the singleton (shutdown, tests); the windows it still holds are let go, not destroyed.
void desktopShutdown();

void desktopCompose(Desktop* desktop, Widget* w, const Rect* rect);
void desktopFlush(const Rect* rect);

Widget* desktopFocus(Desktop* desktop);
Widget* desktopTopWindow(Desktop* desktop);
int desktopSetFocus(Desktop* desktop, Widget* w);
Widget* desktopDropFocus(Desktop* desktop);
int desktopShowAndFocus(Desktop* desktop, Widget* w);
int hasFocusWithin(Widget* w);
int desktopIsChild(Desktop* desktop, Widget* w);

// Sends a focus event (101 gained, 102 lost) to the widget's handler.
int focusSend(Widget* w, intptr_t detail);
