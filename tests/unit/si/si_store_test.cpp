// The SI manager fed through the demultiplexer: names, the replace and notify rules, PAT/PMT groups,
// damaged sections, the time tables and two inputs side by side.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "devices/demux/demux.h"
#include "runtime/pool.h"
#include "runtime/time/clock.h"
#include "support/tasks.h"
#include "ts_build.h"

namespace {

Bytes patBody(std::initializer_list<std::pair<int, int>> programs) {
  Bytes b;
  for (auto [number, pid] : programs)
    b.insert(b.end(), {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number),
                       static_cast<uint8_t>(0xE0 | (pid >> 8)), static_cast<uint8_t>(pid)});
  return b;
}

Bytes pmtBody(int audioPid, bool ca = false) {
  Bytes b = {0xE1, 0x00, 0xF0, static_cast<uint8_t>(ca ? 6 : 0)};
  if (ca) b.insert(b.end(), {0x09, 4, 0x01, 0x00, 0xE2, 0x00});
  b.insert(b.end(), {0x03, static_cast<uint8_t>(0xE0 | (audioPid >> 8)), static_cast<uint8_t>(audioPid), 0xF0, 0});
  return b;
}

// An EIT section with one event starting at the given hour of MJD 56377 (2013-03-26).
Bytes eitSection(uint8_t table, uint16_t service, uint8_t number, int hour, uint16_t eventId = 1) {
  Bytes body = {0x0A,
                0x01,
                0xFF,
                0x01,
                0x00,
                table,
                static_cast<uint8_t>(eventId >> 8),
                static_cast<uint8_t>(eventId),
                0xDC,
                0x39,
                static_cast<uint8_t>(((hour / 10) << 4) | (hour % 10)),
                0x00,
                0x00,
                0x01,
                0x00,
                0x00,
                0x80,
                0x00};
  return makeSection(table, service, 0, number, 1, body);
}

// A TOT for 2013-03-26 12:00:00 with a local time offset of the country, or a TDT.
Bytes timeSection(bool tot, uint8_t offsetHours, uint8_t minute = 0, const char* country = "ESP") {
  Bytes s = {static_cast<uint8_t>(tot ? 0x73 : 0x70), 0x70, 0, 0xDC, 0x39, 0x12, minute, 0x00};
  if (!tot) return s[2] = 5, s;
  Bytes d = {0x58,
             13,
             static_cast<uint8_t>(country[0]),
             static_cast<uint8_t>(country[1]),
             static_cast<uint8_t>(country[2]),
             0x02,
             offsetHours,
             0x00,
             0xDC,
             0x39,
             0,
             0,
             0,
             offsetHours,
             0};
  s.insert(s.end(), {0xF0, static_cast<uint8_t>(d.size())});
  s.insert(s.end(), d.begin(), d.end());
  size_t length = s.size() - 3 + 4;
  s[1] = static_cast<uint8_t>(0x70 | (length >> 8)), s[2] = static_cast<uint8_t>(length);
  uint32_t crc = section_crc32(s.data(), s.size());
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (i * 8)));
  return s;
}

std::mutex g_lock;
std::vector<int> g_told;  // message types the monitored service's owner heard
void onTable(int type, const SiTable*) {
  std::lock_guard l(g_lock);
  g_told.push_back(type);
}
int toldCount(int type) {
  std::lock_guard l(g_lock);
  return static_cast<int>(std::count(g_told.begin(), g_told.end(), type));
}

std::atomic<int> g_pipTold{0};
void onPipTable(int type, const SiTable* table) {
  if (type == SI_PMT_CHANGED && table) ++g_pipTold;
}

std::atomic<int> g_clockReason{-1};
void onClock(int reason) {
  if (reason != 5) g_clockReason = reason;
}

class SiManager : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_setListener(onClock);
    siStartInput(0, true);
    siStartInput(1, true);
  }
  void TearDown() override {
    siMonitorService(0, nullptr, 0);
    siMonitorPip(0, nullptr, 0);
    siStartInput(0, false);
    siStartInput(1, false);
    // Every stored section and every table handed out went back to its pool.
    EXPECT_EQ(pool_stats(POOL_SIMAN).bytesInUse, 0);
    std::lock_guard l(g_lock);
    g_told.clear();
  }
  // Sends sections through the demultiplexer as tuner `input` reads them.
  static void send(int input, uint16_t pid, const std::vector<Bytes>& sections, bool packed = false) {
    Packetizer p{pid};
    for (const Bytes& packet : p.packets(sections, packed)) demux_processPacket(input, packet.data());
  }
  static int filtersOn(uint16_t pid) {
    int n = 0;
    for (int f = 0; f < kDemuxFilters; ++f) n += demux_filterPid(f) == pid && demux_filterOwner(f) == 0;
    return n;
  }
  static int version(SiTable* t, int index = 0) {
    int v = t ? si_version(siTable_section(t, index)) : -1;
    siFreeTable(t);
    return v;
  }
};

