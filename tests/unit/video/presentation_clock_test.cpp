// The presentation clock shared by a stream's picture and sound: every time-base break re-bases both
// paths onto one continuous timeline, whichever path meets the break first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "devices/decoder/av_clock.h"
#include "devices/decoder/pes_assembler.h"

namespace {

constexpr int64_t kWrap = int64_t{1} << 33;
constexpr int64_t kLoop = 162000;  // 1.8 s: a whole number of picture (40 ms) and sound (24 ms) periods
constexpr int64_t kDelay = 45000;  // time stamps run half a second ahead of the PCR
constexpr int kPicture = 3600, kSound = 2160;
constexpr int kLoops = 4;

// One loop of the stream: how its time stamps start and whether it carries a PCR.
struct Stream {
  const char* name;
  int64_t first;  // the first loop's first PCR
  int64_t step;   // how far each loop's time stamps lie from the last one's (a file loop: 0)
  bool flag;      // each new loop's first PCR carries the discontinuity flag
  bool pcr;       // PCRs at all
};

// What one path meets, in stream order: a PCR, or a frame with its time stamp. `expect` is where the
// frame belongs on a continuous timeline; `at` orders the two paths' events between them.
struct Event {
  bool isPcr;
  bool flag;
  int64_t raw;
  int64_t expect;
  int64_t at;
};

std::vector<Event> eventsOf(const Stream& s, int period, int64_t shift) {
  std::vector<Event> out;
  for (int n = 0; n < kLoops; ++n) {
    int64_t base = s.first + n * s.step, timeline = s.first + n * kLoop;
    for (int64_t x = 0; x < kLoop; x += period)
      out.push_back({false, false, (base + x + kDelay) % kWrap, timeline + x + kDelay, timeline + x + shift});
    for (int64_t x = 0; s.pcr && x < kLoop; x += kPicture)
      out.push_back({true, s.flag && n > 0 && x == 0, (base + x) % kWrap, timeline + x, timeline + x + shift});
  }
  // In stream order, a PCR before the frames of its moment; `at` in microseconds.
  std::stable_sort(out.begin(), out.end(),
                   [](const Event& a, const Event& b) { return a.at != b.at ? a.at < b.at : a.isPcr > b.isPcr; });
  for (Event& e : out) e.at = e.at * 100 / 9;
  return out;
}

// Where the stream's timeline meets the steady clock: set by the first PCR or frame either path meets.
struct Anchor {
  bool set = false;
  int64_t t = 0, us = 0;
};

// Drives one path through its events: each frame must land on the continuous timeline and fall due
// when the one anchor says, for both paths alike (not checked without an anchor to follow). Returns
// the first fault, or "".
std::string drive(AvClock& clock, const std::vector<Event>& events, int period, size_t from, size_t to,
                  Anchor* anchor) {
  for (size_t i = from; i < to; ++i) {
    const Event& e = events[i];
    std::string at = "event " + std::to_string(i) + ": ";
    if (e.isPcr) {
      clock.onPcr(e.raw, e.flag, e.at);
      if (anchor && !anchor->set) *anchor = {true, e.expect, e.at};
      continue;
    }
    // Each frame is one PES, starting where the event lies in the stream.
    int64_t t = clock.resolve(clock.stamp(e.raw, clock.segment(), e.at), period, e.at);
    if (t != e.expect) return at + "time " + std::to_string(t) + ", not " + std::to_string(e.expect);
    int64_t wait = 0;
    FrameDue due = clock.frame(t, period, e.at, &wait);
    if (!anchor) continue;
    if (!anchor->set) *anchor = {true, e.expect, e.at};
    int64_t dueUs = anchor->us + (e.expect - anchor->t) * 100 / 9;
    // A frame met after its time is shown or dropped at once; one met before waits for its time.
    bool right = dueUs <= e.at ? due != FrameDue::Wait : due == FrameDue::Wait && std::abs(e.at + wait - dueUs) <= 20;
    if (!right) return at + "due at " + std::to_string(e.at + wait) + " us, not " + std::to_string(dueUs);
  }
  return "";
}

const Stream kStreams[] = {
    {"a looped file: the PCR steps back", 900000, 0, false, true},
    {"a looped file with the discontinuity flag", 900000, 0, true, true},
    {"the flag with a small step ahead", 900000, kLoop + 30000, true, true},
    {"a leap ahead by ten minutes", 900000, kLoop + 600 * 90000, false, true},
    {"no PCR: the time stamps step back", 900000, 0, false, false},
    {"the 33-bit wrap inside a loop", kWrap - kLoop / 2, kLoop, false, true},
};

TEST(PresentationClock, PictureAndSoundStayOnOneTimelineAcrossBreaks) {
  // The sound's packets may reach its task before or after the picture's meet the same break.
  for (int64_t soundLead : {-27000, 0, 27000}) {
    for (const Stream& s : kStreams) {
      SCOPED_TRACE(std::string(s.name) + ", sound ahead by " + std::to_string(soundLead));
      PresentationClock shared;
      AvClock picture, sound;
      picture.follow(&shared, 7, true);
      sound.follow(&shared, 7, false);
      std::vector<Event> v = eventsOf(s, kPicture, 0), a = eventsOf(s, kSound, -soundLead);
      size_t i = 0, j = 0;
      Anchor anchor;
      while (i < v.size() || j < a.size()) {
        bool pictureNext = j == a.size() || (i < v.size() && v[i].at <= a[j].at);
        std::string fault =
            pictureNext ? drive(picture, v, kPicture, i, i + 1, &anchor) : drive(sound, a, kSound, j, j + 1, &anchor);
        ASSERT_EQ(fault, "") << (pictureNext ? "picture " : "sound ");
        (pictureNext ? i : j)++;
      }
      EXPECT_TRUE(sound.onShared());
    }
  }
}

TEST(PresentationClock, TheSoundFollowsThePictureOnlyOnItsStream) {
  PresentationClock shared;
  AvClock picture, sound, other;
  picture.follow(&shared, 7, true);
  sound.follow(&shared, 7, false);
  other.follow(&shared, 8, false);  // another tuner's sound: a clock of its own
  // The sound's task meets the same PCR a tenth of a second later than the picture's.
  picture.onPcr(900000, false, 0);
  sound.onPcr(900000, false, 100000);
  other.onPcr(5000, false, 0);
  EXPECT_TRUE(sound.onShared());
  EXPECT_FALSE(other.onShared());
  // How long a sound block with this time stamp waits at time 0.
  auto waitOf = [](AvClock& clock, int64_t pts) {
    int64_t wait = 0;
    clock.frame(clock.resolve(clock.stamp(pts, clock.segment(), 0), kSound, 0), kSound, 0, &wait);
    return wait;
  };
  // The sound is timed by the picture's anchor: a block half a second ahead waits half a second.
  EXPECT_EQ(waitOf(sound, 945000), 500000);
  EXPECT_EQ(waitOf(other, 5000 + 9000), 100000);
  // The picture zaps to another stream: the old stream's sound falls back to its own clock, which
  // the first PCR it meets anchors afresh.
  picture.follow(&shared, 9, true);
  sound.onPcr(100, false, 0);
  EXPECT_FALSE(sound.onShared());
  EXPECT_EQ(waitOf(sound, 100 + 900), 10000);
}

// The picture and sound tasks meet the breaks at their own pace; whoever comes first, the timeline
// is the same.
TEST(PresentationClock, TwoTasksShareTheClockSafely) {
  const Stream& s = kStreams[0];
  PresentationClock shared;
  AvClock picture, sound;
  picture.follow(&shared, 7, true);
  sound.follow(&shared, 7, false);
  std::vector<Event> v = eventsOf(s, kPicture, 0), a = eventsOf(s, kSound, 0);
  std::string pictureFault, soundFault;
  std::thread t([&] { soundFault = drive(sound, a, kSound, 0, a.size(), nullptr); });
  pictureFault = drive(picture, v, kPicture, 0, v.size(), nullptr);
  t.join();
  EXPECT_EQ(pictureFault, "");
  EXPECT_EQ(soundFault, "");
}

}  // namespace
