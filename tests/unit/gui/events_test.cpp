// Events: the key hook and key dispatch, delivery through the tree, ticks and posted events, with
// handlers that destroy widgets on the way.
#include "runtime/input/input.h"
#include "unit/gui/gui_fixture.h"

namespace {

constexpr uint32_t kGrey = 0xFF808080;

class KeyTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    win = window("win", {100, 100, 200, 200}, kGrey);
    left = control("left", win, {10, 10, 20, 20}, kGrey);
    right = control("right", win, {40, 10, 20, 20}, kGrey);
    widgetLinkHorizontal(left, right);
    widgetShow(win);
    desktopSetFocus(desktop, left);
    takeLines();
  }
  WidgetContainer* win = nullptr;
  Widget* left = nullptr;
  Widget* right = nullptr;
};

// Which key events reach the focus, and as what.
TEST_F(KeyTest, HookTurnsKindsAndCodesIntoKeyEvents) {
  struct Case {
    uint8_t kind;
    uint16_t code;
    int consumed;
    const char* delivered;  // what the window sees, or null
  };
  const Case cases[] = {
      {KEY_TYPED, 'a', 1, "win 1 97 401"},   {KEY_PRESSED, 'a', 0, nullptr},
      {KEY_RELEASED, 'Z', 0, nullptr},       {KEY_TYPED, ' ', 1, "win 1 32 401"},
      {KEY_PRESSED, '5', 1, "win 1 53 401"}, {KEY_RELEASED, '5', 1, "win 1 53 402"},
      {KEY_TYPED, '5', 0, nullptr},          {2, 3923, 1, "win 1 3923 401"},
      {KEY_PRESSED, 0, 0, nullptr},          {KEY_RELEASED, 38, 1, "win 1 38 402"},
  };
  journal().takes[win->serial] = {kEventKey};
  for (const Case& c : cases) {
    KeyEvent key{c.kind, 0, c.code};
    EXPECT_EQ(keyHook(&key), c.consumed) << int(c.kind) << " " << c.code;
    std::vector<std::string> lines = takeLines();
    EXPECT_EQ(lines, c.delivered ? std::vector<std::string>{c.delivered} : std::vector<std::string>{});
    EXPECT_FALSE(guiLockHeld());
  }
}

TEST_F(KeyTest, PowerKeyTogglesStandbyOnRelease) {
  power_setOn(1);
  KeyEvent press{KEY_PRESSED, 0, kKeyPower}, release{KEY_RELEASED, 0, kKeyPower};
  journal().takes[win->serial] = {kEventStandbyEntered, kEventStandbyLeft};
  EXPECT_EQ(keyHook(&press), 1);
  EXPECT_EQ(eventQueueLength(), 0);
  EXPECT_EQ(keyHook(&release), 1);
  EXPECT_EQ(power_isOn(), 0);
  EXPECT_TRUE(keyStandbyRequested());
  EXPECT_EQ(keyHook(&release), 1);
  EXPECT_EQ(power_isOn(), 1);
  eventManagerRunCycle();
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"win 11", "win 12"}));
}

// The window sees a key before its focused control; what neither takes moves along the arrow links.
TEST_F(KeyTest, DispatchOrderAndArrowLinks) {
  KeyEvent right39{KEY_PRESSED, 0, 39}, left37{KEY_PRESSED, 0, 37}, up38{KEY_PRESSED, 0, 38};
  EXPECT_EQ(keyHook(&right39), 1);
  EXPECT_EQ(desktopFocus(desktop), right);
  EXPECT_EQ(takeLines(),
            (std::vector<std::string>{"win 1 39 401", "left 1 39 401", "left 2 102", "win 2 102", "right 2 101"}));
  EXPECT_EQ(keyHook(&up38), 0);  // no link upwards
  EXPECT_EQ(keyHook(&left37), 1);
  EXPECT_EQ(desktopFocus(desktop), left);
  takeLines();
  // A release never moves the focus.
  KeyEvent release{KEY_RELEASED, 0, 39};
  EXPECT_EQ(keyHook(&release), 0);
  EXPECT_EQ(desktopFocus(desktop), left);
  takeLines();
  // The window consuming the key keeps it from the control.
  journal().takes[win->serial] = {kEventKey};
  EXPECT_EQ(keyHook(&right39), 1);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"win 1 39 401"}));
  EXPECT_EQ(desktopFocus(desktop), left);
}

