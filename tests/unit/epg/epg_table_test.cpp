// Present/following and schedule assembly, version changes, and lookups by service and time across
// midnight and the day boundary between schedule tables.
#include "broadcast/epg/epg_table.h"

#include "epg_fixture.h"
#include "support/eit_week.h"

namespace {

constexpr uint32_t kDay = 1700006400;  // a midnight (2023-11-15 00:00 UTC)
constexpr uint32_t kHour = 3600;
const EpgService kService{3, 2, 1};

eit::Event titled(uint16_t id, uint32_t start, uint32_t duration, const std::string& title) {
  return {id, start, duration, eit::shortEvent(eit::text(title), eit::text(title + " text"))};
}

class EpgTables : public EpgTest {
 protected:
  void SetUp() override {
    EpgTest::SetUp();
    table = epgTable_new();
  }
  void TearDown() override {
    epgTable_delete(table);
    EpgTest::TearDown();
  }
  int add(const eit::Header& h, const std::vector<eit::Event>& events) {
    eit::Bytes s = eit::section(h, events);
    return epgTable_addSection(table, s.data(), static_cast<int>(s.size()));
  }
  std::string titleAt(uint32_t time, EpgService service = kService) {
    const EpgEvent* e = epgTable_eventAt(table, service, time);
    return e ? utf8(e->title.c_str()) : "-";
  }
  std::string between(uint32_t from, uint32_t to) {
    std::string out;
    epgTable_between(
        table, kService, from, to,
        [](const EpgEvent* e, void* user) { *static_cast<std::string*>(user) += utf8(e->title.c_str()) + ";"; }, &out);
    return out;
  }
  EpgTable* table = nullptr;
};

}  // namespace

TEST_F(EpgTables, PresentFollowingSections) {
  eit::Header pf{0x4E};
  EXPECT_EQ(add(pf, {titled(10, kDay, kHour, "Now")}), 1);
  pf.number = 1;
  EXPECT_EQ(add(pf, {titled(11, kDay + kHour, kHour, "Next")}), 1);
  EXPECT_EQ(add(pf, {titled(11, kDay + kHour, kHour, "Next")}), 0);  // same version: nothing new
  const EpgEvent* now = epgTable_presentFollowing(table, kService, 0);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(utf8(now->title.c_str()), "Now");
  EXPECT_EQ(utf8(now->text.c_str()), "Now text");
  EXPECT_EQ(utf8(epgTable_presentFollowing(table, kService, 1)->title.c_str()), "Next");
  // A new version replaces the section's event; an empty one leaves no following event.
  pf.version = 1;
  EXPECT_EQ(add(pf, {}), 0);
  EXPECT_EQ(epgTable_presentFollowing(table, kService, 1), nullptr);
  pf.number = 0;
  EXPECT_EQ(add(pf, {titled(11, kDay + kHour, kHour, "Late")}), 1);
  EXPECT_EQ(titleAt(kDay + kHour + 5), "Late");
  // Other transport streams (0x4F) are kept apart by their ids; unknown services have nothing.
  EXPECT_EQ(add({0x4F, 1, 9, 9}, {titled(12, kDay, kHour, "Other")}), 1);
  EXPECT_EQ(titleAt(kDay + 5, {9, 9, 1}), "Other");
  EXPECT_EQ(titleAt(kDay + 5, {3, 2, 7}), "-");
  EXPECT_EQ(epgTable_eventCount(table), 2);
}

TEST_F(EpgTables, ScheduleVersionsAndMovedEvents) {
  eit::Header h{0x50};
  h.number = 8;
  EXPECT_EQ(add(h, {titled(2, kDay + 3 * kHour, kHour, "B"), titled(1, kDay + 2 * kHour, kHour, "A")}), 2);
  h.number = 0;
  EXPECT_EQ(add(h, {titled(3, kDay, kHour, "Z")}), 1);
  EXPECT_EQ(between(kDay, kDay + kDay), "Z;A;B;");
  // A new version of section 8 replaces what it gave; event 3 moves there from section 0.
  h.number = 8, h.version = 4;
  EXPECT_EQ(add(h, {titled(3, kDay + 2 * kHour, 30 * 60, "Z2"), titled(2, kDay + 3 * kHour, kHour, "B2")}), 2);
  EXPECT_EQ(between(kDay, kDay + kDay), "Z2;B2;");
  EXPECT_EQ(epgTable_eventCount(table), 2);
  EXPECT_EQ(epgTable_addSection(table, nullptr, 0), -1);
  eit::Bytes notEit = eit::section({0x42}, {});
  EXPECT_EQ(epgTable_addSection(table, notEit.data(), static_cast<int>(notEit.size())), -1);
}

