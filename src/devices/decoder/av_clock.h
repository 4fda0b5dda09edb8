#pragma once
// The presentation clock of a decoder: the stream's time (90 kHz) running with the wall clock from an
// anchor, and when each decoded frame is due. The first PCR anchors the clock, so pictures wait out
// the multiplexer's delay as on a receiver; without a PCR the first picture anchors it. A time-base
// break (a PCR with its discontinuity flag, a PCR step backwards or over a second, or a time stamp far
// from the clock, as at the wrap of a looped file) re-bases the clock so that playback runs on without
// a gap. Times are passed in, so the rules can be checked without waiting.
// Not shared between tasks: the decoder task that owns it is its only user.
#include <climits>
#include <cstdint>

enum class FrameDue { Show, Wait, Drop };

class AvClock {
 public:
  void reset() { *this = AvClock{}; }
  void onPcr(int64_t pcr90k, bool discontinuity, int64_t nowUs);
  bool anchored() const { return anchored_; }
  // The stream time now; meaningful once anchored.
  int64_t time90k(int64_t nowUs) const;
  // The presentation time of a frame: its time stamp, or without one (kNoTimestamp) the last one
  // plus a period.
  int64_t resolve(int64_t pts, int period90k, int64_t nowUs);
  // A frame with presentation time pts (resolved): Show now, Wait for *waitUs and ask again, or Drop
  // it when it is more than a frame late. `period90k` is the frame period.
  FrameDue frame(int64_t pts, int period90k, int64_t nowUs, int64_t* waitUs);
  // The frame passed last to frame() was shown at nowUs.
  void shown(int64_t nowUs) { lastShownUs_ = nowUs; }
  int64_t lastPts() const { return lastPts_; }

 private:
  void anchor(int64_t time90k, int64_t nowUs);

  bool anchored_ = false;
  bool rebase_ = false;  // at the next frame
  int64_t base90k_ = 0;
  int64_t baseUs_ = 0;
  int64_t lastPcr_ = INT64_MIN;
  int64_t lastPts_ = INT64_MIN;
  int64_t lastShownUs_ = INT64_MIN;
};