TEST_F(KeyTest, FocusDeeperThanAWindowsChildrenGetsNoKeys) {
  WidgetContainer* group = containerNew(journalHandler);
  journal().names[group->serial] = "group";
  widgets.emplace_back(group->serial, group);
  containerAddChild(win, group, 100, 100);
  Widget* deep = control("deep", group, {0, 0, 10, 10}, kGrey);
  desktopSetFocus(desktop, deep);
  takeLines();
  KeyEvent key{KEY_PRESSED, 0, 13};
  EXPECT_EQ(keyHook(&key), 0);
  EXPECT_TRUE(takeLines().empty());
}

// A detached widget hands a key to the focus widget first; when that is the widget itself, the key
// must not go round for ever.
TEST_F(KeyTest, DetachedFocusDoesNotRecurse) {
  Widget* loose = widgetNew(journalHandler);
  journal().names[loose->serial] = "loose";
  widgets.emplace_back(loose->serial, loose);
  desktopSetFocus(desktop, loose);
  takeLines();
  EXPECT_EQ(keyInject(loose, 13, kKeyPressed), 0);
  EXPECT_EQ(takeLines(), std::vector<std::string>{"loose 1 13 401"});

  // Another detached widget hands the key to that focus first.
  Widget* other = widgetNew(journalHandler);
  journal().names[other->serial] = "other";
  widgets.emplace_back(other->serial, other);
  EXPECT_EQ(keyInject(other, 13, kKeyPressed), 0);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"loose 1 13 401", "other 1 13 401"}));
}

TEST_F(KeyTest, HandlerDestroyingItsWindowEndsTheDispatch) {
  journal().actions[win->serial] = [this](const UiEvent* e) {
    if (e->kind == kEventKey) widgetDestroy(win);
  };
  uint32_t serial = win->serial;
  KeyEvent key{KEY_PRESSED, 0, 39};
  EXPECT_EQ(keyHook(&key), 0);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"win 1 39 401", "left 2 102", "win 5", "left 5", "right 5"}));
  EXPECT_EQ(containerFindChild(desktop, serial), nullptr);
}

// Delivery walks: a handler that destroys a sibling (or its own container) on the way.
TEST_F(GuiTest, DeliveryAndOfferSkipWidgetsDestroyedOnTheWay) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  Widget* a = control("a", w, {0, 0, 5, 5}, kGrey);
  Widget* b = control("b", w, {0, 0, 5, 5}, kGrey);
  Widget* c = control("c", w, {0, 0, 5, 5}, kGrey);
  journal().actions[a->serial] = [b](const UiEvent*) { widgetDestroy(b); };
  EXPECT_EQ(eventSend(w, kEventChanged, nullptr), 0);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"w 9", "a 9", "c 9"}));

  // Offer goes top first; c destroys a, which is then skipped.
  journal().actions.clear();
  journal().actions[c->serial] = [a](const UiEvent*) { widgetDestroy(a); };
  EXPECT_EQ(eventOffer(w, kEventClosePopUps, nullptr), 0);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"c 10"}));

  // A child destroying its container stops the walk.
  Widget* d = control("d", w, {0, 0, 5, 5}, kGrey);
  journal().actions.clear();
  journal().actions[c->serial] = [w](const UiEvent*) { widgetDestroy(w); };
  EXPECT_EQ(eventSend(w, kEventChanged, nullptr), 0);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"w 9", "c 9"}));
  (void)d;
}

TEST_F(GuiTest, ObserversSeeEventsInConstructionOrderAndMayDetachEachOther) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  std::vector<EventListener*> listeners;
  for (const char* name : {"first", "second", "third"}) {
    EventListener* l = eventListenerNew(journalHandler);
    journal().names[l->serial] = name;
    listeners.push_back(l);
  }
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) EXPECT_EQ(subjectAttach(w->observers, *it), 1);
  EXPECT_EQ(subjectAttach(w->observers, listeners[0]), 0);
  journal().actions[listeners[0]->serial] = [&](const UiEvent*) { object_delete(listeners[1]); };
  eventSend(w, kEventChanged, nullptr);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"w 9", "first 9", "third 9"}));
  EXPECT_EQ(subjectCount(w->observers), 2);
  // A listener outlives its subject's container, detached.
  widgetDestroy(w);
  EXPECT_EQ(listeners[2]->subject, nullptr);
  object_delete(listeners[0]);
  object_delete(listeners[2]);
}

