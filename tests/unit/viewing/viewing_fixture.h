#pragma once
// TV control over the recording doubles (the TV fixture's database: TV channels 1..6, radio 1, 2) with
// the headless screen, the Desktop and event-manager cycles run by the test, and a programme source
// of fixed present/following events.
#include "app/channelbar/bar_events.h"
#include "graphics/screen/fb.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/key_hook.h"
#include "gui/core/live_objects.h"
#include "runtime/pool.h"
#include "support/headless_screen.h"
#include "unit/tv/tv_fixture.h"

class ViewingTest : public TvTest {
 protected:
  static void SetUpTestSuite() { openHeadlessScreen(); }
  void SetUp() override {
    desktop = desktopGet();
    eventManagerHoldTask(true);
    barSetEventSource(events);
    tvControl();
    ASSERT_TRUE(waitFor([] { return currentId() != 0 && !tvChanging(); }));
  }
  void TearDown() override {
    while (eventQueueLength() > 0) eventManagerRunCycle();
    for (uint32_t serial : containerChildSerials(desktop))
      if (Widget* left = containerFindChild(desktop, serial)) widgetDestroy(left);
    desktop->focus = nullptr;
    desktop->focusChild = nullptr;
    barSetEventSource(nullptr);
  }
  int press(intptr_t code) { return keyInject(desktopFocus(desktop), code, kKeyPressed); }
  void cycles(int n) {
    for (int i = 0; i < n; i++) eventManagerRunCycle();
  }
  // Puts the channel on air and waits until the tuner task is done.
  void watch(uint32_t id) {
    RecordRef<Channel> c = channel(id);
    ASSERT_TRUE(c);
    tvSelectChannel(c.get(), kTvMain, c->radio ? 1 : 0, true);
    ASSERT_TRUE(waitFor([id] { return currentId() == id && !tvChanging(); }));
  }

  // Present "News" 10:00-10:30 with a long text, following "Film" 10:30-12:00; none for channel 12.
  static int events(const Channel* channel, int, BarEvent out[2]) {
    if (channel->serial == 12) return 0;
    out[0].valid = out[1].valid = true;
    out[0].title = u"News";
    out[0].text = u"one two three four five six seven eight nine ten";
    out[0].start = 36000;
    out[0].duration = 1800;
    out[1].title = u"Film";
    out[1].text = u"A film";
    out[1].start = 37800;
    out[1].duration = 5400;
    return 2;
  }

  Desktop* desktop = nullptr;
};
