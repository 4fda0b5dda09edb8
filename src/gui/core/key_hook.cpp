/*
 * Turns key events from the input listener chain into toolkit key events for the focused widget.
 * The power key instead toggles power, records a standby request and posts the matching standby
 * event. keyDispatch recurses up the parent chain so that the top-level window sees a key before
 * its widget. Serials are checked again after each handler, since handlers may close windows. A
 * pressed arrow that nobody consumed moves the focus along the widget's link in that direction.
 */
#include "gui/core/key_hook.h"

#include <atomic>
#include <vector>

#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "runtime/input/input.h"

namespace {

std::atomic<bool> g_standbyRequested{false};

// The widgets whose dispatch is in progress on this thread: a detached widget hands the key to the
// focus widget only when that one is not already on the way (it would go round for ever).
thread_local std::vector<Widget*> t_dispatching;

// Marks w as on this thread's dispatch path for the length of one keyDispatch call.
class OnPath {
 public:
  explicit OnPath(Widget* w) { t_dispatching.push_back(w); }
  ~OnPath() { t_dispatching.pop_back(); }
};

bool onPath(Widget* w) {
  for (Widget* d : t_dispatching)
    if (d == w) return true;
  return false;
}

bool isLetterOrSpace(uint16_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == ' ';
}

int powerKey(const KeyEvent* event) {
  // Only the release toggles power; the press is consumed as well.
  if (event->kind != KEY_RELEASED) return 1;
  if (power_isOn()) {
    power_setOn(0);
    g_standbyRequested = true;
    eventPost(nullptr, kEventStandbyEntered, nullptr);
  } else {
    power_setOn(1);
    eventPost(nullptr, kEventStandbyLeft, nullptr);
  }
  return 1;
}

}  // namespace

bool keyStandbyRequested() { return g_standbyRequested.load(); }
void keyClearStandbyRequest() { g_standbyRequested = false; }

int keyHook(KeyEvent* event) {
  if (!event || event->code == 0) return 0;
  if (event->code == kKeyPower) return powerKey(event);
  intptr_t state;
  // Letters and space go through only from typed events, delivered as pressed; their other events
  // return 0.
  if (isLetterOrSpace(event->code)) {
    if (event->kind != KEY_TYPED) return 0;
    state = kKeyPressed;
  } else if (event->kind == KEY_PRESSED || event->kind == 2) {
    state = kKeyPressed;
  } else if (event->kind == KEY_RELEASED) {
    state = kKeyReleased;
  } else {
    return 0;
  }
  GuiLockGuard lock;
  // desktopFocus may give null, and keyInject then returns 0.
  return keyInject(desktopFocus(desktopPeek()), event->code, state) ? 1 : 0;
}

int keyInject(Widget* w, intptr_t code, intptr_t pressedOrReleased) {
  if (!w) return 0;
  EventPayload payload;
  payload.word[0] = code;
  payload.word[1] = pressedOrReleased;
  UiEvent event = uiEventMake(kEventKey, &payload, kNoSerial, w->serial);
  return keyDispatch(w, &event);
}

int keyDispatch(Widget* w, const UiEvent* event) {
  Desktop* desktop = desktopPeek();
  // The desktop and null end the upward recursion with 0, so the caller goes on to its own widget.
  if (!w || !event || w == desktop) return 0;
  GuiLockGuard lock;
  OnPath path(w);
  uint32_t serial = w->serial;
  WidgetContainer* parent = widgetParent(w);
  bool parentIsTop = parent && desktopIsChild(desktop, parent);
  // Keys reach only the top-level windows and their direct children.
  if (parent && parent != desktop && !parentIsTop) return 0;
  // The parent sees the key first; for a top-level window that call reaches the desktop and
  // returns 0.
  if (keyDispatch(parent, event)) return 1;
  // The window's handler may have closed or destroyed what the key was going to.
  if (live_find(serial) != w || widgetParent(w) != parent) return 0;
  // A widget outside the tree offers the key to the focus widget first, unless that widget is
  // already on this thread's path.
  if (!parentIsTop && !desktopIsChild(desktop, w)) {
    Widget* focus = desktopFocus(desktop);
    if (!focus) return 0;
    if (!onPath(focus))
      if (int result = keyDispatch(focus, event)) return result;
    if (live_find(serial) != w) return 0;
  }
  if (int result = listenerHandle(w, event)) return result;
  // Only presses move the focus.
  if (live_find(serial) != w || event->p[1] != kKeyPressed) return 0;
  static constexpr struct {
    intptr_t code;
    WidgetLink link;
  } kArrows[] = {{kKeyLeft, kLinkLeft}, {kKeyRight, kLinkRight}, {kKeyUp, kLinkUp}, {kKeyDown, kLinkDown}};
  // When no neighbour exists in the arrow's direction, the key stays unconsumed.
  for (const auto& arrow : kArrows)
    if (event->p[0] == arrow.code)
      if (Widget* next = widgetNeighbour(w, arrow.link)) {
        desktopSetFocus(desktop, next);
        return 1;
      }
  return 0;
}
