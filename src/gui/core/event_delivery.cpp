/*
 * Delivers events into the widget tree under the toolkit lock. eventSend builds an event for one
 * widget, and eventDeliver walks that widget's subtree depth first. eventOfferWindow offers an
 * event to a container's direct children, top first, and handles the open-CI-page and
 * destroy-window kinds itself. Between handler calls, widgets are looked up again by serial in the
 * live-object registry, because any handler may destroy what comes next. widgetSetHelp climbs to
 * the top-level window and sends it the help request.
 */
#include "gui/core/event_delivery.h"

#include <atomic>

#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"

namespace {

std::atomic<CiPageHook> g_ciPageHook{nullptr};

// A live widget that is still a child of a live container.
Widget* stillChild(WidgetContainer* c, uint32_t containerSerial, uint32_t serial) {
  // The container is checked first because a child's handler may have destroyed it;
  // containerFindChild then rejects a child no longer in it.
  if (live_find(containerSerial) != c) return nullptr;
  return containerFindChild(c, serial);
}

}  // namespace

void eventSetCiPageHook(CiPageHook hook) { g_ciPageHook = hook; }

int eventSend(Widget* w, int32_t kind, const EventPayload* payload) {
  if (!w || !w->handleEvent) return 0;
  UiEvent event = uiEventMake(kind, payload, kNoSerial, w->serial);
  return eventDeliver(w, &event);
}

int eventDeliver(Widget* w, const UiEvent* event) {
  if (!w || !event) return 0;
  GuiLockGuard lock;
  uint32_t serial = w->serial;
  int result = listenerHandle(w, event);
  // A non-zero result, or the widget gone, stops descent; below, only a child's exactly-1 result
  // stops the walk.
  if (result != 0 || live_find(serial) != w) return result;
  auto* c = object_as<WidgetContainer>(w);
  if (!c) return result;
  // The serials are copied first, so handlers that change the child list cannot break the loop.
  for (uint32_t childSerial : containerChildSerials(c))
    if (Widget* child = stillChild(c, serial, childSerial); child && eventDeliver(child, event) == 1) return 1;
  return result;
}

int eventOffer(WidgetContainer* c, int32_t kind, const EventPayload* payload) {
  return eventOfferWindow(c, kind, payload, eventWindowSerial(payload));
}

uint32_t eventWindowSerial(const EventPayload* payload) {
  return payload ? live_serialOf(reinterpret_cast<const void*>(payload->word[0])) : kNoSerial;
}

int eventOfferWindow(WidgetContainer* c, int32_t kind, const EventPayload* payload, uint32_t windowSerial) {
  GuiLockGuard lock;
  Desktop* desktop = desktopGet();
  if (!c) c = desktop;
  // Kinds 27 and 52 name a window in p1 that may be gone by now: it is found by the serial it had
  // when the event was made, never read through p1.
  if (kind == kEventOpenCiPage || kind == kEventDestroyWindow) {
    auto* window = live_findAs<Widget>(windowSerial);
    // A live object whose address differs from p1 is not the window the event named, so it is
    // dropped.
    if (window && payload && reinterpret_cast<intptr_t>(window) != payload->word[0]) window = nullptr;
    if (kind == kEventOpenCiPage) {
      if (CiPageHook hook = g_ciPageHook.load()) hook();
      if (window) desktopShowAndFocus(desktop, window);
    } else if (window && desktopIsChild(desktop, window)) {
      widgetDestroy(window);
    }
    return 1;
  }
  UiEvent event = uiEventMake(kind, payload, kNoSerial, kNoSerial);
  uint32_t serial = c->serial;
  std::vector<uint32_t> serials = containerChildSerials(c);
  // Reversed, so the topmost child is offered the event first.
  for (auto it = serials.rbegin(); it != serials.rend(); ++it) {
    Widget* child = stillChild(c, serial, *it);
    if (!child) continue;
    event.target = child->serial;
    if (int result = listenerHandle(child, &event)) return result;
  }
  return 0;
}

void widgetSetHelp(Widget* w, const void* help) {
  if (!w) return;
  Desktop* desktop = desktopGet();
  Widget* window = w;
  // Stops at the Desktop or at a parentless widget, leaving window as the top-level holder of w.
  while (WidgetContainer* parent = widgetParent(window)) {
    if (parent == desktop) break;
    window = parent;
  }
  EventPayload payload;
  payload.word[0] = reinterpret_cast<intptr_t>(help);
  // When w is itself the top-level window, its children get the help, not w's handler.
  if (window == w) {
    // A window that is no container has no children to tell.
    if (auto* c = object_as<WidgetContainer>(window)) eventOffer(c, kEventHelp, &payload);
  } else {
    eventSend(window, kEventHelp, &payload);
  }
}
