#pragma once
// The zoom window: the picture in a half-size window that the cursor keys move between the four
// quarters of the screen; ZOOM or EXIT puts it back to full screen and leaves to viewing. Made when
// the zoom starts and destroyed when it ends. Event task, under the toolkit lock.
#include <cstdint>

#include "gui/windows/app_window.h"

class OSDManager;

class Zoom : public ApplicationWindow {
 public:
  ORB_CLASS(Zoom, 206, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // "zoom <quarter>"
  int32_t quarter = 0;                     // 0 top left, 1 top right, 2 bottom left, 3 bottom right
};

// Opens the window with the picture in it; false when it cannot be made.
bool zoomOpen(OSDManager* m);
// Full screen again, the picture running, the window gone; back to viewing.
void zoomEnd(OSDManager* m);
