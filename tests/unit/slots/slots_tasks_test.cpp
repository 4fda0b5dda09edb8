// Slots changed from two tasks at once (the scheduler and the GUI, say) while a third reads them: each
// recording gets a slot of its own and every stop frees exactly the slot it started.
#include <gtest/gtest.h>

#include <thread>

#include "slots_fixture.h"

namespace {

using SlotsTasks = SlotsTest;

TEST_F(SlotsTasks, TwoTasksStartAndStopRecordingsOnOnePath) {
  watch(13);
  constexpr int kRounds = 40;
  // Two channels of one multiplex, not the one on air: both recordings share the second path's slots.
  TvRecording& first = recording(1, 11, kRecTimer);
  TvRecording& second = recording(2, 12, kRecTimer);
  std::atomic<int> failures{0};
  std::atomic<bool> done{false};
  auto run = [&](TvRecording& r) {
    for (int i = 0; i < kRounds; ++i) {
      TvRecording copy = r;
      if (tvRecordStart(copy, false, kRecTimer, nullptr) != 1) ++failures;
      if (!tvRecordingInSlotWithId(r.id)) ++failures;
      if (tvRecordStop(&copy, false, true) != 1) ++failures;
    }
  };
  std::thread reader([&] {
    while (!done) {
      for (int slot = 0; slot < 4; ++slot) {
        TvSlotView view;
        if (tvSlotView(slot, &view) && view.kind != kRecFree && view.recordingId != 1 && view.recordingId != 2)
          ++failures;
      }
      tvAnyRecording();
      tvOtherRecording();
    }
  });
  std::thread a(run, std::ref(first)), b(run, std::ref(second));
  a.join();
  b.join();
  done = true;
  reader.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(tvSlotKind(2), kRecFree);
  EXPECT_EQ(tvSlotKind(3), kRecFree);
  EXPECT_FALSE(tvPath(1)->recording);
  EXPECT_TRUE(log.with("av ").empty());
  DvrSlot s;
  for (int32_t h = 0; h < kDvrSlots; ++h) EXPECT_FALSE(dvr_slot(h, &s));
}

// A hook of the recorder or the on-screen manager may take the toolkit lock, which a painting task
// holds while it asks TV control: TV control never calls one with its own lock held.
TEST_F(SlotsTasks, HooksAreCalledWithTheLockLetGo) {
  watch(11);
  static std::atomic<int> hookCalls{0}, underLock{0};
  static auto check = [] {
    ++hookCalls;
    std::thread probe([] {
      TvMutex& lock = tvInstance()->lock;
      if (lock.try_lock())
        lock.unlock();
      else
        ++underLock;
    });
    probe.join();
  };
  TvRecorder r = tvRecorder();
  r.writeMetadata = [](const TvRecording&) { check(); };
  r.indication = [](bool) { check(); };
  r.playerStop = [] { check(); };
  r.refresh = [] { check(); };
  r.closeFile = [](int32_t) { check(); };
  tvSetRecorder(r);
  TvHooks hooks = tvHooks();
  hooks.notice = [](int, int) { check(); };
  tvSetHooks(hooks);
  // In standby, a timer recording of the channel on air, shortened on the USB store: notice 18, its
  // metadata written twice, the recording indication; then stopped with the main picture.
  power = false;
  TvRecording& rec = recording(1, 11, kRecTimer, std::string(kTvUsbRoot) + "/PVR/rec.ts");
  rec.duration = rec.plannedDuration = 7200;
  ASSERT_EQ(tvRecordStart(rec, false, kRecTimer, nullptr), 1);
  ASSERT_EQ(tvRecordStop(&rec, false, true), 1);
  EXPECT_GE(hookCalls, 7);
  EXPECT_EQ(underLock, 0);
}

}  // namespace

// Standby turns an instant recording into a timer recording under the slot lock while the scheduler
// reads the kinds of the running recordings from its own task, without that lock.
TEST_F(SlotsTasks, StandbyChangesAKindTheSchedulerReads) {
  watch(11);
  ASSERT_EQ(tvRecordStart(recording(1, 11, kRecInstant), false, kRecInstant, nullptr), 1);
  TvRecordingRef r = find(1);
  ASSERT_TRUE(r);
  std::atomic<bool> done{false};
  std::atomic<int> odd{0};
  std::thread scheduler([&] {
    while (!done)
      if (int kind = r->kind; kind != kRecInstant && kind != kRecTimer) ++odd;
  });
  tvPrepareStandby();
  done = true;
  scheduler.join();
  EXPECT_EQ(odd, 0);
  EXPECT_EQ(int(r->kind), kRecTimer);
}
