// The widget tree: geometry, stacking, painting and composition, visibility and focus.
#include "runtime/pool.h"
#include "unit/gui/gui_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFFC00000, kGreen = 0xFF00C000, kBlue = 0xFF0000C0, kGrey = 0xFF808080;

struct Centring {
  Rect built;
  int32_t x, y;
};

class CentringTest : public GuiTest, public ::testing::WithParamInterface<Centring> {};

TEST_P(CentringTest, ShowingPlacesAContainerBuiltAtZero) {
  const Centring& c = GetParam();
  WidgetContainer* w = window("w", c.built, kGrey);
  Widget* child = control("child", w, {10, 20, 5, 5}, kRed);
  widgetShow(w);
  Rect r = widgetRect(w);
  EXPECT_EQ(r.x, c.x);
  EXPECT_EQ(r.y, c.y);
  // The child moved along with its container.
  EXPECT_EQ(widgetRect(child).x, c.x + 10);
  EXPECT_EQ(widgetRect(child).y, c.y + 20);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CentringTest,
                         ::testing::Values(Centring{{0, 0, 592, 480}, 64, 48}, Centring{{0, 0, 592, 500}, 64, 32},
                                           Centring{{0, 0, 720, 576}, 0, 0}, Centring{{40, 0, 100, 100}, 40, 224},
                                           Centring{{0, 30, 101, 100}, 309, 30}, Centring{{0, 0, 800, 600}, -40, -16}));

