// The toolkit lock across threads and the event task itself.
#include "support/tasks.h"

#include <atomic>
#include <thread>

#include "gui/core/gui_lock.h"
#include "unit/gui/gui_fixture.h"

namespace {

// Two plain threads (outside the task table) exclude each other: the lock is owned per thread.
TEST(GuiLock, ReentrantPerThreadAndExclusiveBetweenThreads) {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  int counter = 0;  // guarded by the lock alone
  auto body = [&] {
    for (int i = 0; i < 2000; ++i) {
      guiLock();
      guiLock();
      if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
      ++counter;
      inside.fetch_sub(1);
      guiUnlock();
      EXPECT_TRUE(guiLockOwned());
      guiUnlock();
    }
  };
  std::thread a(body), b(body);
  a.join();
  b.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, 4000);
  EXPECT_FALSE(guiLockHeld());
}

TEST(GuiLock, SuspendLetsAnotherThreadInAndResumeRestoresTheDepth) {
  guiLock();
  guiLock();
  guiLockSuspend();
  EXPECT_FALSE(guiLockHeld());
  std::thread other([] {
    GuiLockGuard lock;
    EXPECT_TRUE(guiLockOwned());
  });
  other.join();
  guiLockResume();
  EXPECT_TRUE(guiLockOwned());
  guiUnlock();
  EXPECT_TRUE(guiLockOwned());
  guiUnlock();
  EXPECT_FALSE(guiLockHeld());
  guiLockResume();  // without a suspend: nothing
  EXPECT_FALSE(guiLockHeld());
}

class EventTaskTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    eventManagerHoldTask(false);
  }
  void TearDown() override {
    EXPECT_TRUE(eventually([] { return !eventManagerTaskRunning(); }));
    GuiTest::TearDown();
  }
};

// Posts from other threads reach the window on the task, in order, and the task ends once idle.
TEST_F(EventTaskTest, PostsFromOtherThreadsAreDeliveredByTheTask) {
  WidgetContainer* w = window("w", {10, 10, 100, 100}, 0xFF808080);
  Widget* c = control("c", w, {0, 0, 10, 10}, 0xFF808080);  // a post goes to the target's children
  std::atomic<int> seen{0};
  journal().takes[c->serial] = {30};
  journal().actions[c->serial] = [&](const UiEvent* e) {
    EXPECT_TRUE(guiLockOwned());
    if (e->kind == 30) seen.fetch_add(1);
  };
  std::vector<std::thread> posters;
  for (int t = 0; t < 3; ++t)
    posters.emplace_back([w, t] {
      for (int i = 0; i < 4; ++i) {
        EventPayload payload;
        payload.word[0] = t * 10 + i;  // distinct: nothing merges
        eventPost(w, 30, &payload);
      }
    });
  for (std::thread& p : posters) p.join();
  EXPECT_TRUE(eventually([&] { return seen.load() == 12; }));
  EXPECT_TRUE(eventually([] { return !eventManagerTaskRunning(); }));
  EXPECT_EQ(eventQueueLength(), 0);
}

// A ticking listener keeps the task alive; when it stops, the task ends.
TEST_F(EventTaskTest, TicksKeepTheTaskRunningUntilStopped) {
  std::atomic<int> ticks{0};
  EventListener* l = eventListenerNew([](EventListener*, const UiEvent* e) {
    EXPECT_EQ(e->kind, kEventTick);
    return 0;
  });
  journal().names[l->serial] = "l";
  journal().actions[l->serial] = [&](const UiEvent*) { ticks.fetch_add(1); };
  l->handleEvent = journalHandler;
  ticksStart(l);
  EXPECT_TRUE(eventually([&] { return ticks.load() >= 3; }));
  EXPECT_TRUE(eventManagerTaskRunning());
  ticksStop(l);
  EXPECT_TRUE(eventually([] { return !eventManagerTaskRunning(); }));
  GuiLockGuard lock;
  object_delete(l);
}

}  // namespace
