#include "devices/decoder/presentation_clock.h"

#include <algorithm>
#include <cstdlib>

#include "devices/decoder/pes_assembler.h"

namespace {

constexpr int64_t kLeap90k = 3 * 90000;     // a PCR or time stamp this far ahead is a new time base
constexpr int64_t kFarAway90k = 10 * 90000;  // a frame this far from the clock re-anchors it
constexpr int64_t kMaxPcrStep90k = 9000;     // PCRs come at least every 100 ms
constexpr int64_t kJoinAhead90k = 22500;     // where a joining path's first time stamp is looked for

PresentationClock g_clocks[2];

}  // namespace

PresentationClock& presentationClock(int output) { return g_clocks[output == 1 ? 1 : 0]; }

void PresentationClock::restart(int64_t key) {
  std::lock_guard guard(lock_);
  key_ = key;
  ++generation_;
  anchored_ = false;
  base90k_ = baseUs_ = 0;
  latest_ = 0;
  std::fill(std::begin(offsets_), std::end(offsets_), 0);
}

int64_t PresentationClock::key() const {
  std::lock_guard guard(lock_);
  return key_;
}

void PresentationClock::join(ClockCursor& c) {
  if (c.generation == generation_) return;
  c = ClockCursor{};
  c.generation = generation_;
  c.pcrSegment = c.ptsSegment = -1;
}

// A path that joins a running clock places itself by its first value: in the kept segment where it
// lies nearest to `target` on the timeline (the clock's present time for a PCR, a little ahead of it
// for a time stamp). Loops repeat their values; the present time tells them apart.
void PresentationClock::place(ClockCursor& c, int64_t raw, int64_t target) {
  if (c.pcrSegment >= 0) return;
  int64_t best = latest_;
  if (anchored_) {
    for (int64_t s = latest_; s >= 0 && s > latest_ - kSegments; --s)
      if (std::abs(raw + offset(s) - target) < std::abs(raw + offset(best) - target)) best = s;
  }
  c.pcrSegment = c.ptsSegment = best;
}

void PresentationClock::anchor(int64_t t, int64_t nowUs) {
  anchored_ = true;
  base90k_ = t;
  baseUs_ = nowUs;
}

void PresentationClock::open(int64_t segment, int64_t raw, int64_t continued) {
  if (segment <= latest_) return;  // another path saw this break first
  offsets_[segment % kSegments] = continued - raw;
  latest_ = segment;
}

void PresentationClock::onPcr(ClockCursor& c, int64_t pcr, bool discontinuity, int64_t nowUs) {
  std::lock_guard guard(lock_);
  join(c);
  place(c, pcr, time90k(nowUs));
  if (c.lastPcr != INT64_MIN && (discontinuity || pcr < c.lastPcr || pcr - c.lastPcr > kLeap90k)) {
    int64_t next = c.pcrSegment + 1;
    open(next, pcr, c.lastPcr + offset(c.pcrSegment) + c.pcrStep);
    c.pcrSegment = next;
    c.pcrStep = 0;
  } else if (c.lastPcr != INT64_MIN) {
    c.pcrStep = std::min(pcr - c.lastPcr, kMaxPcrStep90k);
  }
  c.lastPcr = pcr;
  if (!anchored_) anchor(pcr + offset(c.pcrSegment), nowUs);
}

int64_t PresentationClock::resolve(ClockCursor& c, int64_t pts, int period90k, int64_t nowUs) {
  std::lock_guard guard(lock_);
  join(c);
  int64_t period = period90k > 0 ? period90k : 3600;
  if (pts == kNoTimestamp) {
    if (c.lastPts != INT64_MIN) {
      if (c.lastRaw != INT64_MIN) c.lastRaw += period;
      return c.lastPts += period;
    }
    // Nothing to time it by: due now.
    if (!anchored_) anchor(0, nowUs);
    place(c, time90k(nowUs), time90k(nowUs));
    return c.lastPts = time90k(nowUs);
  }
  place(c, pts, time90k(nowUs) + kJoinAhead90k);
  // In presentation order time stamps only grow: a step back (a looped file, the 33-bit wrap) or a
  // leap ahead is a new time base. After a PCR break this path has not met in its time stamps yet,
  // any step ahead of more than two periods is that break.
  bool pending = c.pcrSegment > c.ptsSegment;
  int64_t leap = pending ? 2 * period : kLeap90k;
  if (c.lastRaw != INT64_MIN && (pts < c.lastRaw - period || pts > c.lastRaw + leap)) {
    int64_t next = c.ptsSegment + 1;
    open(next, pts, c.lastPts + period);
    c.ptsSegment = next;
  }
  c.lastRaw = pts;
  return c.lastPts = pts + offset(c.ptsSegment);
}

FrameDue PresentationClock::frame(ClockCursor& c, int64_t t, int period90k, int64_t nowUs, int64_t* waitUs) {
  std::lock_guard guard(lock_);
  join(c);
  *waitUs = 0;
  if (period90k <= 0) period90k = 3600;
  if (!anchored_) {
    anchor(t, nowUs);
    return FrameDue::Show;
  }
  int64_t ahead = t - time90k(nowUs);
  if (ahead > kFarAway90k || ahead < -kFarAway90k) {
    anchor(t, nowUs);
    ahead = 0;
  }
  if (ahead > 0) {
    *waitUs = ahead * 100 / 9;
    return FrameDue::Wait;
  }
  return ahead < -period90k ? FrameDue::Drop : FrameDue::Show;
}

int64_t PresentationClock::lateness90k(int64_t t, int64_t atUs) const {
  std::lock_guard guard(lock_);
  return anchored_ ? time90k(atUs) - t : 0;
}
