// The scheduler task against a clock the test sets: a timer fires once and on time, in standby as
// when on, after a restart, and a daily timer missed while the receiver was off fires the next day;
// the end of a running recording is announced with no timer waiting, and only once per 5 s.
#include "pvr/timers/scheduler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "gui/core/app_events.h"
#include "gui/core/ui_event.h"
#include "pvr/timers/time_events.h"
#include "pvr/timers/timer_handlers.h"
#include "pvr/timers/timer_hooks.h"
#include "runtime/time/mjd.h"
#include "support/tasks.h"
#include "timers_fixture.h"

namespace {

// The fixture registers testHandler for this kind, so timers built by testTimer reach it when they
// fire.
constexpr uint32_t kTestKind = 5;  // a kind only this test handles

// Holds state shared between the scheduler task, which writes through the hooks, and the test
// thread. Every access takes lock. The fields mean: fired, the handler calls; recordings, the
// recorder.start calls; posts, the ui.post calls; questions, the number of ui.ask calls; answer,
// what ask returns; on, what powerOn reports; running, what recorder.running returns.
struct Seen {
  std::mutex lock;
  std::vector<std::pair<uint32_t, int64_t>> fired;  // timer id, clock then
  std::vector<std::pair<int, int>> recordings;      // timer id, recording kind
  std::vector<std::pair<int32_t, intptr_t>> posts;
  int questions = 0;
  int answer = 0;
  bool on = true;
  std::vector<TimerRunningRecording> running;
};
Seen g_seen;

// Called on the scheduler task. It logs the id with the test clock at that moment, so a test can
// check the timer fired at its exact start.
int testHandler(const TimerValues& t) {
  std::lock_guard guard(g_seen.lock);
  g_seen.fired.push_back({t.id, g_testNow.load()});
  return 1;
}

size_t firedCount() {
  std::lock_guard guard(g_seen.lock);
  return g_seen.fired.size();
}

// Counts the posts of one event kind seen so far, under the lock.
size_t postsOf(int32_t kind) {
  std::lock_guard guard(g_seen.lock);
  size_t n = 0;
  for (auto& p : g_seen.posts) n += p.first == kind;
  return n;
}

class SchedulerTest : public TimersTest {
 protected:
  // Resets everything a previous test left in g_seen, then installs the UI, recorder and handler
  // hooks before any timer is stored. It also adds channel 7, which the timers of these tests use;
  // channel 99 is left absent on purpose.
  SchedulerTest() {
    {
      std::lock_guard guard(g_seen.lock);
      g_seen.fired.clear();
      g_seen.recordings.clear();
      g_seen.posts.clear();
      g_seen.running.clear();
      g_seen.questions = 0;
      g_seen.answer = 0;
      g_seen.on = true;
    }
    TimerUi ui;
    ui.powerOn = [] {
      std::lock_guard guard(g_seen.lock);
      return g_seen.on;
    };
    ui.ask = [](const char16_t*, int) {
      std::lock_guard guard(g_seen.lock);
      ++g_seen.questions;
      return g_seen.answer;
    };
    ui.flush = [](int) {};
    ui.post = [](int32_t kind, intptr_t p1) {
      std::lock_guard guard(g_seen.lock);
      g_seen.posts.push_back({kind, p1});
    };
    timersSetUi(ui);
    TimerRecorder recorder;
    recorder.start = [](const TimerValues& t, int kind, const char*) {
      std::lock_guard guard(g_seen.lock);
      g_seen.recordings.push_back({static_cast<int>(t.id), kind});
      return 0;
    };
    // Copies at most max of the listed running recordings into out and returns how many were
    // copied.
    recorder.running = [](TimerRunningRecording* out, int max) {
      std::lock_guard guard(g_seen.lock);
      int n = 0;
      for (auto& r : g_seen.running)
        if (n < max) out[n++] = r;
      return n;
    };
    timersSetRecorder(recorder);
    schedulerSetHandler(kTestKind, testHandler);
    auto* channel = recordNew<Channel>(7);
    Records<Channel>::add(channel);
  }
  // The task is stopped before the hooks are cleared, so a pass still under way cannot call a hook
  // that is being removed.
  ~SchedulerTest() override {
    schedulerStop();
    schedulerSetHandler(kTestKind, nullptr);
    timersSetUi({});
    timersSetRecorder({});
  }

