#include "devices/decoder/presentation_clock.h"

#include <algorithm>
#include <cstdlib>

#include "devices/decoder/pes_assembler.h"

namespace {

// A PCR or time stamp this far ahead is a new time base; a frame this far from the clock re-anchors it.
constexpr int64_t kLeap90k = 3 * 90000;
constexpr int64_t kMaxPcrStep90k = 9000;  // PCRs come at least every 100 ms
constexpr int64_t kJoinAhead90k = 22500;  // where a joining path's first time stamp is looked for
constexpr int64_t kReorder90k = 45000;    // PES time stamps (in decoding order) step back less
constexpr int64_t kWrap90k = int64_t{1} << 33;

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

int64_t PresentationClock::stamp(ClockCursor& c, int64_t pts, int64_t segment, int64_t nowUs) {
  if (pts == kNoTimestamp) return pts;
  std::lock_guard guard(lock_);
  join(c);
  place(c, pts, time90k(nowUs) + kJoinAhead90k);
  int64_t t;
  if (c.lastPcr != INT64_MIN && segment >= 0) {
    segment = std::clamp(segment, std::max<int64_t>(latest_ - kSegments + 1, 0), latest_);
    c.ptsSegment = std::max(c.ptsSegment, segment);
    t = pts + offset(segment);
    // Time stamps run ahead of the PCR and wrap before it: the value nearest the PCR is meant.
    int64_t pcr = c.lastPcr + offset(c.pcrSegment);
    if (t < pcr - kWrap90k / 2) t += kWrap90k;
    if (t > pcr + kWrap90k / 2) t -= kWrap90k;
  } else {
    // No PCR: a step back (a looped file, the wrap) or a leap ahead is a new time base.
    if (c.lastRaw != INT64_MIN && (pts < c.lastRaw - kReorder90k || pts > c.lastRaw + kLeap90k)) {
      int64_t next = c.ptsSegment + 1;
      open(next, pts, c.lastStamp + (c.stampStep > 0 ? c.stampStep : 3600));
      c.ptsSegment = next;
    }
    t = pts + offset(c.ptsSegment);
  }
  if (c.lastRaw != INT64_MIN && pts > c.lastRaw && pts - c.lastRaw <= kMaxPcrStep90k) c.stampStep = pts - c.lastRaw;
  c.lastRaw = pts;
  c.lastStamp = c.lastStamp == INT64_MIN ? t : std::max(c.lastStamp, t);
  return t;
}

int64_t PresentationClock::resolve(ClockCursor& c, int64_t t, int period90k, int64_t nowUs) {
  std::lock_guard guard(lock_);
  join(c);
  if (t != kNoTimestamp) return c.lastPts = t;
  if (c.lastPts != INT64_MIN) return c.lastPts += period90k > 0 ? period90k : 3600;
  // Nothing to time it by: due now.
  if (!anchored_) anchor(0, nowUs);
  return c.lastPts = time90k(nowUs);
}

FrameDue PresentationClock::frame(ClockCursor& c, int64_t t, int period90k, int64_t nowUs, int64_t* waitUs,
                                  bool mayAnchor) {
  std::lock_guard guard(lock_);
  join(c);
  *waitUs = 0;
  if (period90k <= 0) period90k = 3600;
  if (!anchored_) {
    anchor(t, nowUs);
    return FrameDue::Show;
  }
  int64_t ahead = t - time90k(nowUs);
  if (mayAnchor && (ahead > kLeap90k || ahead < -kLeap90k)) {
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