TEST_F(EpgTables, LookupsAcrossMidnightAndDayBoundaries) {
  // Table 0x50 holds days 0-3, 0x51 days 4-7: the last event of day 3 runs into day 4.
  uint32_t day4 = kDay + 4 * 86400;
  eit::Header last{0x50};
  last.number = 0xF8;  // segment 31: 21:00-24:00 of day 3
  EXPECT_EQ(
      add(last, {titled(40, day4 - 2 * kHour, kHour, "Late show"), titled(41, day4 - kHour, 2 * kHour, "Night film")}),
      2);
  eit::Header first{0x51};
  EXPECT_EQ(add(first, {titled(42, day4 + kHour, kHour, "Early news"), titled(43, day4 + 2 * kHour, kHour, "Gap")}), 2);
  EXPECT_EQ(titleAt(day4 - 1), "Night film");
  EXPECT_EQ(titleAt(day4), "Night film");
  EXPECT_EQ(titleAt(day4 + 30 * 60), "Night film");
  EXPECT_EQ(titleAt(day4 + kHour), "Early news");  // ends are not part of an event
  EXPECT_EQ(titleAt(day4 - 3 * kHour), "-");
  EXPECT_EQ(between(day4 - 90 * 60, day4 + 90 * 60), "Late show;Night film;Early news;");
  EXPECT_EQ(between(day4 + kHour, day4 + kHour), "");
  const EpgEvent* next = epgTable_nextFrom(table, kService, day4);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->eventId, 42);
  EXPECT_EQ(epgTable_nextFrom(table, kService, day4 + 3 * kHour), nullptr);
  // A present event from present/following is preferred where it covers the time.
  EXPECT_EQ(add({0x4E}, {titled(41, day4 - kHour, 2 * kHour, "Night film (live)")}), 1);
  EXPECT_EQ(titleAt(day4), "Night film (live)");
  EXPECT_EQ(between(day4, day4 + 1), "Night film (live);");
  std::vector<EpgService> services;
  epgTable_forEachService(
      table, [](EpgService s, void* user) { static_cast<std::vector<EpgService>*>(user)->push_back(s); }, &services);
  ASSERT_EQ(services.size(), 1u);
  EXPECT_TRUE(services[0] == kService);
}

TEST_F(EpgTables, AWeekOfTwelveServicesFitsTheBudget) {
  std::vector<eit::Bytes> week = eit::weekSchedule(12, kDay);
  for (int pool : {POOL_SIMAN_EPG, POOL_FTA_APPLICATION_ARRAY, POOL_FTA_APPLICATION_OBJECT}) pool_clearStats(pool);
  int taken = 0;
  for (const eit::Bytes& s : week) taken += epgTable_addSection(table, s.data(), static_cast<int>(s.size()));
  EXPECT_EQ(taken, 12 * 7 * 48);
  EXPECT_EQ(epgTable_eventCount(table), 12 * 7 * 48);
  int64_t peak = 0;
  for (int pool : {POOL_SIMAN_EPG, POOL_FTA_APPLICATION_ARRAY, POOL_FTA_APPLICATION_OBJECT})
    peak += pool_stats(pool).bytesPeak;
  EXPECT_LT(peak, 32 << 20);
  // Every half hour of the week has its event, days and midnights included.
  EpgService service{1, 1092, 0x105};
  for (uint32_t t = kDay; t < kDay + 7 * 86400; t += 1800) {
    const EpgEvent* e = epgTable_eventAt(table, service, t + 1799);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->start, t);
  }
}