// Ticks: the countdown falls by 100 a cycle and restarts at the period when it reaches 0.
TEST_F(GuiTest, TickPeriods) {
  struct Case {
    int32_t period;
    std::vector<int> cycles;  // the cycles (1-based) that tick, within the first 9
  };
  const Case cases[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                        {100, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                        {250, {3, 6, 9}},
                        {300, {3, 6, 9}},
                        {50, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                        {450, {5}}};
  for (const Case& c : cases) {
    EventListener* l = eventListenerNew(journalHandler);
    journal().names[l->serial] = "l";
    if (c.period)
      ticksStartEvery(l, c.period);
    else
      ticksStart(l);
    std::vector<int> fired;
    for (int cycle = 1; cycle <= 9; ++cycle) {
      eventManagerRunCycle();
      if (!takeLines().empty()) fired.push_back(cycle);
    }
    EXPECT_EQ(fired, c.cycles) << c.period;
    EXPECT_EQ(ticksStop(l), 1);
    object_delete(l);
  }
}

TEST_F(GuiTest, TickingTakesAWidgetFromTheObserversItWatched) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  Widget* watcher = widgetNew(journalHandler);
  widgets.emplace_back(watcher->serial, watcher);
  subjectAttach(w->observers, watcher);
  ticksStart(watcher);
  EXPECT_EQ(subjectCount(w->observers), 0);
  EXPECT_NE(watcher->subject, w->observers);
  ticksStop(watcher);
}

// Posts: merged on target, kind and first payload word; five a cycle, oldest first.
TEST_F(GuiTest, PostsMergeAndFiveAreHandledPerCycle) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  Widget* c = control("c", w, {0, 0, 5, 5}, kGrey);
  journal().names[c->serial] = "c";
  journal().takes[c->serial] = {20, 21, 22};
  struct Post {
    int32_t kind;
    intptr_t first;  // -1: no payload
    intptr_t second;
  };
  const Post posts[] = {{20, 1, 0}, {21, -1, 0}, {20, 2, 0}, {20, 1, 7}, {21, -1, 0}, {22, 5, 0}, {22, 6, 0}};
  for (const Post& p : posts) {
    EventPayload payload;
    payload.word[0] = p.first;
    payload.word[1] = p.second;
    eventPost(w, p.kind, p.first < 0 ? nullptr : &payload);
  }
  EXPECT_EQ(eventQueueLength(), 6);  // the first (20, 1) merged into its later copy
  eventManagerRunCycle();
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"c 21", "c 20", "c 20", "c 21", "c 22"}));
  EXPECT_EQ(eventQueueLength(), 1);
  eventManagerRunCycle();
  EXPECT_EQ(takeLines(), std::vector<std::string>{"c 22"});
}

TEST_F(GuiTest, PostedDestroyRequestsDestroyTheWindowOnceAndTolerateItsEnd) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  uint32_t serial = w->serial;
  EventPayload payload;
  payload.word[0] = reinterpret_cast<intptr_t>(w);
  eventPost(nullptr, kEventDestroyWindow, &payload);
  eventPost(nullptr, kEventDestroyWindow, &payload);
  EXPECT_EQ(eventQueueLength(), 1);
  eventManagerRunCycle();
  EXPECT_EQ(live_find(serial), nullptr);

  // Requests for a window destroyed after the post, and events posted to a destroyed target, do nothing.
  WidgetContainer* v = window("v", {10, 10, 100, 100}, kGrey);
  Widget* vc = control("vc", v, {0, 0, 5, 5}, kGrey);
  WidgetContainer* other = window("other", {10, 10, 100, 100}, kGrey);
  payload.word[0] = reinterpret_cast<intptr_t>(v);
  eventPost(nullptr, kEventDestroyWindow, &payload);
  eventPost(v, kEventChanged, nullptr);
  widgetDestroy(v);
  takeLines();
  eventManagerRunCycle();
  EXPECT_TRUE(takeLines().empty());
  EXPECT_TRUE(desktopIsChild(desktop, other));
  (void)vc;
}

TEST_F(GuiTest, HelpGoesToTheTopLevelWindow) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  Widget* c = control("c", w, {0, 0, 5, 5}, kGrey);
  int marker = 0;
  widgetSetHelp(c, &marker);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"w 6", "c 6"}));
  widgetSetHelp(w, nullptr);  // the window itself: offered to its children
  EXPECT_EQ(takeLines(), std::vector<std::string>{"c 6"});
}

}  // namespace