TEST_F(SiManager, EntryNames) {
  struct Case {
    Bytes section;
    const char* name;
  };
  const Case cases[] = {
      {makeSection(0x00, 1, 0, 1, 1), "PAT1"},
      {makeSection(0x02, 0x1A2, 0, 0, 0), "PMT_01a2_0"},
      {makeSection(0x40, 0xFF01, 0, 2, 2), "NIT02"},
      {makeSection(0x42, 0x0A01, 0, 10, 10), "SDT0a"},
      {eitSection(0x4E, 0x1AB, 1, 12), "EITPF_0000_0000_01AB_1"},
      {eitSection(0x4F, 0x1AB, 0, 12), "EITPF_FF01_0A01_01AB_0"},
      {eitSection(0x51, 0x1AB, 3, 12), "EIT_SCHED_51_01ab_03"},
  };
  for (const Case& c : cases) {
    char name[40];
    ASSERT_TRUE(si_entryName(c.section.data(), name, sizeof name));
    EXPECT_STREQ(name, c.name);
  }
  char name[40];
  EXPECT_FALSE(si_entryName(makeSection(0x4A, 1, 0, 0, 0).data(), name, sizeof name));  // BAT: not kept
}

TEST_F(SiManager, PatOfTwoSectionsAndSharedPmtPid) {
  send(0, 0x0000, {makeSection(0x00, 0x0B01, 0, 0, 1, patBody({{0, 0x10}, {1, 0x100}}))});
  EXPECT_EQ(siGetPat(0), nullptr);  // PAT1 still missing
  send(0, 0x0000, {makeSection(0x00, 0x0B01, 0, 1, 1, patBody({{2, 0x100}, {3, 0x101}}))});
  SiTable* pat = siGetPat(0);
  ASSERT_EQ(siTable_count(pat), 2);
  siFreeTable(pat);
  EXPECT_EQ(filtersOn(0x0000), 0);  // freed once complete
  EXPECT_EQ(filtersOn(0x100), 1);   // programs 1 and 2 share one filter
  EXPECT_EQ(filtersOn(0x101), 1);
  send(0, 0x100, {makeSection(0x02, 1, 0, 0, 0, pmtBody(0x200))});
  EXPECT_EQ(filtersOn(0x100), 1);
  send(0, 0x100, {makeSection(0x02, 2, 0, 0, 0, pmtBody(0x201))});
  EXPECT_EQ(filtersOn(0x100), 0);
  EXPECT_EQ(version(siGetPmt(2, 0)), 0);
  EXPECT_EQ(siGetPmt(3, 0), nullptr);
}

TEST_F(SiManager, DamagedSectionsNeverReplaceGoodOnes) {
  send(0, 0x0011, {makeSection(0x42, 0x0A01, 3, 0, 0, Bytes(40, 0x11))});
  send(0, 0x0011, {makeSection(0x42, 0x0A01, 4, 0, 0, Bytes(40, 0x22), false)});
  EXPECT_EQ(version(siGetSdt(0)), 3);
  send(0, 0x0000, {makeSection(0x00, 1, 0, 0, 0, patBody({{1, 0x100}}), false)});
  EXPECT_EQ(siGetPat(0), nullptr);
}

