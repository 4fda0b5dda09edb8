// The capture of one service from a small multiplex made here: the other service's packets go, the
// PAT names only the recorded service, a PMT over two packets is learnt, index entries fall on I
// pictures (and HEVC random-access pictures), and a stream that loops keeps its time running in the
// recording.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devices/demux/section_crc.h"
#include "devices/dvr/dvr_capture.h"

namespace {

using Packet = std::vector<uint8_t>;

Packet packet(int pid, bool start) {
  Packet p(188, 0xFF);
  p[0] = 0x47;
  p[1] = static_cast<uint8_t>((start ? 0x40 : 0) | (pid >> 8));
  p[2] = static_cast<uint8_t>(pid);
  p[3] = 0x10;
  return p;
}

Packet section(int pid, std::vector<uint8_t> s) {
  s[1] = static_cast<uint8_t>(0xB0 | ((s.size() + 4 - 3) >> 8));
  s[2] = static_cast<uint8_t>(s.size() + 4 - 3);
  uint32_t crc = section_crc32(s.data(), s.size());
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
  Packet p = packet(pid, true);
  p[4] = 0;
  std::memcpy(&p[5], s.data(), s.size());
  return p;
}

// PAT with services 1 (PMT 0x100) and 2 (PMT 0x200); PMT of service 1: video 0x101 (PCR), audio 0x102.
Packet pat() { return section(0, {0x00, 0, 0, 0x12, 0x34, 0xC1, 0, 0, 0, 1, 0xE1, 0x00, 0, 2, 0xE2, 0x00}); }
Packet pmt() {
  return section(
      0x100, {0x02, 0, 0, 0, 1, 0xC1, 0, 0, 0xE1, 0x01, 0xF0, 0, 0x02, 0xE1, 0x01, 0xF0, 0, 0x03, 0xE1, 0x02, 0xF0, 0});
}

// A video packet starting a PES with a PTS, a PCR in its adaptation field, and a picture of `type`.
Packet video(uint64_t pcr90k, uint64_t pts, int pictureType) {
  Packet p = packet(0x101, true);
  p[3] = 0x30;
  p[4] = 7, p[5] = 0x10;
  p[6] = static_cast<uint8_t>(pcr90k >> 25), p[7] = static_cast<uint8_t>(pcr90k >> 17);
  p[8] = static_cast<uint8_t>(pcr90k >> 9), p[9] = static_cast<uint8_t>(pcr90k >> 1);
  p[10] = static_cast<uint8_t>(((pcr90k & 1) << 7) | 0x7E), p[11] = 0;
  const uint8_t pes[] = {0,
                         0,
                         1,
                         0xE0,
                         0,
                         0,
                         0x80,
                         0x80,
                         5,
                         static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E)),
                         static_cast<uint8_t>(pts >> 22),
                         static_cast<uint8_t>((pts >> 14) | 1),
                         static_cast<uint8_t>(pts >> 7),
                         static_cast<uint8_t>((pts << 1) | 1),
                         0,
                         0,
                         1,
                         0x00,
                         0x00,
                         static_cast<uint8_t>(pictureType << 3)};
  std::memcpy(&p[12], pes, sizeof pes);
  return p;
}

uint64_t pcrOf(const uint8_t* p) {
  return (static_cast<uint64_t>(p[6]) << 25) | (p[7] << 17) | (p[8] << 9) | (p[9] << 1) | (p[10] >> 7);
}
uint64_t ptsOf(const uint8_t* p) {
  const uint8_t* s = p + 12 + 9;
  return (static_cast<uint64_t>((s[0] >> 1) & 7) << 30) | (s[1] << 22) | ((s[2] >> 1) << 15) | (s[3] << 7) |
         (s[4] >> 1);
}

TEST(Capture, OneServiceWithItsIndexAcrossALoopOfTheStream) {
  DvrCapture capture(1);
  std::vector<uint8_t> out;
  auto feed = [&](const Packet& p) { capture.feed(p.data(), out); };
  feed(video(0, 0, 1));  // before the tables: nothing is known yet
  EXPECT_TRUE(out.empty());
  const uint64_t second = 90000;
  for (int loop = 0; loop < 2; ++loop) {  // the file plays twice: its clock starts again
    feed(pat());
    feed(pmt());
    for (int i = 0; i < 10; ++i) {
      feed(video(1000 + i * second, 5000 + i * second, i % 5 == 0 ? 1 : 2));
      feed(packet(0x102, false));
      feed(packet(0x201, false));  // the other service
    }
  }
  std::vector<int> pids;
  for (size_t at = 0; at < out.size(); at += 188) pids.push_back(((out[at + 1] & 0x1F) << 8) | out[at + 2]);
  const std::vector<int> loopPids = {0,     0x100, 0x101, 0x102, 0x101, 0x102, 0x101, 0x102, 0x101, 0x102, 0x101,
                                     0x102, 0x101, 0x102, 0x101, 0x102, 0x101, 0x102, 0x101, 0x102, 0x101, 0x102};
  std::vector<int> expected = loopPids;
  expected.insert(expected.end(), loopPids.begin(), loopPids.end());
  EXPECT_EQ(pids, expected);
  // The PAT names service 1 only, on its PMT PID, with a good CRC.
  const uint8_t* s = &out[5];
  EXPECT_EQ(s[2], 13);
  EXPECT_EQ((s[8] << 8) | s[9], 1);
  EXPECT_EQ(((s[10] & 0x1F) << 8) | s[11], 0x100);
  EXPECT_TRUE(section_crcOk(s, 16));

  // Times keep running through the loop: the second loop's PCR and PTS follow the first's.
  uint64_t lastPcr = 0, lastPts = 0;
  for (size_t at = 0; at < out.size(); at += 188)
    if (pids[at / 188] == 0x101) {
      EXPECT_GT(pcrOf(&out[at]), lastPcr) << at / 188;
      EXPECT_GT(ptsOf(&out[at]), lastPts) << at / 188;
      EXPECT_EQ(ptsOf(&out[at]) - pcrOf(&out[at]), 4000u);
      lastPcr = pcrOf(&out[at]), lastPts = ptsOf(&out[at]);
    }
  EXPECT_EQ(capture.seconds(), 18u);  // 9 s, 40 ms across the jump, 9 s more (whole seconds)

  // Index entries at the I pictures (packets 2, 12; 24, 34 after the loop's tables).
  std::vector<DvrIndexEntry> entries = capture.takeClosedEntries();
  entries.push_back(capture.openEntry());
  std::vector<uint32_t> firsts, lasts, seconds;
  for (const DvrIndexEntry& e : entries) {
    firsts.push_back(e.firstPacket), lasts.push_back(e.lastPacket), seconds.push_back(e.seconds);
    EXPECT_EQ(e.flags, kDvrEntryStartFlag);
  }
  EXPECT_EQ(firsts, (std::vector<uint32_t>{2, 12, 24, 34}));
  EXPECT_EQ(lasts, (std::vector<uint32_t>{11, 23, 33, 43}));
  EXPECT_EQ(seconds, (std::vector<uint32_t>{0, 5, 9, 14}));
}

