#include "unit/osd/osd_fixture.h"

#include "broadcast/tv/tv_control.h"
#include "gui/core/event_manager.h"
#include "runtime/input/input.h"
#include "runtime/pool.h"

RecordingDouble& recordingDouble() {
  static RecordingDouble d;
  return d;
}

void OsdTest::SetUp() {
  // Counted from before the theme and texts, and checked after they are gone again (the looks a
  // screen creates on first use live until then). A first round brings up what the toolkit keeps for
  // the life of the process.
  static bool warmedUp = false;
  if (!warmedUp) {
    warmedUp = true;
    WindowsTest::SetUp();
    power_setOn(1);
    appGetOSDManager();
    osdManagerDestroy();
    WindowsTest::TearDown();
  }
  objectsBefore = pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse;
  appBefore = pool_stats(POOL_FTA_APPLICATION).bytesInUse;
  WindowsTest::SetUp();
  recordingDouble() = {};
  OsdRecordingQueries q;
  q.recordingRuns = [] { return recordingDouble().recording; };
  q.playbackRuns = [] { return recordingDouble().playback; };
  q.playbackIsTimeshift = [] { return recordingDouble().timeshift; };
  q.secondsToNextTimer = [] { return recordingDouble().nextTimer; };
  osd_setRecordingQueries(q);
  tvSetDevices(&devices);
  power_setOn(1);
  m = appGetOSDManager();
  ASSERT_NE(m, nullptr);
  desktopShowAndFocus(desktop, m);
  cycles(1);
}

void OsdTest::TearDown() {
  osdManagerDestroy();
  osd_setRecordingQueries({});
  tvSetDevices(nullptr);
  power_setOn(1);
  WindowsTest::TearDown();
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse, objectsBefore);
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION).bytesInUse, appBefore);
}

int32_t OsdTest::shown() {
  cycles(1);
  return noticeShownCode(m->notices);
}

void OsdTest::post(int32_t kind, intptr_t p1, intptr_t p2) {
  EventPayload p;
  p.word[0] = p1;
  p.word[1] = p2;
  eventPost(nullptr, kind, &p);
}
