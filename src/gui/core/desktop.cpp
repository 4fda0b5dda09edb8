#include "gui/core/desktop.h"

#include <atomic>
#include <mutex>

#include "graphics/draw/gc.h"
#include "graphics/screen/fb.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "store/containers/linked_list.h"

namespace {

std::atomic<Desktop*> g_desktop{nullptr};
std::mutex g_creation;

// The desktop's children, bottom to top, resolved now (composition calls no handler).
std::vector<Widget*> windows(Desktop* desktop) {
  std::vector<Widget*> list;
  if (!desktop || !desktop->children) return list;
  ListWalk walk(desktop->children);
  for (ListValue value; walk.next(&value);)
    if (Widget* w = containerChildOf(value)) list.push_back(w);
  return list;
}

void paintLayer(Widget* layer, const Rect& rect) {
  Rect part = rectIntersect(rect, widgetRect(layer));
  if (rectIsEmpty(part)) return;
  GraphicsContext* gc = gc_new(part.x, part.y, part.width, part.height);
  if (!gc) return;
  widgetPaintIn(layer, gc);
  gc_free(gc);
}

}  // namespace

int Desktop::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  widgetSetBounds(static_cast<Desktop*>(self), 0, 0, kDesktopWidth, kDesktopHeight);
  return 1;
}

int Desktop::paint(GraphicsContext* gc) {
  Rect r = widgetRect(this);
  gc_clearRect(gc, r.x, r.y, r.width, r.height);
  return 1;
}

Desktop* desktopGet() {
  if (Desktop* desktop = g_desktop.load(std::memory_order_acquire)) return desktop;
  std::lock_guard guard(g_creation);
  if (!g_desktop.load(std::memory_order_relaxed)) g_desktop.store(object_create<Desktop>(), std::memory_order_release);
  return g_desktop.load(std::memory_order_relaxed);
}

Desktop* desktopPeek() { return g_desktop.load(std::memory_order_acquire); }

void desktopShutdown() {
  // A key or an event still being delivered on another task holds the toolkit lock: the desktop goes
  // only after it has returned.
  GuiLockGuard gui;
  std::lock_guard guard(g_creation);
  Desktop* desktop = g_desktop.exchange(nullptr);
  if (!desktop) return;
  // Its windows stay alive: let them know they are detached before the list goes.
  for (Widget* w : windows(desktop)) containerRemoveChild(desktop, w);
  object_delete(desktop);
}

void desktopFlush(const Rect* rect) {
  Rect r = rect ? *rect : Rect{0, 0, kDesktopWidth, kDesktopHeight};
  r = rectIntersect(r, Rect{0, 0, kDesktopWidth, kDesktopHeight});
  if (rectIsEmpty(r)) return;
  fb_markDirty(fb_osdPlane(), r.x, r.y, r.width, r.height);
}

void desktopCompose(Desktop* desktop, Widget* w, const Rect* rect) {
  if (!desktop || !w) return;
  Rect r = rect ? *rect : widgetRect(w);
  if (r.width == 0 || r.height == 0) return;
  Widget* top = widgetTopLevel(w);
  if (top && !(widgetIsShown(w) && top == desktopTopWindow(desktop))) {
    std::vector<Widget*> stack = windows(desktop);
    // Layer -1 is the Desktop itself, below every window.
    for (int i = -1; i < int(stack.size()); ++i) {
      Widget* layer = i < 0 ? desktop : stack[size_t(i)];
      if (i >= 0 && !object_as<WidgetContainer>(layer)) continue;
      if (!widgetIsShown(layer)) continue;
      Rect inside = rectIntersect(r, widgetRect(layer));
      bool covered = false;
      for (size_t above = size_t(i + 1); above < stack.size() && !covered; ++above)
        covered = widgetIsShown(stack[above]) && rectContains(widgetRect(stack[above]), inside);
      if (!covered) paintLayer(layer, r);
    }
  }
  desktopFlush(&r);
}

Widget* desktopFocus(Desktop* desktop) { return desktop ? desktop->focus : nullptr; }

Widget* desktopTopWindow(Desktop* desktop) {
  std::vector<Widget*> stack = windows(desktop);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (widgetIsShown(*it)) return *it;
  return nullptr;
}

int focusSend(Widget* w, intptr_t detail) {
  EventPayload payload;
  payload.word[0] = detail;
  UiEvent event = uiEventMake(kEventFocus, &payload, kNoSerial, w ? w->serial : kNoSerial);
  return listenerHandle(w, &event);
}

Widget* desktopDropFocus(Desktop* desktop) {
  if (!desktop || !desktop->focus) return nullptr;
  Widget* had = desktop->focus;
  desktop->focus = nullptr;
  uint32_t serial = had->serial;
  // Bubbles up while unconsumed; a handler may destroy what lies on the way.
  for (Widget* w = had; w && live_find(serial) == w;) {
    if (focusSend(w, kFocusLost) || live_find(serial) != w) break;
    w = widgetParent(w);
    if (!w || !widgetIsShown(w)) break;
    serial = w->serial;
  }
  return had;
}

int desktopSetFocus(Desktop* desktop, Widget* w) {
  if (!desktop) return 0;
  if (!w || w == desktop) w = desktopTopWindow(desktop);
  if (w && w == desktop->focus) return 0;
  const uint32_t serial = w ? w->serial : kNoSerial;
  if (desktop->focus) desktopDropFocus(desktop);
  // The focus-lost handlers may have destroyed w.
  if (!w || live_find(serial) != w) return 0;
  desktop->focus = w;
  Widget* current = w;
  for (;;) {
    uint32_t currentSerial = current->serial;
    if (focusSend(current, kFocusGained) || live_find(currentSerial) != current) break;
    auto* c = object_as<WidgetContainer>(current);
    // A preset focus child need not be a child, and may be gone: it is found by address first.
    Widget* next = c && c->focusChild ? containerFindChild(c, live_serialOf(c->focusChild)) : nullptr;
    if (!next || !widgetIsShown(next)) break;
    desktop->focus = next;
    current = next;
  }
  if (live_find(serial) != w) return 1;
  // Remember the path from the desktop down to w.
  for (Widget* below = w; WidgetContainer* above = widgetParent(below); below = above) above->focusChild = below;
  return 1;
}

int desktopShowAndFocus(Desktop* desktop, Widget* w) {
  if (!desktop || !w) return 0;
  if (desktop->focus == w && widgetIsShown(w)) return 1;
  const uint32_t serial = w->serial;
  desktopDropFocus(desktop);
  // Each handler on the way may destroy w: it is looked up again after each.
  if (live_find(serial) != w) return 0;
  widgetShow(w);
  if (live_find(serial) != w) return 0;
  desktopSetFocus(desktop, w);
  return 1;
}

int hasFocusWithin(Widget* w) {
  Desktop* desktop = desktopPeek();
  if (!w || !desktop) return 0;
  for (Widget* f = desktop->focus; f; f = widgetParent(f))
    if (f == w) return 1;
  return 0;
}

int desktopIsChild(Desktop* desktop, Widget* w) {
  return desktop && w && containerFindChild(desktop, w->serial) ? 1 : 0;
}
