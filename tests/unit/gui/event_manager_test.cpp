// The event manager: delivery through the tree, subjects, ticks and posted events, with handlers that
// destroy widgets on the way.
#include "unit/gui/gui_fixture.h"

namespace {

constexpr uint32_t kGrey = 0xFF808080;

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

// Only a child that consumes the event (1) ends the walk; any other result lets it go on.
TEST_F(GuiTest, DeliveryGoesOnPastAResultThatIsNotOne) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  Widget* two = control("two", w, {0, 0, 5, 5}, kGrey);
  Widget* b = control("b", w, {0, 0, 5, 5}, kGrey);
  two->handleEvent = [](EventListener* self, const UiEvent* event) {
    journalHandler(self, event);
    return 2;
  };
  eventSend(w, kEventChanged, nullptr);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"w 9", "two 9", "b 9"}));
  journal().takes[two->serial] = {kEventChanged};
  two->handleEvent = journalHandler;
  eventSend(w, kEventChanged, nullptr);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"w 9", "two 9"}));
  (void)b;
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

// The same first word merges only with a queued post of the same kind for the same target.
TEST_F(GuiTest, PostsOfAnotherKindOrTargetNeverMerge) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, kGrey);
  WidgetContainer* v = window("v", {10, 10, 100, 100}, kGrey);
  journal().takes[control("cw", w, {0, 0, 5, 5}, kGrey)->serial] = {20, 22};
  journal().takes[control("cv", v, {0, 0, 5, 5}, kGrey)->serial] = {20};
  EventPayload payload;
  payload.word[0] = 1;
  eventPost(w, 20, &payload);
  eventPost(w, 22, &payload);
  eventPost(v, 20, &payload);
  EXPECT_EQ(eventQueueLength(), 3);
  eventManagerRunCycle();
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"cw 20", "cw 22", "cv 20"}));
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