  // Wakes the task and waits until a whole pass has begun after the wake: the pass under way ends on
  // the first message, the next one finds the second waiting.
  static void wakeAndSettle() {
    if (!schedulerRunning()) {
      schedulerWake();
      ASSERT_TRUE(eventually([] { return schedulerRunning(); }));
    }
    // Each wake starts at least one pass. Waiting for two more than the count seen before means a
    // pass began after this call.
    uint64_t before = schedulerPasses();
    schedulerWake();
    schedulerWake();
    ASSERT_TRUE(eventually([&] { return schedulerPasses() >= before + 2; }));
  }
  // A 60 s timer of kTestKind, so its firing is seen through testHandler.
  static Timer* testTimer(uint32_t id, int64_t start, uint16_t repeat = 0) {
    Timer* t = makeTimer(id, start, 60, repeat);
    t->kind = kTestKind;
    return t;
  }
};

// The timer is due 60 s ahead. A settled pass at start − 1 must not fire it; at start it fires
// once. Two further settled passes prove it does not fire again, and the stored one-off timer has
// been removed.
TEST_F(SchedulerTest, FiresOnceAndOnTime) {
  const int64_t start = g_testNow + 60;
  store(testTimer(1, start));
  wakeAndSettle();
  g_testNow = start - 1;
  wakeAndSettle();
  EXPECT_EQ(firedCount(), 0u) << "not before its start";
  g_testNow = start;
  schedulerWake();
  ASSERT_TRUE(eventually([] { return firedCount() == 1; }));
  wakeAndSettle();
  wakeAndSettle();
  std::lock_guard guard(g_seen.lock);
  ASSERT_EQ(g_seen.fired.size(), 1u) << "once";
  EXPECT_EQ(g_seen.fired[0], std::make_pair(1u, start));
  EXPECT_FALSE(timerGet(1)) << "a once-timer goes when it fires";
}

// Both timers fire at start. The daily one moves on by 86400 s, and the mode-12 one is removed
// like a one-off. Reopening the repository shows that the new start was written out.
TEST_F(SchedulerTest, RepeatingAndUnknownModesFireOncePerOccurrence) {
  const int64_t start = g_testNow;
  store(testTimer(1, start, kRepeatDaily));
  store(testTimer(2, start, 12));  // an unknown mode acts as once
  wakeAndSettle();
  ASSERT_TRUE(eventually([] { return firedCount() == 2; }));
  wakeAndSettle();
  EXPECT_EQ(firedCount(), 2u);
  EXPECT_EQ(startOf(1), start + 86400);
  EXPECT_FALSE(timerGet(2));
  repositoryCloseAll();
  EXPECT_EQ(startOf(1), start + 86400) << "the move was saved";
}

TEST_F(SchedulerTest, RecordsInStandbyWithoutAskingAndAsksWhenOn) {
  struct Case {
    bool on;
    uint32_t origin;
    int answer;
    bool asked;
    int recordingKind;  // 0: none started
  };
  // Traced per row. Off, user origin: no question, recording kind 3. On, answer 0: asked,
  // recording kind 3. On, answer 1: asked, nothing recorded. On, record-key origin: no question,
  // recording kind 4.
  const Case cases[] = {
      {false, kTimerOriginUser, 1, false, 3},
      {true, kTimerOriginUser, 0, true, 3},
      {true, kTimerOriginUser, 1, true, 0},
      {true, kTimerOriginRecordKey, 1, false, 4},
  };
  uint32_t id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    {
      std::lock_guard guard(g_seen.lock);
      g_seen.on = c.on;
      g_seen.answer = c.answer;
      g_seen.questions = 0;
      g_seen.recordings.clear();
    }
    // The timer records to disk on channel 7, which the fixture added. Its removal shows it fired,
    // and the extra settle lets the recording hook calls finish before they are read.
    Timer* t = makeTimer(id, g_testNow, 60, 0, 7, kTimerToDisk);
    t->origin = c.origin;
    store(t);
    wakeAndSettle();
    ASSERT_TRUE(eventually([&] { return !timerGet(id); }));
    wakeAndSettle();
    std::lock_guard guard(g_seen.lock);
    EXPECT_EQ(g_seen.questions > 0, c.asked);
    if (c.recordingKind) {
      ASSERT_EQ(g_seen.recordings.size(), 1u);
      EXPECT_EQ(g_seen.recordings[0], std::make_pair(static_cast<int>(id), c.recordingKind));
    } else {
      EXPECT_TRUE(g_seen.recordings.empty());
    }
    ++id;
  }
}

// Channel 99 does not exist. The weekly timer is moved on a week, and no recording is started.
TEST_F(SchedulerTest, ATimerOfAChannelThatIsGoneIsDropped) {
  store(makeTimer(3, g_testNow, 60, kRepeatWeekly, 99, kTimerToDisk));
  wakeAndSettle();
  ASSERT_TRUE(eventually([] { return startOf(3) == g_testNow + 7 * 86400; }));
  std::lock_guard guard(g_seen.lock);
  EXPECT_TRUE(g_seen.recordings.empty());
}

