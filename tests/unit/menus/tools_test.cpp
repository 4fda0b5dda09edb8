// The calculator of the tools menu: key sequences and what the display shows; the calendar grid; the
// favourites; the rows of the track tables.
#include <gtest/gtest.h>

#include "app/channelbar/chman_provider.h"
#include "app/menus/calculator.h"
#include "app/menus/calendar.h"
#include "app/menus/favourites.h"
#include "app/menus/track_dialogs.h"
#include "app/menus/track_tables.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "runtime/text/utf8.h"
#include "store/channels/records.h"
#include "unit/menus/menus_fixture.h"

namespace {

// Each case feeds its keys in order to a fresh CalculatorState and compares the display with the
// expected text. Operations chain left to right, so 2 + 3 × 4 shows 20 rather than 14.
TEST(Calculator, KeySequences) {
  // The four colour keys act as the four operation keys for every case below.
  constexpr intptr_t kPlus = kKeyColour1, kMinus = kKeyColour2, kTimes = kKeyColour3, kDivide = kKeyColour4;
  struct Case {
    const char* name;
    std::vector<intptr_t> keys;
    const char* shown;
  } cases[] = {
      {"digits", {'1', '2', '0'}, "120"},
      {"leading zero", {'0', '0', '7'}, "7"},
      {"sum", {'1', '2', kPlus, '3', kKeyOk}, "15"},
      {"left to right", {'2', kPlus, '3', kTimes, '4', kKeyOk}, "20"},
      {"division", {'7', kDivide, '2', kKeyOk}, "3.5"},
      {"negative", {'3', kMinus, '5', kKeyOk}, "-2"},
      {"second operation replaces the first", {'8', kPlus, kMinus, '3', kKeyOk}, "5"},
      {"back takes a digit", {'1', '2', '3', kKeyBack}, "12"},
      {"back to nothing", {'5', kKeyBack}, "0"},
      {"division by zero", {'5', kDivide, '0', kKeyOk}, "E"},
      {"an error ignores operations", {'5', kDivide, '0', kKeyOk, kPlus, kKeyOk}, "E"},
      {"a digit after an error starts again", {'5', kDivide, '0', kKeyOk, '4'}, "4"},
      {"out of range", {'9', '9', '9', '9', '9', '9', '9', kTimes, '9', '9', '9', '9', '9', '9', '9', kKeyOk}, "E"},
      {"at most twelve digits", {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3'}, "123456789012"},
      {"result goes on", {'2', kPlus, '2', kKeyOk, kTimes, '3', kKeyOk}, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state per case keeps an error or a pending operation from carrying into the next case.
    CalculatorState s;
    for (intptr_t key : c.keys) calculatorKey(s, key);
    // The display is held as a wide string, so it is converted to UTF-8 before being compared with
    // the narrow expected text.
    EXPECT_EQ(wstr_toUtf8String(s.shown.c_str()), c.shown);
  }
}

}  // namespace

namespace {

TEST(Calendar, MonthGrids) {
  struct Case {
    int32_t year, month;
    int32_t firstCell, days;
  } cases[] = {
      {2026, 12, 1, 31},                    // starts on a Tuesday
      {2024, 2, 3, 29},                     // a leap year
      {2023, 2, 2, 28},  {2000, 2, 1, 29},  // divisible by 400
      {2026, 6, 0, 30},                     // starts on a Monday
      {2021, 8, 6, 31},                     // starts on a Sunday: six weeks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    // The 42 cells are six rows of seven, and zero marks a cell outside the month.
    const std::array<int32_t, 42> grid = calendarGrid(c.year, c.month);
    int32_t first = -1, days = 0;
    // The first nonzero cell is taken as the month's first day. Every later nonzero cell must
    // count up by one from there, so the days run from 1 with no gaps. For example, August 2021
    // starts at cell 6, so its 31 days fill cells 6 to 36, which reaches the sixth row.
    for (int32_t i = 0; i < 42; i++)
      if (grid[size_t(i)]) {
        if (first < 0) first = i;
        EXPECT_EQ(grid[size_t(i)], i - first + 1);
        days++;
      }
    EXPECT_EQ(first, c.firstCell);
    EXPECT_EQ(days, c.days);
  }
  // An out-of-range month gives an all-zero grid rather than a partial one.
  EXPECT_EQ(calendarGrid(2026, 13), (std::array<int32_t, 42>{}));
}

}  // namespace

namespace {

class FavouritesTest : public MenusTest {};

// FAV steps through the eight groups (cycling) and the table lists the channels of the group shown.
TEST_F(FavouritesTest, FavStepsThroughTheGroups) {
  struct Ch {
    uint32_t id;
    uint8_t favourites;
  };
  // The favourites byte is a bit mask per group. Bit 0 is set on channels 1 and 2, bit 1 only on
  // channel 2, and bit 7 only on channel 3. That gives the expected counts 2, 1 and 1 for groups
  // 1, 2 and 8.
  for (Ch ch : {Ch{1, 0x01}, Ch{2, 0x03}, Ch{3, 0x80}}) {
    auto* c = recordNew<Channel>(ch.id);
    c->number = c->firstNumber = uint16_t(ch.id);
    c->name = u"Channel";
    c->favourites = ch.favourites;
    ASSERT_TRUE(Records<Channel>::add(c));
  }
  auto* f = open<Favourites>();
  ASSERT_TRUE(f);
  auto rows = [&] {
    int32_t n = 0;
    // Counts rows by walking the provider from first() until hasNext() reports the end; an empty
    // group gives a null first() and a count of 0.
    for (TablePos p = f->provider->first(); p; p = f->provider->hasNext(p) ? f->provider->next(p) : nullptr) n++;
    return n;
  };
  const int32_t expected[] = {2, 1, 0, 0, 0, 0, 0, 1, 2};  // groups 1..8, then 1 again
  for (int32_t step = 0; step < 9; step++) {
    SCOPED_TRACE(step);
    // The group index is zero-based and wraps, so the ninth step is back at group 0.
    EXPECT_EQ(f->group, step % 8);
    EXPECT_EQ(rows(), expected[step]);
    keys({kKeyFav});
  }
}

}  // namespace

namespace {

class TrackTables : public MenusTest {};

// The rows of the track tables: one per name, numbered from 1, walked both ways.
TEST_F(TrackTables, RowsNumbersAndNames) {
  auto* rows = object_create<AudioTableProvider>();
  ASSERT_TRUE(rows);
  // With no names set, first() returns null, so a walk over the rows yields nothing.
  EXPECT_EQ(rows->first(), nullptr) << "no tracks, no rows";
  rows->names = {u"English", u"Deutsch", u"tur"};
  std::vector<std::pair<int32_t, std::u16string>> seen;
  TablePos last = nullptr;
  for (TablePos p = rows->first(); p; p = rows->hasNext(p) ? rows->next(p) : nullptr) {
    int32_t number = 0;
    const void* name = nullptr;
    ASSERT_TRUE(rows->getNumber(p, 0, kTrackColNumber, &number));
    ASSERT_TRUE(rows->getValue(p, 0, kTrackColName, &name));
    seen.emplace_back(number, static_cast<const char16_t*>(name));
    last = p;
  }
  const std::vector<std::pair<int32_t, std::u16string>> expected = {{1, u"English"}, {2, u"Deutsch"}, {3, u"tur"}};
  EXPECT_EQ(seen, expected);
  // trackRowIndex is zero-based while the shown numbers start at 1, so the third row has index 2.
  EXPECT_EQ(trackRowIndex(last), 2);
  EXPECT_FALSE(rows->hasNext(last));
  // Two steps back from the last of three rows reach index 0, checking that prev() mirrors next().
  EXPECT_EQ(trackRowIndex(rows->prev(rows->prev(last))), 0);
  EXPECT_FALSE(rows->hasPrev(rows->first()));
  const void* past = nullptr;
  // Offset 3 from the first row lands past the three rows, so getValue fails.
  EXPECT_FALSE(rows->getValue(rows->first(), 3, kTrackColName, &past)) << "an offset past the rows";
  object_delete(rows);
}

// Track languages by name for the six named codes, by code otherwise; feeds only from a source that
// tells more than one.
TEST_F(TrackTables, LanguageNamesAndFeeds) {
  // "deu" maps to the bundle's German string, while "tur" and the two-letter "qa" come back as the
  // code itself.
  EXPECT_EQ(trackLanguageName("deu"), std::u16string(resString(STR_LANGUAGE_GERMAN)));
  EXPECT_EQ(trackLanguageName("tur"), u"tur");
  EXPECT_EQ(trackLanguageName("qa"), u"qa");
  Channel channel;
  EXPECT_FALSE(multifeedAvailable(channel)) << "no source";
  // Static, so the capture-less lambda below can read it and the test can change it between calls.
  static int feeds = 1;
  MultifeedSource source;
  source.feeds = [](const Channel&, int32_t* current) {
    *current = 0;
    return std::vector<std::u16string>(size_t(feeds), u"Feed");
  };
  multifeedSetSource(source);
  // A source reporting one feed still makes multifeed unavailable; three feeds make it available.
  EXPECT_FALSE(multifeedAvailable(channel));
  feeds = 3;
  EXPECT_TRUE(multifeedAvailable(channel));
  // Clears the source so later tests see none.
  multifeedSetSource({});
}

}  // namespace