TEST_F(SiManager, TheMonitoredServiceIsWatchedAndItsChangesTold) {
  send(0, 0x0000, {makeSection(0x00, 1, 0, 0, 0, patBody({{1, 0x100}, {2, 0x101}}))});
  send(0, 0x100, {makeSection(0x02, 1, 0, 0, 0, pmtBody(0x200, true))});
  send(0, 0x101, {makeSection(0x02, 2, 0, 0, 0, pmtBody(0x201))});
  send(0, 0x0011, {makeSection(0x42, 1, 0, 0, 0, Bytes(10, 1))});
  // Every table complete: the collection's filters are freed.
  for (uint16_t pid : {0x0000, 0x0011, 0x100, 0x101}) EXPECT_EQ(filtersOn(pid), 0) << pid;
  EXPECT_EQ(siMonitorService(1, onTable, 0), 1);  // carries a CA descriptor
  EXPECT_EQ(siMonitorService(1, onTable, 0), 2);  // already monitored
  // From now on the PAT, the SDT and the monitored program's PMT stay filtered; nothing else.
  for (uint16_t pid : {0x0000, 0x0011, 0x100}) EXPECT_EQ(filtersOn(pid), 1) << pid;
  EXPECT_EQ(filtersOn(0x101), 0);

  // Two SDT sections; a repeat is discarded, a new version replaces the table and tells once.
  std::vector<Bytes> sdt = {makeSection(0x42, 1, 1, 0, 1, Bytes(10, 1)), makeSection(0x42, 1, 1, 1, 1, Bytes(10, 2))};
  send(0, 0x0011, sdt);
  ASSERT_TRUE(eventually([] { return toldCount(SI_SDT_CHANGED) == 1; }));
  send(0, 0x0011, sdt);
  send(0, 0x0011, {makeSection(0x42, 1, 2, 0, 1, Bytes(10, 3))});
  EXPECT_EQ(siGetSdt(0), nullptr);  // section 1 of the new version not yet in
  send(0, 0x0011, {makeSection(0x42, 1, 2, 1, 1, Bytes(10, 4))});
  EXPECT_EQ(version(siGetSdt(0), 1), 2);
  ASSERT_TRUE(eventually([] { return toldCount(SI_SDT_CHANGED) == 2; }));

  // The monitored program's PMT changes, again and again: stored and told each time.
  for (int v = 1; v <= 3; ++v) {
    send(0, 0x100, {makeSection(0x02, 1, static_cast<uint8_t>(v), 0, 0, pmtBody(0x203 + v, true))});
    ASSERT_TRUE(eventually([&] { return toldCount(SI_PMT_CHANGED) == v; }));
    EXPECT_EQ(version(siGetPmt(1, 0)), v);
  }

  // A new PAT (program 2 leaves and comes back on another PID) is told, and its programs' PMTs read
  // again; program 2 is not monitored: its new PMT is stored silently.
  send(0, 0x0000, {makeSection(0x00, 1, 1, 0, 0, patBody({{1, 0x100}, {2, 0x102}}))});
  ASSERT_TRUE(eventually([] { return toldCount(SI_PAT_CHANGED) == 1; }));
  EXPECT_EQ(filtersOn(0x102), 1);
  send(0, 0x102, {makeSection(0x02, 2, 1, 0, 0, pmtBody(0x202))});
  EXPECT_EQ(version(siGetPmt(2, 0)), 1);
  EXPECT_EQ(filtersOn(0x102), 0);
  EXPECT_EQ(toldCount(SI_PMT_CHANGED), 3);

  // No longer monitored: the watched filters go once their tables are complete again.
  siMonitorService(0, nullptr, 0);
  EXPECT_EQ(filtersOn(0x100), 0);
  send(0, 0x0000, {makeSection(0x00, 1, 1, 0, 0, patBody({{1, 0x100}, {2, 0x102}}))});
  send(0, 0x0011, sdt);
  EXPECT_EQ(filtersOn(0x0000), 0);
}

TEST_F(SiManager, PictureInPictureHearsItsPmtChange) {
  send(0, 0x0000, {makeSection(0x00, 1, 0, 0, 0, patBody({{3, 0x103}}))});
  send(0, 0x103, {makeSection(0x02, 3, 0, 0, 0, pmtBody(0x300, true))});
  EXPECT_EQ(filtersOn(0x103), 0);                // read: its group is gone
  EXPECT_EQ(siMonitorPip(3, onPipTable, 0), 0);  // no CA test for picture-in-picture
  EXPECT_EQ(filtersOn(0x103), 1);                // watched while monitored
  g_pipTold = 0;
  send(0, 0x103, {makeSection(0x02, 3, 1, 0, 0, pmtBody(0x301, true))});
  ASSERT_TRUE(eventually([] { return g_pipTold == 1; }));
  EXPECT_EQ(toldCount(SI_PMT_CHANGED), 0);  // the main service's owner hears nothing
}

