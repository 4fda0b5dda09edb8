// Showing, hiding, closing and destroying widgets.
#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/live_objects.h"

int widgetShow(Widget* w) {
  if (!w || widgetIsShown(w)) return 0;
  w->setVisible(1);
  // Painted on its own rectangle, not narrowed by its ancestors.
  Rect r = widgetRect(w);
  if (GraphicsContext* gc = gc_new(r.x, r.y, r.width, r.height)) {
    if (widgetPaintIn(w, gc)) desktopCompose(desktopGet(), w, nullptr);
    gc_free(gc);
  }
  return eventSend(w, kEventShown, nullptr);
}

int widgetHide(Widget* w) {
  if (!w) return 0;
  int hadFocus = hasFocusWithin(w);
  if (!widgetIsShown(w)) return 0;
  Desktop* desktop = desktopGet();
  uint32_t serial = w->serial;
  w->setVisible(0);
  if (hadFocus) desktopDropFocus(desktop);
  if (live_find(serial) != w) return 0;
  desktopCompose(desktop, w, nullptr);
  int result = eventSend(w, kEventHidden, nullptr);
  if (hadFocus) return desktopSetFocus(desktop, nullptr);
  return result;
}

void widgetClose(Widget* w) {
  if (!w) return;
  uint32_t serial = w->serial;
  widgetHide(w);
  if (live_find(serial) != w) return;
  if (WidgetContainer* parent = widgetParent(w)) containerRemoveChild(parent, w);
  // A spin group is a window of the desktop as well as a child of its dialog (the keys reach it so):
  // it leaves the desktop's list too, or the desktop would keep it after it is gone.
  if (Desktop* desktop = desktopPeek(); desktop && desktopIsChild(desktop, w)) containerRemoveChild(desktop, w);
}

void widgetDestroy(Widget* w) {
  if (!w) return;
  uint32_t serial = w->serial;
  w->close();
  if (live_find(serial) == w) object_delete(w);
}
