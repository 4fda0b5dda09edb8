// PES assembly from transport packets and the presentation clock's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/decoder/av_clock.h"
#include "devices/decoder/pes_assembler.h"
#include "ts_build.h"

namespace {

// Keeps each PES the assembler delivers, plus its payload bytes copied out through the payload
// pointer and size.
struct Got {
  std::vector<PesPacket> pes;
  std::vector<Bytes> payloads;
};

// Has the callback shape the assembler takes: a function plus a context pointer, which here is the
// Got given to its constructor.
void keep(const PesPacket& pes, void* context) {
  auto* g = static_cast<Got*>(context);
  g->pes.push_back(pes);
  g->payloads.emplace_back(pes.payload, pes.payload + pes.size);
}

// Byte i is i*7 mod 256 (0, 7, 14, …, then 3 at i = 37), so a lost, repeated or misplaced 184-byte
// run shows up as a payload mismatch.
Bytes counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

TEST(PesAssembler, PacketsBecomePesWithTheirTimeStamps) {
  struct Case {
    const char* name;
    size_t size;
    int64_t pts, dts;
    bool bounded;
  };
  // 0x1FFFFFFFF is the largest 33-bit time stamp and 0x100000000 sets only bit 32, so the top bits
  // of both stamps are checked; 184 payload bytes plus a 9-byte header still need two packets.
  const Case cases[] = {
      {"small with PTS", 100, 900000, -1, true},
      {"over several packets with PTS and DTS", 1000, 0x1FFFFFFFFLL, 0x100000000LL, true},
      {"unbounded video, ended by the next start", 5000, 12345, -1, false},
      {"no time stamp", 184, -1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Got got;
    PesAssembler assembler(keep, &got);
    // The counter carries on across both packetize calls, so the second PES continues the first
    // without a counter break.
    int cc = 3;
    Bytes payload = counting(c.size);
    for (const Bytes& p : packetize(0x100, pesPacket(0xE0, payload, c.pts, c.dts, c.bounded), cc))
      assembler.push(p.data());
    // A PES written with length 0 is only known to be complete when the next payload-unit start
    // arrives on the PID, so nothing is delivered before the second PES.
    if (!c.bounded) {
      EXPECT_TRUE(got.pes.empty());
      for (const Bytes& p : packetize(0x100, pesPacket(0xE0, {1, 2, 3}, 1), cc)) assembler.push(p.data());
    }
    ASSERT_GE(got.pes.size(), 1u);
    EXPECT_EQ(got.pes[0].streamId, 0xE0);
    EXPECT_EQ(got.pes[0].pts, c.pts < 0 ? kNoTimestamp : c.pts);
    EXPECT_EQ(got.pes[0].dts, c.dts < 0 ? kNoTimestamp : c.dts);
    EXPECT_EQ(got.payloads[0], payload);
    EXPECT_EQ(assembler.damaged(), 0);
  }
}

TEST(PesAssembler, DamagedInputIsDroppedAndCounted) {
  struct Case {
    const char* name;
    void (*spoil)(std::vector<Bytes>& packets);
    int damaged;
  };
  // Byte 3 of a packet holds scrambling control, the adaptation flag and the counter. ps[0][5] is
  // inside the PES start code, and ps[0][10] is the PES header's 0x80 marker byte. A length of 200
  // cannot fit in a 188-byte packet.
  const Case cases[] = {
      {"a lost packet", [](std::vector<Bytes>& ps) { ps.erase(ps.begin() + 1); }, 1},
      {"a scrambled packet", [](std::vector<Bytes>& ps) { ps[1][3] |= 0x80; }, 1},
      {"cut short by the next PES", [](std::vector<Bytes>& ps) { ps.pop_back(); }, 1},
      {"no start code", [](std::vector<Bytes>& ps) { ps[0][5] = 0x42; }, 1},
      {"bad PES header marker", [](std::vector<Bytes>& ps) { ps[0][4 + 6] = 0; }, 1},
      {"a repeated packet is taken once", [](std::vector<Bytes>& ps) { ps.insert(ps.begin() + 1, ps[1]); }, 0},
      {"adaptation field longer than the packet", [](std::vector<Bytes>& ps) { ps[1][3] |= 0x20, ps[1][4] = 200; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Got got;
    PesAssembler assembler(keep, &got);
    int cc = 0;
    // The 600-byte payload and 14-byte header make 614 bytes, cut into four packets.
    std::vector<Bytes> packets = packetize(0x100, pesPacket(0xE0, counting(600), 90000), cc);
    c.spoil(packets);
    for (const Bytes& p : packets) assembler.push(p.data());
    // A good PES after it arrives whole.
    for (const Bytes& p : packetize(0x100, pesPacket(0xE0, counting(10), 180000), cc)) assembler.push(p.data());
    EXPECT_EQ(assembler.damaged(), c.damaged);
    ASSERT_FALSE(got.pes.empty());
    EXPECT_EQ(got.pes.back().pts, 180000);
    EXPECT_EQ(got.payloads.back(), counting(10));
    // A damaged PES is never delivered, so only the good one arrives.
    EXPECT_EQ(got.pes.size(), c.damaged ? 1u : 2u);
  }
}

TEST(PesAssembler, PcrIsReadFromTheAdaptationField) {
  bool discontinuity = false;
  Bytes p = pcrPacket(0x100, 0x123456789LL, true, 0);
  EXPECT_EQ(ts_pcr90k(p.data(), &discontinuity), 0x123456789LL);
  EXPECT_TRUE(discontinuity);
  // Byte 5 is the adaptation field's flag byte; clearing it drops both the PCR flag and the
  // discontinuity flag.
  p[5] = 0;  // no PCR flag
  EXPECT_EQ(ts_pcr90k(p.data(), &discontinuity), kNoTimestamp);
  p[3] = 0x10;  // no adaptation field
  EXPECT_EQ(ts_pcr90k(p.data(), nullptr), kNoTimestamp);
}

// 3600 ticks of the 90 kHz clock make 40 ms.
constexpr int kPeriod = 3600;  // 25 Hz
constexpr int64_t kMs = 1000;  // microseconds

// The PCR 900000 anchors at time 0. A stamp 45000 ticks later is due at 500 ms; one a period later
// is due at 540 ms and is met 20 ms late; the next is due at 580 ms but met at 700 ms.
TEST(AvClock, PicturesWaitForTheirTimeOnThePcrClockAndLateOnesAreDropped) {
  AvClock clock;
  int64_t wait = 0;
  clock.onPcr(900000, false, 0);
  // 0.5 s ahead of the PCR: shown half a second later.
  EXPECT_EQ(clock.frame(900000 + 45000, kPeriod, 0, &wait), FrameDue::Wait);
  EXPECT_EQ(wait, 500 * kMs);
  EXPECT_EQ(clock.frame(900000 + 45000, kPeriod, 500 * kMs, &wait), FrameDue::Show);
  // Half a period late is still shown; two periods late is dropped.
  EXPECT_EQ(clock.frame(900000 + 45000 + kPeriod, kPeriod, 560 * kMs, &wait), FrameDue::Show);
  EXPECT_EQ(clock.frame(900000 + 45000 + 2 * kPeriod, kPeriod, 700 * kMs, &wait), FrameDue::Drop);
  // A picture without a time stamp comes one period after the last.
  clock.resolve(900000 + 45000 + 2 * kPeriod, kPeriod, 700 * kMs);
  EXPECT_EQ(clock.resolve(kNoTimestamp, kPeriod, 700 * kMs), 900000 + 45000 + 3 * kPeriod);
}

// Without a PCR, the first picture (stamp 5000, met at 7 ms) anchors the clock and is shown at
// once; the next, 3600 ticks later, is due at 47 ms, so it waits 40 ms.
TEST(AvClock, WithoutPcrTheFirstPictureStartsTheClock) {
  AvClock clock;
  int64_t wait = 0;
  EXPECT_EQ(clock.frame(5000, kPeriod, 7 * kMs, &wait), FrameDue::Show);
  EXPECT_EQ(clock.frame(5000 + kPeriod, kPeriod, 7 * kMs, &wait), FrameDue::Wait);
  EXPECT_EQ(wait, 40 * kMs);
}

}  // namespace
