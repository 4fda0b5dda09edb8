/*
 * Holds the test-wide event journal, the handler that writes into it, and GuiTest's set-up,
 * tear-down and widget builders. Every built widget gets a name in the journal and an entry in
 * widgets. TearDown drains posted events, destroys the widgets that are still live, reports and
 * removes any leftover windows, and frees the looks.
 */
#include "unit/gui/gui_fixture.h"

#include <algorithm>

#include "graphics/screen/fb.h"
#include "store/containers/linked_list.h"
#include "support/headless_screen.h"

// The journal is created on the first call and shared by every test; SetUp resets it by assigning
// a new one.
Journal& journal() {
  static Journal j;
  return j;
}

// A key event logs two payload values and a focus event logs one, as in "win 1 97 401". A widget
// with no name in the journal logs as "?".
int journalHandler(EventListener* self, const UiEvent* event) {
  Journal& j = journal();
  uint32_t serial = self->serial;
  std::string line = j.names.count(serial) ? j.names[serial] : "?";
  line += " " + std::to_string(event->kind);
  if (event->kind == kEventKey || event->kind == kEventFocus) line += " " + std::to_string(event->p[0]);
  if (event->kind == kEventKey) line += " " + std::to_string(event->p[1]);
  j.lines.push_back(line);
  if (auto it = j.actions.find(serial); it != j.actions.end()) {
    // The action is copied before it runs, so an action that changes the actions map does not
    // destroy the function that is running.
    auto action = it->second;
    action(event);
  }
  auto takes = j.takes.find(serial);
  if (takes != j.takes.end() && std::count(takes->second.begin(), takes->second.end(), event->kind)) return 1;
  // An action may have destroyed self. The event is passed on only if the live object with this
  // serial is still self.
  if (live_find(serial) == self) containerHandleEvent(self, event);
  return 0;
}

void GuiTest::SetUpTestSuite() { openHeadlessScreen(); }

void GuiTest::SetUp() {
  desktop = desktopGet();
  eventManagerHoldTask(true);
  journal() = Journal{};
  clearOsdPlane();
}

void GuiTest::TearDown() {
  // The queue is drained, so this test's posts never reach the next test.
  journal().actions.clear();  // they may name widgets already gone
  while (eventQueueLength() > 0) eventManagerRunCycle();
  // Widgets a test destroyed itself are no longer live: only their serial is read.
  for (auto [serial, w] : widgets)
    if (live_find(serial) == w) widgetDestroy(w);
  // A window left on the Desktop would lie over the next test's windows: each test takes its own away.
  for (uint32_t serial : containerChildSerials(desktop))
    if (Widget* left = containerFindChild(desktop, serial)) {
      ADD_FAILURE() << "a window was left on the desktop: " << left->shownText();
      // The window is reported first and then destroyed, so the next test starts with an empty
      // desktop.
      widgetDestroy(left);
    }
  // The looks are freed only after the widgets that use them are gone.
  for (Look* l : looks) object_delete(l);
  // Focus may still point at destroyed widgets, and a power-key test may have left a standby
  // request, so both are reset here.
  desktop->focus = nullptr;
  desktop->focusChild = nullptr;
  keyClearStandbyRequest();
}

// The name is stored before bounds, look and attach, so any event these calls send is already
// logged under it.
WidgetContainer* GuiTest::window(const std::string& name, Rect r, uint32_t colour, int32_t layer) {
  WidgetContainer* w = containerNew(journalHandler);
  journal().names[w->serial] = name;
  widgetSetBounds(w, r.x, r.y, r.width, r.height);
  widgetSetLook(w, look(colour));
  containerSetLayer(w, layer);
  containerAttach(desktop, w);
  widgets.emplace_back(w->serial, w);
  return w;
}

Widget* GuiTest::control(const std::string& name, WidgetContainer* parent, Rect r, uint32_t colour) {
  Widget* w = widgetNew(journalHandler);
  journal().names[w->serial] = name;
  widgetResize(w, r.width, r.height);
  widgetSetLook(w, look(colour));
  containerAddChild(parent, w, r.x, r.y);
  widgets.emplace_back(w->serial, w);
  return w;
}

// Every look shares the draws vector and is freed in TearDown.
PlainLook* GuiTest::look(uint32_t colour) {
  PlainLook* l = plainLookNew(colour, &draws);
  looks.push_back(l);
  return l;
}

// The swap empties the journal, so each call returns only the lines logged since the last call.
std::vector<std::string> GuiTest::takeLines() {
  std::vector<std::string> lines;
  lines.swap(journal().lines);
  return lines;
}

// Uses a row stride of 720 with no bounds check: (10, 2) reads index 1450.
uint32_t GuiTest::osdPixel(int32_t x, int32_t y) { return fb_osdPlane()->pixels[size_t(y) * 720 + size_t(x)]; }
