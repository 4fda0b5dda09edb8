// What the channel bar shows, apart from the drawing: the icon row, the channel and transport lines,
// event times and progress, and the pages of the long text.
#include "app/channelbar/bar_content.h"

#include <gtest/gtest.h>

#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

struct IconCase {
  const char* name;
  void (*setUp)(Channel& c);
  uint32_t favouriteGroup;
  bool multifeed;
  std::vector<int32_t> icons;
};

// The icon row is the exact sequence checked here: the free-to-air icon yields to the
// conditional-access icon once the channel is scrambled, and a favourites icon shows only when the
// channel's favourites mask holds the selected group's bit. Mask 0x04 with group 0x04 gives 55,
// but with group 0x01 gives nothing. The "everything" case fixes the order of all eight icons.
TEST(BarIcons, EachIconOnlyWhenItsConditionHoldsInTheFixedOrder) {
  const IconCase cases[] = {
      {"free to air alone", [](Channel&) {}, 0, false, {kIconFta}},
      {"scrambled", [](Channel& c) { c.scrambled = true; }, 0, false, {kIconCas}},
      {"group 3 selected and held", [](Channel& c) { c.favourites = 0x04; }, 0x04, false, {kIconFta, 55}},
      {"group 3 held, group 1 selected", [](Channel& c) { c.favourites = 0x04; }, 0x01, false, {kIconFta}},
      {"locked", [](Channel& c) { c.flag0 = true; }, 0, false, {kIconFta, kIconLocked}},
      {"teletext without subtitle page", [](Channel& c) { c.teletextPid = 300; }, 0, false, {kIconFta, kIconTeletext}},
      {"teletext subtitles",
       [](Channel& c) { c.teletextPid = 300, c.teletextSubtitlePage = 888; },
       0,
       false,
       {kIconFta, kIconTeletext, kIconSubtitles}},
      {"DVB subtitles", [](Channel& c) { c.subtitlePid = 400; }, 0, false, {kIconFta, kIconSubtitles}},
      {"AC-3 on the second track",
       [](Channel& c) {
         // The AC-3 icon shows although only the second track has type 1, so every audio track
         // counts, not just the first.
         c.audio.push_back(Track{101, 0, {}});
         c.audio.push_back(Track{102, 1, {}});
       },
       0,
       false,
       {kIconFta, kIconAc3}},
      {"dual sound", [](Channel& c) { c.serviceFlags = kServiceDualAudio; }, 0, false, {kIconFta, kIconDual}},
      {"multifeed", [](Channel&) {}, 0, true, {kIconFta, kIconMultifeed}},
      {"everything",
       [](Channel& c) {
         c.scrambled = c.flag0 = true;
         c.favourites = 0x80;
         c.teletextPid = 300;
         c.subtitlePid = 400;
         c.audio.push_back(Track{101, 1, {}});
         c.serviceFlags = kServiceDualAudio;
       },
       0x80,
       true,
       {kIconCas, 60, kIconLocked, kIconTeletext, kIconSubtitles, kIconAc3, kIconDual, kIconMultifeed}},
  };
  // Each case starts from a fresh channel record and deletes it afterwards, so flags set by one
  // case never reach the next.
  for (const IconCase& k : cases) {
    Channel* c = recordNew<Channel>(1);
    k.setUp(*c);
    BarFacts facts;
    facts.channel = c;
    facts.favouriteGroup = k.favouriteGroup;
    facts.multifeed = k.multifeed;
    EXPECT_EQ(barIcons(facts), k.icons) << k.name;
    object_delete(c);
  }
  // Facts without a channel give an empty row, not even the free-to-air icon.
  EXPECT_TRUE(barIcons(BarFacts{}).empty());
}