TEST_F(GuiTest, ContainersStackByLayerAndNewestOnTopOfEqualLayers) {
  struct Case {
    std::vector<int32_t> layers;  // in order of attachment
    std::vector<int> expected;    // attachment indices, bottom to top
  };
  const Case cases[] = {
      {{5, 5, 1}, {2, 0, 1}},
      {{-1, 3, -1, 3, 0}, {0, 2, 4, 1, 3}},
      {{2, 1, 0}, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    std::vector<WidgetContainer*> added;
    for (int32_t layer : c.layers) added.push_back(window("w", {10, 10, 10, 10}, kGrey, layer));
    std::vector<uint32_t> order = containerChildSerials(desktop), expected;
    for (int index : c.expected) expected.push_back(added[size_t(index)]->serial);
    EXPECT_EQ(order, expected);
    for (WidgetContainer* w : added) widgetDestroy(w);
  }
}

TEST_F(GuiTest, PlainWidgetsGoOnTopAndAreRefusedTwice) {
  WidgetContainer* high = window("high", {10, 10, 10, 10}, kGrey, 9);
  Widget* plain = widgetNew();
  widgets.emplace_back(plain->serial, plain);
  EXPECT_EQ(containerAddChild(desktop, plain, 0, 0), 1);
  EXPECT_EQ(containerAddChild(desktop, plain, 5, 5), 0);
  EXPECT_EQ(containerChildSerials(desktop), (std::vector<uint32_t>{high->serial, plain->serial}));
}

TEST_F(GuiTest, RemovedChildKeepsItsOffsetsForALaterAdd) {
  WidgetContainer* w = window("w", {100, 50, 200, 200}, kGrey);
  Widget* c = control("c", w, {30, 40, 10, 10}, kRed);
  containerSetFocusChild(w, c);
  EXPECT_EQ(containerRemoveChild(w, c), 1);
  EXPECT_EQ(widgetRect(c).x, 30);
  EXPECT_EQ(widgetRect(c).y, 40);
  EXPECT_EQ(widgetParent(c), nullptr);
  EXPECT_EQ(w->focusChild, nullptr);
  EXPECT_EQ(containerRemoveChild(w, c), 0);
  containerAddChild(w, c, widgetRect(c).x, widgetRect(c).y);
  EXPECT_EQ(widgetRect(c).x, 130);
  EXPECT_EQ(widgetRect(c).y, 90);
  EXPECT_EQ(containerFindChild(w, c->serial), c);
}

TEST_F(GuiTest, ShowPaintsHideRestoresWhatLayBeneath) {
  WidgetContainer* low = window("low", {100, 100, 200, 100}, kBlue);
  WidgetContainer* top = window("top", {150, 120, 100, 100}, kRed);
  Widget* inside = control("inside", top, {10, 10, 20, 20}, kGreen);
  Widget* outside = control("outside", top, {150, 10, 20, 20}, kGreen);  // beyond its window
  widgetShow(low);
  widgetShow(top);
  EXPECT_EQ(osdPixel(120, 110), kBlue);
  EXPECT_EQ(osdPixel(155, 125), kRed);
  EXPECT_EQ(osdPixel(165, 135), kGreen);
  EXPECT_EQ(osdPixel(305, 135), kColourKey);
  (void)outside;
  // A control hidden in the top window is painted over by its window.
  widgetHide(inside);
  EXPECT_EQ(osdPixel(165, 135), kRed);
  widgetHide(top);
  EXPECT_EQ(osdPixel(155, 125), kBlue);
  EXPECT_EQ(osdPixel(200, 210), kColourKey);
  EXPECT_FALSE(widgetIsShown(inside));
}

// Which layers a change repaints: none above the top window; the stack within the rectangle
// otherwise, except a layer that one shown window above wholly covers there.
TEST_F(GuiTest, ComposeRepaintsOnlyUncoveredLayers) {
  struct Case {
    const char* name;
    Rect changed;                // in the bottom window
    std::vector<Rect> above;     // windows shown above it, bottom to top
    std::vector<int> repainted;  // -1 desktop, 0 bottom window, 1.. windows above
  };
  const Case cases[] = {
      {"under one window", {100, 100, 50, 50}, {{50, 50, 300, 300}}, {1}},
      {"partly covered", {100, 100, 50, 50}, {{120, 50, 300, 300}}, {-1, 0, 1}},
      {"covered by two together", {100, 100, 50, 50}, {{50, 50, 75, 300}, {125, 50, 100, 300}}, {-1, 0, 1, 2}},
      {"not covered", {100, 100, 50, 50}, {{300, 300, 50, 50}}, {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WidgetContainer*> stack{window("bottom", {80, 80, 200, 200}, kBlue)};
    for (Rect r : c.above) stack.push_back(window("above", r, kRed));
    for (WidgetContainer* w : stack) widgetShow(w);
    Widget* changed =
        control("changed", stack[0], {c.changed.x - 80, c.changed.y - 80, c.changed.width, c.changed.height}, kGreen);
    draws.clear();
    desktopCompose(desktop, changed, nullptr);
    std::vector<uint32_t> expected;
    for (int index : c.repainted)
      if (index >= 0) {
        expected.push_back(stack[size_t(index)]->serial);
        if (index == 0) expected.push_back(changed->serial);
      }
    EXPECT_EQ(draws, expected);
    for (WidgetContainer* w : stack) widgetDestroy(w);
  }
}

TEST_F(GuiTest, ChangeInTheTopWindowIsFlushedWithoutRepaint) {
  WidgetContainer* low = window("low", {0, 0, 720, 576}, kBlue);
  WidgetContainer* top = window("top", {100, 100, 100, 100}, kRed);
  widgetShow(low);
  widgetShow(top);
  Widget* c = control("c", top, {10, 10, 10, 10}, kGreen);
  draws.clear();
  EXPECT_EQ(widgetRedraw(c), 1);
  EXPECT_EQ(draws, std::vector<uint32_t>{c->serial});
}

TEST_F(GuiTest, ShowingTwiceDrawsAndSendsNothingAndHidingAHiddenWidgetGivesZero) {
  WidgetContainer* w = window("w", {10, 10, 50, 50}, kGrey);
  journal().takes[w->serial] = {kEventShown, kEventHidden};
  EXPECT_EQ(widgetShow(w), 1);
  draws.clear();
  takeLines();
  EXPECT_EQ(widgetShow(w), 0);
  EXPECT_TRUE(draws.empty());
  EXPECT_TRUE(takeLines().empty());
  EXPECT_EQ(widgetHide(w), 1);
  EXPECT_EQ(widgetHide(w), 0);
  EXPECT_TRUE(takeLines() == std::vector<std::string>{"w 5"});
}

// Focus: set descends the remembered path, drop bubbles up, hiding the focused window moves the
// focus to the top window and down its path.
TEST_F(GuiTest, FocusPaths) {
  WidgetContainer* a = window("a", {10, 10, 300, 300}, kBlue);
  Widget* a1 = control("a1", a, {10, 10, 20, 20}, kGreen);
  Widget* a2 = control("a2", a, {40, 10, 20, 20}, kGreen);
  WidgetContainer* b = window("b", {100, 100, 300, 300}, kRed);
  Widget* b1 = control("b1", b, {10, 10, 20, 20}, kGreen);
  widgetShow(a);
  widgetShow(b);
  takeLines();

  desktopSetFocus(desktop, a2);
  EXPECT_EQ(desktopFocus(desktop), a2);
  EXPECT_EQ(a->focusChild, a2);
  EXPECT_EQ(desktop->focusChild, a);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"a2 2 101"}));

  // Set on a window descends to the child that had the focus there.
  containerSetFocusChild(b, b1);
  desktopSetFocus(desktop, b);
  EXPECT_EQ(desktopFocus(desktop), b1);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"a2 2 102", "a 2 102", "b 2 101", "b1 2 101"}));
  EXPECT_TRUE(hasFocusWithin(b));
  EXPECT_FALSE(hasFocusWithin(a));

  // A widget that consumes the focus event stops the descent; one that consumes the loss stops the bubbling.
  journal().takes[b1->serial] = {kEventFocus};
  desktopSetFocus(desktop, a);
  EXPECT_EQ(desktopFocus(desktop), a2);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"b1 2 102", "a 2 101", "a2 2 101"}));

  // Hiding the focused window gives the focus to the top window and its remembered child.
  desktopSetFocus(desktop, b);
  takeLines();
  widgetShow(a);
  EXPECT_EQ(widgetHide(b), 1);
  EXPECT_EQ(desktopFocus(desktop), a2);
  // a lies below b in the stack; hidden b leaves a the top shown window.
  EXPECT_EQ(desktopTopWindow(desktop), a);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"b1 2 102", "b 5", "b1 5", "a 2 101", "a2 2 101"}));
  (void)a1;

  // Focusing the focused widget again sends nothing.
  desktopSetFocus(desktop, a2);
  takeLines();
  EXPECT_EQ(desktopSetFocus(desktop, a2), 0);
  EXPECT_TRUE(takeLines().empty());

  // Show and focus: already focused and shown is a no-op.
  EXPECT_EQ(desktopShowAndFocus(desktop, a2), 1);
  EXPECT_TRUE(takeLines().empty());
  EXPECT_EQ(desktopShowAndFocus(desktop, b), 1);
  EXPECT_EQ(desktopFocus(desktop), b1);
  EXPECT_EQ(desktopTopWindow(desktop), b);
}