// A PMT too long for one packet (many tracks, long descriptors) naming HEVC video: the capture learns
// it from both packets, passes both on, and indexes the HEVC random-access pictures.
TEST(Capture, APmtOverTwoPacketsAndHevcStartPictures) {
  std::vector<uint8_t> s = {0x02, 0, 0, 0, 1, 0xC1, 0, 0, 0xE1, 0x01, 0xF0, 0, 0x24, 0xE1, 0x01, 0xF0, 0};
  for (int track = 0; track < 8; ++track) {  // sound tracks with a 20-byte descriptor each
    const int pid = 0x110 + track;
    s.insert(s.end(), {0x03, static_cast<uint8_t>(0xE0 | (pid >> 8)), static_cast<uint8_t>(pid), 0xF0, 22, 0x80, 20});
    s.insert(s.end(), 20, static_cast<uint8_t>('a' + track));
  }
  s[1] = static_cast<uint8_t>(0xB0 | ((s.size() + 1) >> 8));
  s[2] = static_cast<uint8_t>(s.size() + 1);
  uint32_t crc = section_crc32(s.data(), s.size());
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
  ASSERT_GT(s.size(), 183u);
  Packet first = packet(0x100, true), second = packet(0x100, false);
  first[4] = 0;
  std::memcpy(&first[5], s.data(), 183);
  second[3] = 0x11;
  std::memcpy(&second[4], s.data() + 183, s.size() - 183);
  auto hevc = [](uint64_t t, bool key) {
    Packet p = video(t, t + 4000, 1);
    p[12 + 14 + 3] = key ? 0x26 : 0x02;  // NAL unit: IDR picture, or a trailing picture
    p[12 + 14 + 4] = 0x01;
    return p;
  };

  DvrCapture capture(1);
  std::vector<uint8_t> out;
  for (const Packet& p : {pat(), first, second, hevc(0, true), hevc(90000, false), hevc(180000, true),
                          packet(0x117, false), packet(0x201, false)})
    capture.feed(p.data(), out);
  std::vector<int> pids;
  for (size_t at = 0; at < out.size(); at += 188) pids.push_back(((out[at + 1] & 0x1F) << 8) | out[at + 2]);
  EXPECT_EQ(pids, (std::vector<int>{0, 0x100, 0x100, 0x101, 0x101, 0x101, 0x117}));
  EXPECT_EQ(std::memcmp(&out[2 * 188], second.data(), 188), 0);  // the PMT's tail as broadcast
  std::vector<DvrIndexEntry> entries = capture.takeClosedEntries();
  entries.push_back(capture.openEntry());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].firstPacket, 3u);
  EXPECT_EQ(entries[0].lastPacket, 4u);
  EXPECT_EQ(entries[1].firstPacket, 5u);
  EXPECT_EQ(entries[1].seconds, 2u);
}

TEST(Capture, DamagedPacketsAndUnknownServicesWriteNothing) {
  DvrCapture capture(7);  // not in the PAT
  std::vector<uint8_t> out;
  Packet bad = pat();
  bad[0] = 0x00;
  capture.feed(bad.data(), out);
  capture.feed(pat().data(), out);
  capture.feed(pmt().data(), out);
  capture.feed(video(0, 0, 1).data(), out);
  capture.feed(nullptr, out);
  Packet shortSection = pmt();
  shortSection[7] = 0xFF;  // a section length past the packet
  DvrCapture other(1);
  other.feed(pat().data(), out);
  size_t afterPat = out.size();
  other.feed(shortSection.data(), out);
  EXPECT_EQ(out.size(), afterPat + 188);  // passed on, but nothing learnt from it
  other.feed(video(0, 0, 1).data(), out);
  EXPECT_EQ(out.size(), afterPat + 188);
  EXPECT_EQ(capture.packets(), 0u);
}

}  // namespace
