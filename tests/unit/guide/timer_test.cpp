// Timers made from guide events: targets and margins, removal by the same target, another target
// made anew (and saved), and the refusals with their texts.
#include <gtest/gtest.h>

#include "app/guide/guide_timer.h"
#include "gui/theme/string_ids.h"
#include "guide_fixture.h"
#include "store/config/config.h"

namespace {

// Adds channel 8 as a radio channel, whose timers the first test expects to have mediaVariant 1.
// Margins are 5 minutes before and 10 after.
class GuideTimers : public GuideTest {
 protected:
  void SetUp() override {
    Channel* radio = makeChannel(8, 1, 1, u"Radio", true);
    Records<Channel>::add(radio);
    setMargins(5, 10);
  }
  // One case installs a recording check that always reports a recording. Clearing it here stops it
  // from leaking into later tests.
  void TearDown() override { guideSetRecordingCheck(nullptr); }
  // Edits a copy of the configuration, stores it, then frees the copy.
  static void setMargins(uint32_t before, uint32_t after) {
    Configuration* c = configCopy();
    c->marginBefore = before;
    c->marginAfter = after;
    configStore(c);
    object_delete(c);
  }
  // Returns an empty TimerValues when the list is empty, so a failed count check does not go on to
  // index an empty vector.
  static TimerValues only() {
    std::vector<TimerValues> all = timerListFuture(kT0);
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? TimerValues{} : all[0];
  }
  // Builds a fresh event on each call, so two calls with the same channel and id act like the same
  // guide event being chosen again.
  GuideTimerResult timerFor(uint32_t channel, uint16_t id, int64_t start, int64_t minutes, int target) {
    DVBEvent* e = event(channel, id, start, minutes, u"Film");
    GuideTimerResult r = guideTimerForEvent(e, target);
    eventDelete(e);
    return r;
  }
};

TEST_F(GuideTimers, TargetsMarginsRemovalAndANewTargetThatIsSaved) {
  // A radio channel's timer is a radio one.
  ASSERT_EQ(timerFor(8, 3, kT0 + 3600, 30, kGuideSwitch), kGuideTimerMade);
  EXPECT_EQ(only().mediaVariant, 1u);
  ASSERT_EQ(timerFor(8, 3, kT0 + 3600, 30, kGuideSwitch), kGuideTimerRemoved);

  ASSERT_EQ(timerFor(1, 7, kT0 + 3600, 30, kGuideRecordDisk), kGuideTimerMade);
  TimerValues t = only();
  EXPECT_EQ(t.kind, kTimerRecordOrSwitch);
  EXPECT_EQ(t.origin, kTimerOriginUser);
  EXPECT_EQ(t.repeat, kRepeatOnce);
  EXPECT_EQ(t.channelId, 1u);
  EXPECT_EQ(t.eventId, 7);
  EXPECT_EQ(t.name, u"Film");
  EXPECT_EQ(t.target, kTimerToDisk);
  // The 5-minute margin before: kT0 + 3600 − 300 = kT0 + 3300.
  EXPECT_EQ(t.start, kT0 + 3600 - 5 * 60);
  // Both margins are added: 1800 + 300 + 600 = 2700 seconds.
  EXPECT_EQ(t.duration, 1800 + 15 * 60);
  const uint32_t id = t.id;

  // Switch instead: the margins go, the timer keeps its id and the file says so.
  ASSERT_EQ(timerFor(1, 7, kT0 + 3600, 30, kGuideSwitch), kGuideTimerRetargeted);
  // Closes the stores before reading, so the checks below see what was saved, not only what is
  // held in memory.
  repositoryCloseAll();
  t = only();
  EXPECT_EQ(t.id, id);
  EXPECT_EQ(t.target, kTimerSwitchOnly);
  EXPECT_EQ(t.start, kT0 + 3600);
  EXPECT_EQ(t.duration, 1800);
  // And back to a recording on the USB store: the margins come back.
  ASSERT_EQ(timerFor(1, 7, kT0 + 3600, 30, kGuideRecordUsb), kGuideTimerRetargeted);
  // Start goes back to kT0 + 3300 because a recording target brings the margins back.
  EXPECT_EQ(only().start, kT0 + 3600 - 5 * 60);

  // The same target again removes it, in the file too.
  ASSERT_EQ(timerFor(1, 7, kT0 + 3600, 30, kGuideRecordUsb), kGuideTimerRemoved);
  repositoryCloseAll();
  EXPECT_EQ(timerCount(), 0);
}

TEST_F(GuideTimers, RefusalsSayWhy) {
  struct Case {
    const char* name;
    void (*before)();
    int64_t start;
    int target;
    GuideTimerResult result;
    int32_t text;
  };
  // With the disk target, kT0 + 120 less the 5-minute margin is kT0 − 180, before kT0, so the
  // event counts as started. A switch timer has no margin and stays at kT0 + 120, which is allowed
  // and has no text (0).
  const Case cases[] = {
      {"started", [] {}, kT0 - 60, kGuideSwitch, kGuideTimerStarted, STR_GUIDE_STARTED},
      {"the margin moves the start into the past", [] {}, kT0 + 120, kGuideRecordDisk, kGuideTimerStarted,
       STR_GUIDE_STARTED},
      {"a switch timer has no margin", [] {}, kT0 + 120, kGuideSwitch, kGuideTimerMade, 0},
      {"overlaps a stored timer", [] { store(makeTimer(50, kT0 + 3000, 1800)); }, kT0 + 3600, kGuideSwitch,
       kGuideTimerConflict, STR_GUIDE_CONFLICT},
      {"overlaps only through the margins",
       [] {
         // Channel 2 runs from kT0 + 5400; with margins its timer starts at kT0 + 5100. The tested
         // event ends at kT0 + 5400 plus 10 minutes, which is kT0 + 6000. The events only touch,
         // but the spans with margins overlap.
         DVBEvent* next = event(2, 9, kT0 + 5400, 30);
         ASSERT_EQ(guideTimerForEvent(next, kGuideRecordDisk), kGuideTimerMade);
         eventDelete(next);
       },
       kT0 + 3600, kGuideRecordDisk, kGuideTimerMarginsOnly, STR_GUIDE_MARGINS_ONLY},
      {"a recording runs then", [] { guideSetRecordingCheck([](int64_t) { return true; }); }, kT0 + 3600, kGuideSwitch,
       kGuideTimerConflict, STR_GUIDE_CONFLICT},
  };
  for (const Case& k : cases) {
    // Starts a day back to clear timers left by the previous case. timerGet may return an empty
    // reference, and then nothing is removed.
    for (const TimerValues& t : timerListFuture(kT0 - 86400))
      if (RecordRef<Timer> stored = timerGet(t.id)) timerRemove(stored.get());
    guideSetRecordingCheck(nullptr);
    k.before();
    const int before = timerCount();
    const GuideTimerResult r = timerFor(1, 7, k.start, 30, k.target);
    EXPECT_EQ(r, k.result) << k.name;
    EXPECT_EQ(guideTimerRefusalText(r), k.text) << k.name;
    // Only a made timer adds one; every refusal must leave the count unchanged.
    EXPECT_EQ(timerCount(), before + (r == kGuideTimerMade ? 1 : 0)) << k.name;
  }
}

TEST_F(GuideTimers, ARefusedNewTargetKeepsTheOldTimer) {
  // A switch at kT0 + 180 is in the future. A disk recording would start at kT0 − 120, so the
  // retarget is refused and the existing switch timer must stay.
  ASSERT_EQ(timerFor(1, 7, kT0 + 180, 30, kGuideSwitch), kGuideTimerMade);
  // A recording would start five minutes earlier, before now.
  EXPECT_EQ(timerFor(1, 7, kT0 + 180, 30, kGuideRecordDisk), kGuideTimerStarted);
  EXPECT_EQ(only().target, kTimerSwitchOnly);
}

}  // namespace