// A destroyed widget never stays the focus of the Desktop or of its container.
TEST_F(GuiTest, DestroyingAFocusedWidgetThatIsNotShownDropsTheFocus) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  Widget* c = control("c", w, {0, 0, 10, 10}, kRed);
  desktopSetFocus(desktop, c);  // focus may rest on a hidden widget
  ASSERT_EQ(desktopFocus(desktop), c);
  ASSERT_EQ(w->focusChild, c);
  widgetDestroy(c);
  EXPECT_EQ(desktopFocus(desktop), nullptr);
  EXPECT_EQ(w->focusChild, nullptr);
  KeyEvent key{KEY_PRESSED, 0, 39};
  EXPECT_EQ(keyHook(&key), 0);

  // A focus child preset on another container is not followed once it is gone.
  WidgetContainer* other = window("other", {10, 10, 100, 100}, kGrey);
  Widget* stray = control("stray", w, {0, 0, 10, 10}, kRed);
  containerSetFocusChild(other, stray);
  widgetDestroy(stray);
  widgetShow(other);
  desktopSetFocus(desktop, other);
  EXPECT_EQ(desktopFocus(desktop), other);
}

// A window that destroys itself in a handler run while it is shown or focused never becomes the focus.
TEST_F(GuiTest, AWindowGoneInItsOwnHandlerIsNeverTheFocus) {
  for (int kind : {kEventShown, kEventFocus}) {
    SCOPED_TRACE(kind);
    WidgetContainer* below = window("below", {10, 10, 100, 100}, kGrey);
    desktopShowAndFocus(desktop, below);
    WidgetContainer* w = window("w", {20, 20, 100, 100}, kRed);
    const uint32_t serial = w->serial;
    journal().actions[serial] = [w, kind, serial](const UiEvent* event) {
      if (event->kind == kind && (kind != kEventFocus || event->p[0] == kFocusGained) && live_find(serial) == w)
        widgetDestroy(w);
    };
    desktopShowAndFocus(desktop, w);
    ASSERT_EQ(live_find(serial), nullptr);
    EXPECT_NE(desktopFocus(desktop), static_cast<Widget*>(w));
    // Losing the focus destroys the widget about to be focused.
    WidgetContainer* next = window("next", {30, 30, 50, 50}, kBlue);
    widgetShow(next);
    const uint32_t nextSerial = next->serial;
    journal().actions[below->serial] = [next, nextSerial](const UiEvent* event) {
      if (event->kind == kEventFocus && event->p[0] == kFocusLost && live_find(nextSerial) == next) widgetDestroy(next);
    };
    desktopSetFocus(desktop, below);
    desktopSetFocus(desktop, next);
    ASSERT_EQ(live_find(nextSerial), nullptr);
    EXPECT_NE(desktopFocus(desktop), static_cast<Widget*>(next));
    journal().actions.clear();
    widgetDestroy(below);
  }
}

