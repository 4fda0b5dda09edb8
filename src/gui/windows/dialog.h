#pragma once
// The framed pop-up with a title bar and a help bar. OK and EXIT close it (each when allowed): it is
// hidden, its close callback gets the answer (1 OK, 0 EXIT) and it destroys itself.
#include <cstdint>

#include "gui/core/widget_container.h"

class HelpBar;
class WindowTitle;
class Dialog;

using DialogCallback = void (*)(Dialog* dialog, int32_t answer, void* userData);

struct DialogRecord {
  int32_t titleId = 0;  // 0: the title text
  int32_t width = 0;
  int32_t height = 0;
  int32_t helpHeight = 0;
  int32_t okCloses = 1;
  int32_t exitCloses = 1;
  DialogCallback callback = nullptr;
  void* userData = nullptr;
  const char16_t* titleText = nullptr;
};

class Dialog : public WidgetContainer {
 public:
  ORB_CLASS(Dialog, 35, WidgetContainer)
  // The argument must point to a DialogRecord (none: the construction fails). The argument's handler
  // is dialogHandleEvent.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // destroys the title and help bars
  void resize(int32_t width, int32_t height) override;

  WindowTitle* title = nullptr;
  HelpBar* helpBar = nullptr;
  int32_t helpHeight = 0;
  int32_t okCloses = 1;
  int32_t exitCloses = 1;
  DialogCallback callback = nullptr;
  void* userData = nullptr;
};

Dialog* dialogNew(const DialogRecord* record);
// The default handling of every dialog: OK / EXIT close it when allowed, consumed; else the
// container's handling (not consumed).
int dialogHandleEvent(EventListener* self, const UiEvent* event);
// Absolute: (x + 8, y + title height + 16, width - 16, height - help height - title height - 32).
Rect dialogContentRect(const Dialog* dialog);
// The same relative to the dialog.
Rect dialogInnerRect(const Dialog* dialog);
void dialogFitContent(Dialog* dialog, int32_t width, int32_t height);
// Hides the dialog, calls back with the answer and destroys it.
void dialogClose(Dialog* dialog, int32_t answer);
