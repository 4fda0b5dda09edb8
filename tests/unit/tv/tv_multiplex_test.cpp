// The multiplex on air refreshed from its PAT: services that left are no longer offered (the one on
// air is selected again), services that came back are offered again.
#include <gtest/gtest.h>

#include "broadcast/si/si_manager.h"
#include "devices/demux/section_crc.h"
#include "tv_fixture.h"

namespace {

using TvMultiplex = TvTest;

// A one-section PAT of transport stream 1 with the given programs (PMT PIDs 0x100 + program).
std::vector<uint8_t> pat(std::initializer_list<uint16_t> programs, uint8_t version) {
  std::vector<uint8_t> s = {0x00, 0xB0, 0, 0x00, 0x01, static_cast<uint8_t>(0xC1 | version << 1), 0, 0};
  for (uint16_t p : programs) {
    uint16_t pid = static_cast<uint16_t>(0x100 + (p & 0xFF));
    s.insert(s.end(), {static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), static_cast<uint8_t>(0xE0 | pid >> 8),
                       static_cast<uint8_t>(pid)});
  }
  s[2] = static_cast<uint8_t>(s.size() - 3 + 4);
  uint32_t crc = section_crc32(s.data(), s.size());
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return s;
}

TEST_F(TvMultiplex, ServicesLeavingAndComingBack) {
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(12).get(), kTvMain, 0, true));
  siStartInput(0, false);
  std::vector<uint8_t> onlyFirst = pat({1001}, 1);
  ASSERT_EQ(siStoreSection(0, onlyFirst.data(), static_cast<int>(onlyFirst.size())), SiPut::Stored);
  log.take();
  EXPECT_EQ(tvRefreshMultiplex(1), 1);
  EXPECT_TRUE(channel(12)->serviceFlags & kServiceNotOffered);
  EXPECT_FALSE(channel(11)->serviceFlags & kServiceNotOffered);
  EXPECT_FALSE(channel(13)->serviceFlags & kServiceNotOffered);  // another multiplex: untouched
  // Channel 2 was on air: it is selected again, and stepping passes over it.
  ASSERT_TRUE(waitFor([&] { return !log.with("av start").empty(); }));
  EXPECT_EQ(tvStepChannel(-1, false, false)->number, 1);
  EXPECT_EQ(tvStepChannel(1, false, false)->number, 3);

  std::vector<uint8_t> both = pat({1001, 1002}, 2);
  ASSERT_EQ(siStoreSection(0, both.data(), static_cast<int>(both.size())), SiPut::Replaced);
  EXPECT_EQ(tvRefreshMultiplex(1), 1);
  EXPECT_FALSE(channel(12)->serviceFlags & kServiceNotOffered);
  EXPECT_EQ(tvRefreshMultiplex(1), 0);  // nothing changed
}

TEST_F(TvMultiplex, NoPatNoRefresh) {
  ASSERT_TRUE(tvControl());
  siStartInput(0, false);
  EXPECT_EQ(tvRefreshMultiplex(1), 0);
}

}  // namespace
