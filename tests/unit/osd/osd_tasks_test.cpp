// The manager's entries that other tasks use: the builder (one manager, whoever asks first) and the
// tuner-status callback (posts only), against the event task running.
#include <thread>
#include <vector>

#include "gui/core/event_manager.h"
#include "support/tasks.h"
#include "unit/osd/osd_fixture.h"

namespace {

using OsdTasks = OsdTest;

TEST_F(OsdTasks, EveryTaskGetsTheOneManagerAndStatusReportsArriveOnTheEventTask) {
  osdManagerDestroy();
  std::vector<OSDManager*> got(4, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; i++) threads.emplace_back([&got, i] { got[size_t(i)] = appGetOSDManager(); });
  for (auto& t : threads) t.join();
  m = osdManagerPeek();
  ASSERT_NE(m, nullptr);
  for (OSDManager* g : got) EXPECT_EQ(g, m);
  desktopShowAndFocus(desktop, m);

  // A tuner task reports a short circuit while the event task runs; it shows once the task got it.
  eventManagerHoldTask(false);
  std::thread tuner([] { osd_tunerStatus(0, 6); });
  tuner.join();
  EXPECT_TRUE(eventually([&] {
    GuiLockGuard lock;
    return noticeShownCode(m->notices) == kNoticeShortCircuit1;
  }));
  std::thread over([] { osd_tunerStatus(0, 9); });
  over.join();
  EXPECT_TRUE(eventually([&] {
    GuiLockGuard lock;
    return noticeShownCode(m->notices) == -1;
  }));
  eventManagerHoldTask(true);
  EXPECT_TRUE(eventually([] { return !eventManagerTaskRunning(); }));
}

}  // namespace