TEST_F(GuiTest, DestroyingAContainerLetsItsChildrenGo) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  Widget* c = control("c", w, {5, 5, 10, 10}, kRed);
  widgetShow(w);
  widgetDestroy(w);
  EXPECT_EQ(widgetParent(c), nullptr);
  EXPECT_FALSE(desktopIsChild(desktop, c));
  EXPECT_EQ(osdPixel(20, 20), kColourKey);
}

TEST_F(GuiTest, WidgetContextIsClippedByItsAncestors) {
  WidgetContainer* w = window("w", {100, 100, 50, 50}, kGrey);
  Widget* c = control("c", w, {40, 40, 30, 30}, kRed);
  GraphicsContext* gc = widgetContext(c);
  GcRect clip = gc_getClip(gc);
  EXPECT_EQ(clip.x, 140);
  EXPECT_EQ(clip.width, 10);
  EXPECT_EQ(clip.height, 10);
  gc_free(gc);
}

}  // namespace

namespace {

// A window's life leaves the pools as they were: private records, children lists, observers,
// queued events.
TEST_F(GuiTest, OpeningAndClosingAWindowGivesBackItsMemory) {
  auto inUse = [] {
    return pool_stats(POOL_FTA_APPLICATION).bytesInUse + pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse;
  };
  PlainLook* shared = look(0xFF405060);
  int64_t before = inUse();
  WidgetContainer* w = containerNew(journalHandler);
  Widget* c = widgetNew(journalHandler);
  widgetSetBounds(w, 0, 0, 200, 100);
  widgetSetLook(w, shared);
  containerAttach(desktop, w);
  containerAddChild(w, c, 10, 10);
  desktopShowAndFocus(desktop, w);
  eventPost(w, kEventChanged, nullptr);
  EventPayload payload;
  payload.word[0] = reinterpret_cast<intptr_t>(w);
  eventPost(nullptr, kEventDestroyWindow, &payload);
  eventManagerRunCycle();
  widgetDestroy(c);
  EXPECT_EQ(inUse(), before);
}

}  // namespace
