/*
 * Starts the headless screen once per suite. Before each test it points the host at the built
 * root, clears the OSD plane, starts the theme and resources, and holds the event manager's task
 * so that tests run its cycles themselves. After each test it drains the event queue, destroys the
 * widgets registered through `own`, clears the Desktop's focus, and shuts down the looks,
 * resources and theme.
 */
#include "unit/widgets/widgets_fixture.h"

#include <string>

#include "gui/core/event_listener.h"
#include "gui/core/event_manager.h"
#include "gui/core/key_hook.h"
#include "gui/core/live_objects.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "host/root.h"
#include "support/built_root.h"
#include "support/headless_screen.h"

void WidgetsTest::SetUpTestSuite() { openHeadlessScreen(); }

void WidgetsTest::SetUp() {
  host_setRoot(builtRoot());
  clearOsdPlane();
  themeStart(0);
  resInit();
  desktop = desktopGet();
  eventManagerHoldTask(true);
}

void WidgetsTest::TearDown() {
  while (eventQueueLength() > 0) eventManagerRunCycle();
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
    if (live_find(it->first) == it->second) widgetDestroy(it->second);
  // Cleared because both pointers may name widgets destroyed just above.
  desktop->focus = nullptr;
  desktop->focusChild = nullptr;
  looksShutdown();
  resShutdown();
  themeShutdown();
  host_setRoot(".");
}

WidgetContainer* WidgetsTest::window(Rect r) {
  WidgetContainer* w = own(containerNew());
  widgetSetBounds(w, r.x, r.y, r.width, r.height);
  containerAttach(desktop, w);
  widgetShow(w);
  return w;
}

int WidgetsTest::press(Widget* w, intptr_t code, int64_t time, intptr_t state) {
  UiEvent event;
  event.kind = kEventKey;
  event.p[0] = code;
  event.p[1] = state;
  event.time = time;
  // The event names its target by serial. `listenerHandle` gives it straight to this widget's
  // handler, bypassing focus and the queue, unlike `key`.
  event.target = w->serial;
  return listenerHandle(w, &event);
}

int WidgetsTest::key(intptr_t code) { return keyInject(desktopFocus(desktopGet()), code, kKeyPressed); }

int WidgetsTest::focus(Widget* w) { return desktopSetFocus(desktopGet(), w); }
