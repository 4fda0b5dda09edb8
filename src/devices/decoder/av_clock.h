#pragma once
// One decoder path's view of its presentation clock: the shared clock of the stream it presents
// (the main picture's, for its sound) while that clock presents the same stream, else a clock of its
// own. The path that owns the shared clock (the picture) restarts it for each stream it starts.
// Not shared between tasks: the decoder task that owns it is its only user (the clocks it reads
// are, and lock themselves).
#include <cstdint>

#include "devices/decoder/presentation_clock.h"

class AvClock {
 public:
  // Standalone, on the path's own clock.
  void reset() { follow(nullptr, 0, false); }
  // Follows `shared` while it presents stream `key` (a tuner and its PCR PID); the owner restarts it.
  void follow(PresentationClock* shared, int64_t key, bool owner);
  void onPcr(int64_t pcr90k, bool discontinuity, int64_t nowUs) {
    clock().onPcr(cursor_, pcr90k, discontinuity, nowUs);
  }
  // The time base packets arrive in now: pass it with each PES's first packet, and back to stamp().
  int64_t segment() {
    clock();
    return cursor_.pcrSegment;
  }
  int64_t stamp(int64_t pts, int64_t segment, int64_t nowUs) { return clock().stamp(cursor_, pts, segment, nowUs); }
  int64_t resolve(int64_t t, int period90k, int64_t nowUs) { return clock().resolve(cursor_, t, period90k, nowUs); }
  FrameDue frame(int64_t t, int period90k, int64_t nowUs, int64_t* waitUs) {
    PresentationClock& c = clock();
    return c.frame(cursor_, t, period90k, nowUs, waitUs, owner_ || !onShared_);
  }
  int64_t lateness90k(int64_t t, int64_t atUs) { return clock().lateness90k(t, atUs); }
  bool onShared() const { return onShared_; }

 private:
  PresentationClock& clock();

  PresentationClock own_;
  PresentationClock* shared_ = nullptr;
  int64_t key_ = 0;
  bool owner_ = false;
  bool onShared_ = false;
  ClockCursor cursor_;
};
