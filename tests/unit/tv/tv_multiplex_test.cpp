// The multiplex on air refreshed from its tables: services that left the PAT are no longer offered
// (the one on air is selected again), services that came back are offered again, PIDs follow the
// PMTs, numbers the logical channel numbers, new programs become channels; and a new PMT version of
// the watched service refreshes the channel on air.
#include <gtest/gtest.h>

#include "broadcast/si/si_manager.h"
#include "devices/demux/section_crc.h"
#include "tv_fixture.h"
#include "unit/scan/scan_tables.h"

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
  // Channel 2 was on air: it is selected again, and stepping passes over it. A refresh is refused
  // while a change runs, so the next one waits until the re-selection has ended.
  ASSERT_TRUE(waitFor([&] { return !log.with("av start").empty(); }));
  tvWaitChangeEnd();
  EXPECT_EQ(tvStepChannel(-1, false, false)->number, 1);
  EXPECT_EQ(tvStepChannel(1, false, false)->number, 3);

  std::vector<uint8_t> both = pat({1001, 1002}, 2);
  ASSERT_EQ(siStoreSection(0, both.data(), static_cast<int>(both.size())), SiPut::Replaced);
  EXPECT_EQ(tvRefreshMultiplex(1), 1);
  EXPECT_FALSE(channel(12)->serviceFlags & kServiceNotOffered);
  EXPECT_EQ(tvRefreshMultiplex(1), 0);  // nothing changed
}

void store(const Bytes& section) {
  ASSERT_NE(siStoreSection(0, section.data(), static_cast<int>(section.size())), SiPut::Failed);
}

TEST_F(TvMultiplex, TablesRefreshPidsNumbersAndNewPrograms) {
  using namespace scantest;
  transportById(1)->transportStreamId = 1;
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(11).get(), kTvMain, 0, true));
  siStartInput(0, false);
  store(scantest::pat(1, {{1001, 0x101}, {1002, 0x102}, {1009, 0x109}, {2001, 0x121}, {2002, 0x122}}));
  store(pmt(1001, 0x300, {{0x02, 0x300, {}}, {0x03, 0x301, language("fra")}}));  // new PIDs
  store(pmt(1009, 0x900, {{0x02, 0x900, {}}, {0x03, 0x901, language("eng")}}));
  store(sdt(1, 1, {{1009, service(0x01, "News")}}));
  store(nit(1, {{1, 1, lcns({{1009, 9}, {1002, 1}})}}));
  log.take();
  EXPECT_EQ(tvRefreshMultiplex(1), 1);

  EXPECT_EQ(channel(11)->videoPid, 0x300);
  ASSERT_EQ(channel(11)->audio.size(), 1u);
  EXPECT_EQ(channel(11)->audio[0].pid, 0x301);
  EXPECT_EQ(channel(12)->videoPid, 200);  // no PMT came: its PIDs stay
  // Channel 2 takes its logical number 1; channel 1, which held it, takes 2 in exchange.
  EXPECT_EQ(channel(12)->number, 1);
  EXPECT_EQ(channel(11)->number, 2);
  ASSERT_EQ(tvListSize(0), 7);
  RecordRef<Channel> added = tvListAt(0, 6);
  EXPECT_EQ(added->number, 9);
  EXPECT_EQ(added->serviceId, 1009);
  EXPECT_EQ(added->transportId, 1u);
  EXPECT_EQ(added->videoPid, 0x900);
  EXPECT_EQ(tvCurrentChannel()->serial, 11u);  // the channel on air keeps its place
  bool checked = false;
  for (const PatCheck& c : configGet()->patChecks) checked |= c.transportId == 1;
  EXPECT_TRUE(checked);
  EXPECT_EQ(tvRefreshMultiplex(1), 0);  // read again: nothing changes
}

// Subtitle tracks and the teletext subtitle page are not in the channel file: putting the channel on
// air reads them from its PMT again (the stored PIDs stay as they are).
TEST_F(TvMultiplex, SubtitlesComeBackFromThePmtWhenTheChannelGoesOnAir) {
  using namespace scantest;
  ASSERT_TRUE(tvControl());
  siStartInput(0, false);
  store(scantest::pat(1, {{1001, 0x101}, {1002, 0x102}}));
  store(pmt(1002, 0x200,
            {{0x02, 0x200, {}},
             {0x06, 0x240, teletext({{"deu", 1, 1, 0x00}, {"deu", 2, 0, 0x88}})},
             {0x06, 0x250, subtitling({{"deu", 0x10, 1, 2}, {"eng", 0x10, 3, 4}})}}));
  ASSERT_TRUE(channel(12)->subtitles.empty());
  ASSERT_TRUE(tvSelectChannel(channel(12).get(), kTvMain, 0, true));
  EXPECT_EQ(channel(12)->teletextSubtitlePage, 888);
  ASSERT_EQ(channel(12)->subtitles.size(), 2u);
  EXPECT_EQ(channel(12)->subtitles[1].pid, 0x250);
  EXPECT_EQ(channel(12)->videoPid, 200);
}

TEST_F(TvMultiplex, ANewPmtVersionRefreshesTheChannelOnAir) {
  using namespace scantest;
  ASSERT_TRUE(tvControl());
  ASSERT_TRUE(tvSelectChannel(channel(11).get(), kTvMain, 0, true));
  log.take();
  Bytes other = pmt(1002, 0x310, {{0x02, 0x310, {}}});
  SiTable* table = siTable_append(nullptr, other.data());
  tvMonitoredTableChanged(SI_PMT_CHANGED, table);  // not the service on air
  siFreeTable(table);
  EXPECT_EQ(channel(12)->videoPid, 200);

  Bytes moved = pmt(1001, 0x310, {{0x02, 0x310, {}}, {0x03, 0x311, language("deu")}}, {}, 1);
  table = siTable_append(nullptr, moved.data());
  tvMonitoredTableChanged(SI_PMT_CHANGED, table);
  siFreeTable(table);
  EXPECT_EQ(channel(11)->videoPid, 0x310);
  // The decoders start again on the new PIDs.
  EXPECT_TRUE(waitFor([&] { return !log.with("av start").empty(); }));
}

TEST_F(TvMultiplex, NoPatNoRefresh) {
  ASSERT_TRUE(tvControl());
  siStartInput(0, false);
  EXPECT_EQ(tvRefreshMultiplex(1), 0);
}

}  // namespace
