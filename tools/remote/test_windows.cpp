/*
 * Builds test windows on the desktop for scripts. testWindow_open creates a TestWindow container
 * under the toolkit lock and gives it two TestButton children side by side, linked for left and
 * right. It then attaches the window to the desktop, shows it and focuses it. A button paints in
 * the focus colour while the desktop's focus is on it, and its handler asks for a redraw on each
 * focus event. The window's handler turns a pressed exit key into a posted destroy-window event
 * naming the window, passes every other event to the container, and destroying the window destroys
 * its buttons too.
 */
#include "test_windows.h"

#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"

namespace {

constexpr uint32_t kButtonColour = 0xFF808080;
constexpr uint32_t kFocusColour = 0xFFFFE000;
constexpr int32_t kButtonWidth = 80, kButtonHeight = 40, kButtonGap = 20;

// Paints the widget's whole rectangle in one colour; neither class draws anything else of its own.
void fill(Widget* w, GraphicsContext* gc, uint32_t colour) {
  Rect r = widgetRect(w);
  gc_fillRect(gc, r.x, r.y, r.width, r.height, colour);
}

class TestButton : public Widget {
 public:
  ORB_CLASS(TestButton, 267, Widget)
  std::string text;
  int paint(GraphicsContext* gc) override {
    // The colour is chosen on each paint by comparing the desktop's focused widget with this
    // button, so the look changes only when a redraw is asked for, which buttonHandler does on
    // focus events.
    fill(this, gc, desktopFocus(desktopPeek()) == this ? kFocusColour : kButtonColour);
    return 1;
  }
  std::string shownText() const override { return text; }
};

class TestWindow : public WidgetContainer {
 public:
  ORB_CLASS(TestWindow, 265, WidgetContainer)
  // The buttons are the window's own: they go with it.
  static void classDestroy(Object* self) {
    auto* w = static_cast<TestWindow*>(self);
    // Walks the child serials and looks each child up again by serial before destroying it.
    for (uint32_t serial : containerChildSerials(w)) widgetDestroy(containerFindChild(w, serial));
  }
  std::string caption;
  uint32_t colour = 0;
  int paint(GraphicsContext* gc) override {
    // A hidden window paints nothing, its buttons included, and reports 0.
    if (!widgetIsShown(this)) return 0;
    fill(this, gc, colour);
    return WidgetContainer::paint(gc);
  }
  std::string shownText() const override { return caption; }
};

int buttonHandler(EventListener* self, const UiEvent* event) {
  // Returns 0 in every case, so the event is never reported as handled here.
  if (event->kind == kEventFocus) widgetRedraw(static_cast<Widget*>(self));
  return 0;
}

int windowHandler(EventListener* self, const UiEvent* event) {
  // Only the press of the exit key closes the window; other key states fall through to the
  // container.
  if (event->kind == kEventKey && event->p[0] == kKeyExit && event->p[1] == kKeyPressed) {
    EventPayload payload;
    // The window's own pointer travels in the payload: the destruction is posted rather than done
    // inside this handler.
    payload.word[0] = reinterpret_cast<intptr_t>(self);
    eventPost(nullptr, kEventDestroyWindow, &payload);
    return 1;
  }
  return containerHandleEvent(self, event);
}

}  // namespace

bool testWindow_open(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  // Called before the lock is taken; its result is not used.
  eventManagerGet();
  GuiLockGuard lock;
  HandleEvent handler = windowHandler;
  TestWindow* window = object_create<TestWindow>(&handler);
  if (!window) return false;
  window->caption = name;
  window->colour = colour;
  widgetSetBounds(window, x, y, width, height);
  Widget* previous = nullptr;
  // Button i = 0 sits at x = 20 and button i = 1 at 20 + 1 * (80 + 20) = 120, both at y = 20, with
  // the texts NAME-1 and NAME-2.
  for (int i = 0; i < 2; ++i) {
    HandleEvent buttonEvents = buttonHandler;
    TestButton* button = object_create<TestButton>(&buttonEvents);
    // A button that cannot be made ends the loop; the window is still shown with fewer buttons and
    // true is returned.
    if (!button) break;
    button->text = name + "-" + std::to_string(i + 1);
    widgetResize(button, kButtonWidth, kButtonHeight);
    containerAddChild(window, button, kButtonGap + i * (kButtonWidth + kButtonGap), kButtonGap);
    // The first button becomes the window's focus child, and each later one is linked to the one
    // before it.
    if (previous)
      widgetLinkHorizontal(previous, button);
    else
      containerSetFocusChild(window, button);
    previous = button;
  }
  Desktop* desktop = desktopGet();
  containerAttach(desktop, window);
  desktopShowAndFocus(desktop, window);
  return true;
}
