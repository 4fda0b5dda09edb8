// The guide window over TV control: it opens on the channel on air, its keys move the grid, refuse an
// empty group, show an event's text, set and remove a timer (the PIN first when recordings are
// locked) and tune the selected channel; closing it gives back every pool byte it took.
#include <gtest/gtest.h>

#include "app/guide/epg_grid.h"
#include "app/guide/epg_window.h"
#include "app/guide/event_info_dialog.h"
#include "broadcast/epg/dvb_event.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_store.h"
#include "runtime/time/clock.h"
#include "unit/viewing/viewing_fixture.h"

namespace {

class GuideWindow : public ViewingTest {
 protected:
  void SetUp() override {
    ViewingTest::SetUp();
    timerRegisterKind();
  }
  void TearDown() override {
    schedulerStop();  // a saved timer woke it
    ViewingTest::TearDown();
  }
  static int64_t appBytes() {
    return pool_stats(POOL_FTA_APPLICATION).bytesInUse + pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse;
  }
  template <class T>
  T* top() {
    for (uint32_t s : containerChildSerials(desktop))
      if (auto* w = live_findAs<T>(s); w && widgetIsShown(w)) return w;
    return nullptr;
  }
  EPG* open() {
    {
      GuiLockGuard lock;
      int64_t now = clock_now();
      desktopShowAndFocus(desktop, object_create<EPG>(&now));
    }
    cycles(1);
    return top<EPG>();
  }
  // An event of the channel an hour after the window start (in the future, inside the window).
  static void addEvent(EPGGrid* grid, uint32_t channel, uint16_t id) {
    DVBEvent* e = eventNew();
    e->channel = channel;
    e->eventId = id;
    e->start = static_cast<uint32_t>(grid->windowStart + 3600);
    e->duration = 1200;
    gridInsert(grid, e);
    eventDelete(e);
  }
};

TEST_F(GuideWindow, KeysTimersTuningAndNothingLeftAfterClosing) {
  watch(13);
  EPG* epg = open();
  ASSERT_NE(epg, nullptr);
  EXPECT_EQ(gridCursorPosition(epg->grid), 2);  // channel 13 of 11..16
  addEvent(epg->grid, 14, 41);
  cycles(2);

  EXPECT_EQ(press(kKeyDown), 1);
  EXPECT_EQ(epg->grid->lastRepaint, kRepaintDown);
  EXPECT_EQ(press(kKeyPageDown), 1);
  EXPECT_EQ(epg->grid->lastRepaint, kRepaintPageForward);
  EXPECT_EQ(press(kKeyPageUp), 1);
  ASSERT_NE(gridSelectedEvent(epg->grid), nullptr);

  // Group 3 has nobody: a message, and the group stays.
  EXPECT_EQ(press('3'), 1);
  EXPECT_NE(top<MessagePrompt>(), nullptr);
  EXPECT_EQ(epg->grid->group, 0);
  press(kKeyOk);
  cycles(2);
  EXPECT_EQ(top<MessagePrompt>(), nullptr);

  // The event's text opens and INFO closes it.
  press(kKeyInfo);
  EXPECT_NE(top<DVBEventInfoDialog>(), nullptr);
  press(kKeyInfo);
  cycles(2);
  EXPECT_EQ(top<DVBEventInfoDialog>(), nullptr);

  // Recordings locked: RECORD asks for the PIN and makes nothing until it is given.
  setConfig([](Configuration& c) { c.lockRecording = 1; });
  pinSetRequired(1);
  press(kKeyRecord);
  cycles(2);
  EXPECT_EQ(timerCount(), 0);
  pinSetRequired(0);
  press(kKeyRecord);
  EXPECT_EQ(timerCount(), 1);
  EXPECT_NE(epg->grid->timerId, 0u);
  press(kKeyRecord);
  EXPECT_EQ(timerCount(), 0);
  setConfig([](Configuration& c) { c.lockRecording = 0; });

  // OK tunes the selected channel through the tune task; the guide stays.
  press(kKeyOk);
  EXPECT_TRUE(waitFor([] { return currentId() == 14 && !tvChanging(); }));
  EXPECT_EQ(top<EPG>(), epg);

  press(kKeyExit);
  cycles(3);
  EXPECT_EQ(top<EPG>(), nullptr);
  EXPECT_EQ(gridCurrent(), nullptr);

  // Once the stores it touches are open, a guide that is opened, used and closed leaves nothing.
  const int64_t before = appBytes();
  epg = open();
  ASSERT_NE(epg, nullptr);
  addEvent(epg->grid, 14, 41);
  for (intptr_t key : {kKeyPageDown, kKeyPageUp, kKeyUp, kKeyDown, kKeyInfo, kKeyInfo, intptr_t('3'), kKeyOk})
    press(key);
  cycles(3);
  press(kKeyExit);
  cycles(3);
  EXPECT_EQ(top<EPG>(), nullptr);
  EXPECT_EQ(appBytes(), before);
}

}  // namespace