TEST_F(SiManager, EveryProgramsPmtIsReadThroughTheSixteenGroups) {
  // Forty programs on forty PMT PIDs, and program 0 (the network PID), which is no PMT program.
  std::initializer_list<std::pair<int, int>> none = {};
  Bytes pat = patBody(none);
  Bytes network = patBody({{0, 0x1E0}});
  pat.insert(pat.end(), network.begin(), network.end());
  for (int i = 0; i < 40; ++i) {
    Bytes one = patBody({{0x101 + i, 0x1000 + i}});
    pat.insert(pat.end(), one.begin(), one.end());
  }
  send(0, 0x0000, {makeSection(0x00, 1, 0, 0, 0, pat)});
  EXPECT_EQ(filtersOn(0x1E0), 0);
  EXPECT_EQ(filtersOn(0x1000), 1);
  EXPECT_EQ(filtersOn(0x1000 + 16), 0);  // waits for a group
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 40; ++i)
      send(0, static_cast<uint16_t>(0x1000 + i), {makeSection(0x02, 0x101 + i, 0, 0, 0, pmtBody(0x200))});
  for (int i = 0; i < 40; ++i) EXPECT_EQ(version(siGetPmt(0x101 + i, 0)), 0) << i;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(filtersOn(static_cast<uint16_t>(0x1000 + i)), 0) << i;
}

TEST_F(SiManager, APmtGroupGivesUpAfterSixTimeOutsInARow) {
  send(0, 0x0000, {makeSection(0x00, 1, 0, 0, 0, patBody({{5, 0x1F0}}))});
  int filter = -1;
  for (int f = 0; f < kDemuxFilters; ++f)
    if (demux_filterPid(f) == 0x1F0 && demux_filterOwner(f) == 0) filter = f;
  ASSERT_GE(filter, 0);
  for (int timeouts = 1; timeouts <= 6; ++timeouts) {
    siSectionArrived(filter, nullptr, 0);  // as the demultiplexer reports a time-out
    EXPECT_EQ(filtersOn(0x1F0), timeouts < 6 ? 1 : 0) << timeouts;
  }
}

TEST_F(SiManager, EventSectionsKeepStartOrderAndLookups) {
  send(0, 0x0012,
       {eitSection(0x4E, 0x101, 1, 14, 11), eitSection(0x4E, 0x101, 0, 12, 10), eitSection(0x4F, 0x101, 0, 12, 20),
        makeSection(0x4E, 0x102, 0, 0, 0)});
  SiTable* pf = siGetEitPf(0x101, 0);
  ASSERT_EQ(siTable_count(pf), 2);
  EXPECT_EQ(si_sectionNumber(siTable_section(pf, 0)), 0);  // 12:00 before 14:00
  siFreeTable(pf);
  EXPECT_EQ(siGetEitPf(0x102, 0), nullptr);  // an empty section is not kept
  SiTable* other = siGetEitPfOther(0xFF01, 0x0A01, 0x101, 0);
  EXPECT_EQ(siTable_count(other), 1);
  siFreeTable(other);
  SiTable* hit = siFindEvent(0x101, 11, 0);
  ASSERT_EQ(siTable_count(hit), 1);
  EXPECT_EQ(si_sectionNumber(siTable_section(hit, 0)), 1);
  siFreeTable(hit);
}

