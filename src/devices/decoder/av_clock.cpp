#include "devices/decoder/av_clock.h"

#include <algorithm>

#include "devices/decoder/pes_assembler.h"

namespace {

constexpr int64_t kSecond90k = 90000;
constexpr int64_t kFarAhead90k = 3 * kSecond90k;  // further ahead than any multiplexer delay

}  // namespace

void AvClock::anchor(int64_t time90k, int64_t nowUs) {
  anchored_ = true;
  base90k_ = time90k;
  baseUs_ = nowUs;
}

int64_t AvClock::time90k(int64_t nowUs) const { return base90k_ + (nowUs - baseUs_) * 9 / 100; }

void AvClock::onPcr(int64_t pcr, bool discontinuity, int64_t nowUs) {
  bool jump = lastPcr_ != INT64_MIN && (pcr < lastPcr_ || pcr - lastPcr_ > kSecond90k);
  lastPcr_ = pcr;
  if (!anchored_)
    anchor(pcr, nowUs);
  else if (discontinuity || jump)
    rebase_ = true;
}

int64_t AvClock::resolve(int64_t pts, int period90k, int64_t nowUs) {
  if (pts != kNoTimestamp) return pts;
  if (lastPts_ != INT64_MIN) return lastPts_ + (period90k > 0 ? period90k : 3600);
  // Nothing to time it by: due now.
  if (!anchored_) anchor(0, nowUs);
  return time90k(nowUs);
}

FrameDue AvClock::frame(int64_t pts, int period90k, int64_t nowUs, int64_t* waitUs) {
  *waitUs = 0;
  if (period90k <= 0) period90k = 3600;
  // In display order time stamps only grow: a step back (a looped file without a PCR) or a leap
  // ahead is a new time base.
  bool ptsJump = lastPts_ != INT64_MIN && (pts < lastPts_ - period90k || pts > lastPts_ + kFarAhead90k);
  lastPts_ = pts;
  if (!anchored_) {
    anchor(pts, nowUs);
    return FrameDue::Show;
  }
  int64_t ahead = pts - time90k(nowUs);
  if (rebase_ || ptsJump || ahead > kFarAhead90k || ahead < -kFarAhead90k) {
    // Due one period after the last picture shown, or now.
    rebase_ = false;
    int64_t dueUs = lastShownUs_ == INT64_MIN ? nowUs : std::max(nowUs, lastShownUs_ + period90k * 100 / 9);
    anchor(pts, dueUs);
    ahead = pts - time90k(nowUs);
  }
  if (ahead > 0) {
    *waitUs = ahead * 100 / 9;
    return FrameDue::Wait;
  }
  return ahead < -period90k ? FrameDue::Drop : FrameDue::Show;
}
