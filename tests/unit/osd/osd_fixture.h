#pragma once
// The manager on the headless screen with the build's theme and texts: the receiver on, tuner devices
// whose lock the test sets, recording-code doubles, and the pools checked back at the end.
#include <atomic>
#include <utility>  // the doubles below use std::exchange

#include "app/osd/osd_hooks.h"
#include "app/osd/osd_manager.h"
#include "unit/tv/tv_doubles.h"
#include "unit/windows/windows_fixture.h"

class LockDevices : public RecordingDevices {
 public:
  using RecordingDevices::RecordingDevices;
  std::atomic<bool> lock{true};
  bool locked(int) override { return lock; }
};

// What the recording-code doubles answer.
struct RecordingDouble {
  bool recording = false, playback = false, timeshift = false;
  int64_t nextTimer = -1;
};
RecordingDouble& recordingDouble();

class OsdTest : public WindowsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The shown notice's code (-1 none) after running the queued events.
  int32_t shown();
  bool pending(int32_t code) const { return (m->notices.rows[code].flags & kNoticePending) != 0; }
  void post(int32_t kind, intptr_t p1 = 0, intptr_t p2 = 0);

  CallLog log;
  LockDevices devices{log};
  OSDManager* m = nullptr;
  int64_t objectsBefore = 0, appBefore = 0;
};