// On restart the clock reads closedAt + 7400. Timer 2 is 100 s late and fires. Daily timer 1 is
// 3800 s late; the purge moves it to closedAt + 3600 + 86400 without firing it, and it fires once
// that time comes.
TEST_F(SchedulerTest, AfterARestartDueTimersFireAndMissedDailyOnesFireTheNextDay) {
  const int64_t closedAt = g_testNow;
  store(testTimer(1, closedAt + 3600, kRepeatDaily));  // due while the receiver is closed
  store(testTimer(2, closedAt + 7200 + 100));          // due just before the restart
  schedulerStop();
  repositoryCloseAll();
  // The receiver comes back two hours later: start-up purges, then starts the task.
  g_testNow = closedAt + 7200 + 200;
  timerPurge(g_testNow);
  wakeAndSettle();
  ASSERT_TRUE(eventually([] { return firedCount() == 1; }));
  wakeAndSettle();
  {
    std::lock_guard guard(g_seen.lock);
    EXPECT_EQ(g_seen.fired[0].first, 2u) << "less than 300 s late: fires";
  }
  EXPECT_EQ(startOf(1), closedAt + 3600 + 86400) << "the missed daily timer waits for the next day";
  g_testNow = closedAt + 3600 + 86400;
  schedulerWake();
  ASSERT_TRUE(eventually([] { return firedCount() == 2; }));
  std::lock_guard guard(g_seen.lock);
  EXPECT_EQ(g_seen.fired[1], std::make_pair(1u, closedAt + 3600 + 86400));
}

// Recording 77 on channel 7 began 100 s ago and lasts 160 s, so it ends 60 s on. Before then
// nothing is posted. At the end one kAppRecordingTimeOver is posted. Three more passes add none,
// while 5 s later, with no wake, a second post follows. Its parameter is the recording id 77.
TEST_F(SchedulerTest, ARecordingEndIsAnnouncedWithoutTimersAndNotFlooded) {
  {
    std::lock_guard guard(g_seen.lock);
    g_seen.running.push_back({77, 7, g_testNow - 100, 160, kTimerRecording, false});
  }
  wakeAndSettle();
  EXPECT_EQ(postsOf(kAppRecordingTimeOver), 0u);
  g_testNow = g_testNow + 60;  // the recording's end
  schedulerWake();
  ASSERT_TRUE(eventually([] { return postsOf(kAppRecordingTimeOver) == 1; }));
  // Still running (the manager has not stopped it yet): the task waits instead of posting again.
  uint64_t passes = schedulerPasses();
  ASSERT_TRUE(eventually([&] { return schedulerPasses() >= passes + 3; }));
  EXPECT_EQ(postsOf(kAppRecordingTimeOver), 1u);
  g_testNow = g_testNow + 5;
  ASSERT_TRUE(eventually([] { return postsOf(kAppRecordingTimeOver) == 2; }));
  std::lock_guard guard(g_seen.lock);
  EXPECT_EQ(g_seen.posts.back().second, 77);
}

TEST_F(SchedulerTest, AStandbyTimerAsksWhenOnThenPostsStandby) {
  struct Case {
    bool on;
    int answer;
    bool asked;
    bool standby;
  };
  // Traced per row. On with answer 0: asked, then standby is posted. On with answer 1: asked, no
  // standby. Off: neither asked nor posted.
  const Case cases[] = {{true, 0, true, true}, {true, 1, true, false}, {false, 0, false, false}};
  uint32_t id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    {
      std::lock_guard guard(g_seen.lock);
      g_seen.on = c.on;
      g_seen.answer = c.answer;
      g_seen.questions = 0;
      g_seen.posts.clear();
    }
    Timer* t = makeTimer(id, g_testNow, 0);
    t->kind = kTimerStandby;
    store(t);
    wakeAndSettle();
    ASSERT_TRUE(eventually([&] { return !timerGet(id); }));
    wakeAndSettle();
    EXPECT_EQ(postsOf(kEventStandbyEntered), c.standby ? 1u : 0u);
    std::lock_guard guard(g_seen.lock);
    EXPECT_EQ(g_seen.questions > 0, c.asked);
    ++id;
  }
}

TEST_F(SchedulerTest, ACalendarEntryOfTodayIsRemindedOnce) {
  // Reminders are remembered for the run: each repetition of this test takes a day of its own.
  static int round = 0;
  g_testNow = g_testNow + 86400 * ++round;
  // The day key is the MJD of the local date, the clock plus the offset. Entries 1, 2 and 3 are
  // yesterday, today and tomorrow. Two time events of code 1 must yield one prompt, and its
  // parameter is 2, today's entry.
  const uint32_t today = time_toMjd(g_testNow + g_testOffset);
  uint32_t id = 1;
  for (uint32_t day : {today - 1, today, today + 1}) {
    auto* e = recordNew<CalendarEntry>(id++);
    e->dayKey = day;
    ASSERT_EQ(Records<CalendarEntry>::add(e), 1);
  }
  timeEventHandle(1);
  timeEventHandle(1);
  ASSERT_EQ(postsOf(kAppTimerPrompt), 1u);
  std::lock_guard guard(g_seen.lock);
  for (auto& p : g_seen.posts) {
    if (p.first == kAppTimerPrompt) {
      EXPECT_EQ(p.second, 2);
    }
  }
}

}  // namespace