TEST_F(SiManager, ScheduleBatchesAndMultiSectionRead) {
  EXPECT_EQ(siNextScheduleBatch(0), nullptr);  // the schedule is not wanted
  siSetScheduleWanted(true, 0, true);
  // One-hour events at 08:00, 10:00 and 12:00 in the schedule, 11:00 present.
  send(0, 0x0012, {eitSection(0x50, 0x101, 0, 8), eitSection(0x50, 0x101, 8, 10), eitSection(0x50, 0x101, 16, 12)});
  siSetScheduleWanted(false, 0, true);
  SiTable* batch = siNextScheduleBatch(0);
  EXPECT_EQ(batch, nullptr);  // no longer wanted
  siSetScheduleWanted(true, 0, true);
  batch = siNextScheduleBatch(0);
  EXPECT_EQ(siTable_count(batch), 3);
  siFreeTable(batch);
  EXPECT_EQ(siNextScheduleBatch(0), nullptr);  // the end: the cursor starts again
  batch = siNextScheduleBatch(0);
  EXPECT_EQ(siTable_count(batch), 3);
  siFreeTable(batch);

  siSetScheduleWanted(false, 0, true);
  demux_releaseOwner(0);
  int f = demux_allocSectionFilter(0);  // a present/following filter as at the start of a tuning
  SectionFilterSettings settings;
  settings.pid = 0x12;
  settings.tableSelector = 0x4E;
  demux_setFilter(f, &settings);
  demux_setCallback(f, siSectionArrived);
  demux_start(f);
  send(0, 0x0012, {eitSection(0x4E, 0x101, 0, 11)});
  SiTable* from = siScheduleFrom(0, 1364256000 + 11 * 3600 + 1800);  // 11:30: the present event on
  ASSERT_EQ(siTable_count(from), 2);
  EXPECT_EQ(si_tableId(siTable_section(from, 0)), 0x4E);
  EXPECT_EQ(si_sectionNumber(siTable_section(from, 1)), 16);
  siFreeTable(from);

  // A multi-section read collects both sections of a table the looping stream repeats.
  std::atomic<bool> done{false};
  std::thread stream([&] {
    std::vector<Bytes> bat = {makeSection(0x4A, 7, 0, 1, 1, Bytes(5, 1)), makeSection(0x4A, 7, 0, 0, 1, Bytes(5, 2))};
    while (!done) send(0, 0x0030, bat), std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  SiTable* all = siReadAll(0x0030, 0x4A, 7, 0);
  done = true;
  stream.join();
  ASSERT_EQ(siTable_count(all), 2);
  EXPECT_EQ(si_sectionNumber(siTable_section(all, 0)), 0);
  EXPECT_EQ(si_sectionNumber(siTable_section(all, 1)), 1);
  siFreeTable(all);
}

TEST_F(SiManager, TimeIsTakenOncePerTuning) {
  send(0, 0x0011, {makeSection(0x42, 1, 0, 0, 0, Bytes(10, 1))});  // a complete SDT starts the TOT filter
  ASSERT_EQ(filtersOn(0x0014), 1);
  send(0, 0x0014, {timeSection(true, 0x02)});
  ASSERT_TRUE(eventually([] { return g_clockReason == 8; }));
  EXPECT_TRUE(siClockSet(0));
  EXPECT_EQ(filtersOn(0x0014), 0);
  int64_t now = clock_now();
  EXPECT_EQ(now / 60, 1364299200 / 60);
  g_clockReason = -1;
  siSectionArrived(0, timeSection(false, 0, 0x30).data(), 8);  // no filter: ignored
  EXPECT_EQ(clock_now() / 3600, now / 3600);
}

TEST_F(SiManager, TheTimeZoneCodeOfTheLocalTimeOffset) {
  struct Case {
    Bytes section;
    int code;
  };
  const Case cases[] = {{timeSection(true, 0x01), 7},
                        {timeSection(true, 0x02), 8},
                        {timeSection(true, 0x01, 0, "FRA"), 6},
                        {timeSection(true, 0x03), 6},
                        {timeSection(false, 0), 0}};
  for (const Case& c : cases) {
    siStartInput(0, true);  // the clock is taken once per tuning
    send(0, 0x0011, {makeSection(0x42, 1, 0, 0, 0, Bytes(10, 1))});
    g_clockReason = -1;
    if (c.section[0] == 0x70) {  // the TDT filter follows a TOT filter's time-out
      int tot = 0;
      while (tot < kDemuxFilters && !(demux_filterPid(tot) == 0x14 && demux_filterOwner(tot) == 0)) ++tot;
      ASSERT_LT(tot, kDemuxFilters);
      siSectionArrived(tot, nullptr, 0);
    }
    send(0, 0x0014, {c.section});
    EXPECT_TRUE(eventually([] { return g_clockReason != -1; }));
    EXPECT_EQ(g_clockReason, c.code) << "case " << (&c - cases);
  }
}

TEST_F(SiManager, TwoInputsKeepTheirOwnTables) {
  send(0, 0x0000, {makeSection(0x00, 0x0A01, 0, 0, 0, patBody({{1, 0x100}}))}, true);
  send(1, 0x0000, {makeSection(0x00, 0x0B01, 0, 0, 0, patBody({{2, 0x100}}))}, true);
  SiTable* a = siGetPat(0);
  SiTable* b = siGetPat(1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(si_extension(siTable_section(a, 0)), 0x0A01);
  EXPECT_EQ(si_extension(siTable_section(b, 0)), 0x0B01);
  siFreeTable(a);
  siFreeTable(b);
}

}  // namespace
