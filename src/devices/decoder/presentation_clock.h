#pragma once
// The presentation clock of one stream, shared by the paths that present it (the picture and the
// sound of the main output): stream time (90 kHz) mapped to the steady clock once, and a continuous
// timeline across time-base breaks. A break (a PCR with its discontinuity flag, a PCR stepping back
// or leaping ahead, as when a looped file starts over; or, without a PCR, a time stamp that steps back
// or leaps ahead) opens a new segment of the timeline. The first path to see a break fixes the
// segment's offset, so that the new time base continues where the old one ends; every other path
// that sees the same break later takes that same offset. A PES is in the time base its first packet
// arrived in (the PCR's segment then), so what started before the break plays on in the old one.
// Each path keeps a cursor: which segments its PCRs and time stamps are in, and its last values.
//
// Locking: every call takes the clock's own mutex for its whole length and calls nothing out; the
// cursor belongs to the one path (task) that passes it. Times are passed in, so the rules can be
// checked without waiting.
#include <climits>
#include <cstdint>
#include <mutex>

enum class FrameDue { Show, Wait, Drop };

struct ClockCursor {
  int64_t generation = -1;                   // the clock's restart this cursor joined; another one joins afresh
  int64_t pcrSegment = -1, ptsSegment = -1;  // -1 until the first value places the cursor
  int64_t lastPcr = INT64_MIN;               // raw 90 kHz
  int64_t pcrStep = 0;                       // between the last two PCRs of one segment
  int64_t lastRaw = INT64_MIN;               // the last PES time stamp as carried
  int64_t lastStamp = INT64_MIN;             // the latest PES time stamp on the timeline
  int64_t stampStep = 0;                     // the last step ahead between PES time stamps
  int64_t lastPts = INT64_MIN;               // the last frame's presentation time on the timeline
};

class PresentationClock {
 public:
  // A new stream: nothing anchored, one segment. `key` names the stream (its tuner and PCR PID).
  void restart(int64_t key);
  int64_t key() const;
  void onPcr(ClockCursor& c, int64_t pcr90k, bool discontinuity, int64_t nowUs);
  // A PES time stamp on the continuous timeline (kNoTimestamp stays so). `segment` is the cursor's
  // PCR segment when the PES started (-1 when the path had none): with PCRs the PES belongs there
  // (taken round the 33-bit wrap nearest the PCR); without, a step in the time stamps is the break.
  int64_t stamp(ClockCursor& c, int64_t pts, int64_t segment, int64_t nowUs);
  // The presentation time of a frame: its stamped time stamp, or without one (kNoTimestamp) the last
  // one plus a period; without any, due now.
  int64_t resolve(ClockCursor& c, int64_t t, int period90k, int64_t nowUs);
  // A frame at presentation time t (resolved): Show now, Wait for *waitUs and ask again, or Drop it
  // when it is more than a frame late. With `mayAnchor` (the clock's owner), a frame seconds away
  // from the clock re-anchors the clock; a follower waits or drops by the owner's clock.
  FrameDue frame(ClockCursor& c, int64_t t, int period90k, int64_t nowUs, int64_t* waitUs, bool mayAnchor = true);
  // How late a frame at presentation time t is when seen or heard at atUs (90 kHz; negative: early).
  int64_t lateness90k(int64_t t, int64_t atUs) const;

 private:
  static constexpr int kSegments = 16;  // offsets kept: a path is never that many breaks behind
  void join(ClockCursor& c);
  void place(ClockCursor& c, int64_t raw, int64_t target);
  void anchor(int64_t t, int64_t nowUs);
  int64_t time90k(int64_t nowUs) const { return base90k_ + (nowUs - baseUs_) * 9 / 100; }
  int64_t offset(int64_t segment) const { return offsets_[segment % kSegments]; }
  // Opens segment `segment` unless a path already did: its time stamp `raw` lands at `continued`.
  // Only continuity: the stream is read at the pace it is presented, so a gap would add up.
  void open(int64_t segment, int64_t raw, int64_t continued);

  mutable std::mutex lock_;
  int64_t key_ = -1;
  int64_t generation_ = 0;
  bool anchored_ = false;
  int64_t base90k_ = 0, baseUs_ = 0;
  int64_t latest_ = 0;  // the newest segment
  int64_t offsets_[kSegments] = {};
};

// The key of a stream: its tuner and the PID that carries its PCR.
inline int64_t av_streamKey(int source, int pcrPid) { return int64_t{source} << 16 | pcrPid; }

// The clock of picture output 0 (main, with its sound) or 1 (picture-in-picture).
PresentationClock& presentationClock(int output);