TEST(BarLines, ChannelPidsAndTransport) {
  Channel* c = recordNew<Channel>(1);
  c->number = 7;
  c->name = u"Seven";
  c->videoPid = 100, c->pcrPid = 101, c->teletextPid = 102;
  // The number is padded with zeros to four digits: 7 becomes 0007.
  EXPECT_EQ(barNumberAndName(c), u"0007 Seven");
  // The A field is the first audio track's PID, so with no track it reads A0 and after adding PID
  // 110 it reads A110.
  EXPECT_EQ(barPidLine(c), u"V100 A0 P101 T102");  // A0 without audio
  c->audio.push_back(Track{110, 0, {}});
  EXPECT_EQ(barPidLine(c), u"V100 A110 P101 T102");
  c->name = u"";
  EXPECT_EQ(barNumberAndName(c), u"0007 " + std::u16string(resString(STR_NO_NAME)));
  object_delete(c);

  Transport* t = recordNew<Transport>(1);
  t->satelliteId = 192, t->frequency = 11836, t->polarisation = 1, t->symbolRate = 27500, t->fec = 4;
  // For satellite, fec 4 picks STR_FEC_3_4 and polarisation 1 shows as H; frequency and symbol
  // rate appear unchanged.
  EXPECT_EQ(barTransportLine(t),
            resString(STR_TRANSPONDER) + std::u16string(u"11836 H 27500 ") + resString(STR_FEC_3_4));
  t->satelliteId = kSatelliteCable, t->frequency = 346000;
  // Cable frequencies are shown in thousandths: 346000 becomes 346.000 MHz.
  EXPECT_EQ(barTransportLine(t), u"346.000 MHz");
  t->satelliteId = kSatelliteIp, t->frequency = 0x0100A8C0, t->symbolRate = 1234;  // 192.168.0.1, network order
  EXPECT_EQ(barTransportLine(t), u"192.168.0.1:1234");
  object_delete(t);
  EXPECT_EQ(barTransportLine(nullptr), u"");
}

TEST(BarLines, FecTexts) {
  // Codes 1 to 64 each map to one rate; 0 is automatic, and 3, which is not a single bit, maps to
  // 9/10.
  const std::pair<uint16_t, int32_t> cases[] = {{0, STR_FEC_AUTO}, {1, STR_FEC_1_2},  {2, STR_FEC_2_3},
                                                {4, STR_FEC_3_4},  {8, STR_FEC_5_6},  {16, STR_FEC_7_8},
                                                {32, STR_FEC_8_9}, {64, STR_FEC_3_5}, {3, STR_FEC_9_10}};
  for (auto [fec, id] : cases) EXPECT_EQ(barFecTextId(fec), id) << fec;
}

TEST(BarLines, DatesTimesAndProgress) {
  EXPECT_EQ(barDate(0), u"01.01.1970");
  // 951782400 falls on the leap day, so day and month come from a calendar that keeps leap years.
  EXPECT_EQ(barDate(951782400), u"29.02.2000");
  // The clock drops seconds: 13:05:59 shows as 13:05.
  EXPECT_EQ(barClock(951782400 + 13 * 3600 + 5 * 60 + 59), u"13:05");
  BarEvent e;
  EXPECT_EQ(barEventTimes(e, 0), u"");
  e.valid = true, e.start = 36000, e.duration = 1800;
  // The second argument is added to both times: start 36000 plus 3600 gives 11:00, and the end
  // 37800 plus 3600 gives 11:30.
  EXPECT_EQ(barEventTimes(e, 3600), u"11:00 - 11:30");
  // Progress is the share of the duration passed, clamped to 0 to 100: at 36900, 900 of 1800
  // seconds gives 50. Times before the start give 0, and times after the end give 100.
  const std::pair<int64_t, int32_t> progress[] = {{35000, 0}, {36000, 0}, {36900, 50}, {37800, 100}, {99999, 100}};
  for (auto [now, percent] : progress) EXPECT_EQ(barEventProgress(e, now), percent) << now;
  e.duration = 0;
  // A zero duration yields 0 rather than a division by zero.
  EXPECT_EQ(barEventProgress(e, 36900), 0);
}

TEST(BarLines, WrappingAndPages) {
  // Without a font every line is the whole rest up to a line end.
  BarLines lines = barWrap(u"first\nsecond\nthird", 100, nullptr);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], u"second");
  EXPECT_TRUE(barWrap(u"", 100, nullptr).empty());
  // Pages of 4 lines over 10: pages start at 0, 4, 8; beyond the last the last; before the first 0.
  const std::tuple<int32_t, int32_t, int32_t, int32_t> pages[] = {{10, 4, 0, 0}, {10, 4, 1, 4},  {10, 4, 2, 8},
                                                                  {10, 4, 3, 8}, {10, 4, -1, 0}, {0, 4, 2, 0},
                                                                  {8, 4, 2, 4},  {5, 0, 1, 0}};
  // The page index is clamped to the last page, (n - 1) / per: for n 8 and per 4 the last page is
  // 1, so page 2 starts at 4. An empty list or zero lines per page gives 0.
  for (auto [n, per, page, first] : pages)
    EXPECT_EQ(barPageStart(n, per, page), first) << n << " " << per << " " << page;
}

}  // namespace
