// Quick search: prefix and substring on text, digits on numbers, multi-tap letters, the search text's
// limit, and 403 taking the last character away.
#include "runtime/text/utf8.h"
#include "unit/tables/tables_fixture.h"

namespace {

using Search = TablesTest;

const std::vector<std::u16string> kNames = {u"Arte", u"ARD", u"Das Erste", u"A", u"Bayern", u"Sport 1", u"Sat.1"};

TEST_F(Search, RowsThatPassTheSearch) {
  struct Case {
    int32_t column;  // 0 number, 1 name
    int32_t mode;
    std::u16string text;
    std::vector<std::string> names;
  } cases[] = {
      // Only as many characters as the shorter text has are compared: "A" passes "AR".
      {1, kSearchPrefix, u"ar", {"Arte", "ARD", "A"}},
      {1, kSearchSubstring, u"ar", {"Arte", "ARD"}},
      {1, kSearchSubstring, u"ERN", {"Bayern"}},
      {1, kSearchPrefix, u"s", {"Sport 1", "Sat.1"}},
      {1, kSearchPrefix, u"", {"Arte", "ARD", "Das Erste", "A", "Bayern", "Sport 1", "Sat.1"}},
      {1, kSearchPrefix, u"zz", {}},
      {0, kSearchPrefix, u"7", {"Sat.1"}},  // numbers 1..7: the number's digits contain the text
      {0, kSearchSubstring, u"1", {"Arte"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wstr_toUtf8String(c.text.c_str()) + " in column " + std::to_string(c.column));
    storeChannels(kNames);
    Table* t = openTable(4);
    tableSetSearch(t, c.column, 8, c.mode);
    std::char_traits<char16_t>::copy(t->searchText, c.text.c_str(), c.text.size() + 1);
    tableResetToFirst(t);
    EXPECT_EQ(matchingNames(), c.names);
    EXPECT_EQ(tableCursorId(t) != 0, !c.names.empty());
    TearDown();
    SetUp();
  }
}

TEST_F(Search, MultiTapLettersFindANameAndBackspaceWidens) {
  storeChannels(kNames);
  Table* t = openTable(4);
  tableSetSearch(t, 1, 3, kSearchPrefix);
  // '7' three times within the multi-tap time: P, Q, R, S -> "S".
  for (int64_t ms : {0, 100, 200, 300}) EXPECT_EQ(tableSearchKey(t, '7', ms), 1);
  EXPECT_EQ(std::u16string(t->searchText), u"S");
  EXPECT_EQ(tableSearchKey(t, '2', 2000), 1);  // a new character after a pause: "SA"
  EXPECT_EQ(std::u16string(t->searchText), u"SA");
  EXPECT_EQ(cursorName(), "Sat.1");
  EXPECT_EQ(tableSearchKey(t, '8', 4000), 1);
  EXPECT_EQ(tableSearchKey(t, '8', 6000), 0);  // at the limit of three
  EXPECT_EQ(std::u16string(t->searchText), u"SAT");
  // 403 takes the last character away and goes to the first matching row; it is consumed, while a
  // search digit goes on to the screen.
  EXPECT_EQ(press(403), 1);
  EXPECT_EQ(std::u16string(t->searchText), u"SA");
  EXPECT_EQ(press(403), 1);
  EXPECT_EQ(matchingNames(), (std::vector<std::string>{"Sport 1", "Sat.1"}));
  EXPECT_EQ(cursorName(), "Sport 1");
  EXPECT_EQ(press('2'), 0);
  EXPECT_EQ(std::u16string(t->searchText), u"SA");
}

TEST_F(Search, SettingTheColumn) {
  storeChannels(kNames);
  Table* t = openTable(4);
  tableSetSearch(t, 5, 8, kSearchPrefix);  // outside the layout
  EXPECT_EQ(t->searchColumn, -1);
  tableSetSearch(t, 1, 20, kSearchPrefix);
  EXPECT_EQ(t->searchLength, kTableSearchMax);
  EXPECT_EQ(t->searchKind, kSearchText);
  tableCursorDown(t);
  tableSetSearch(t, 1, 3, kSearchSubstring);  // the current column: ignored
  EXPECT_EQ(t->searchLength, kTableSearchMax);
  std::char_traits<char16_t>::copy(t->searchText, u"A", 2);
  tableSetSearch(t, 0, 4, kSearchPrefix);  // another column: the text empties, the cursor goes up
  EXPECT_EQ(t->searchKind, kSearchNumber);
  EXPECT_EQ(t->searchText[0], 0);
  EXPECT_EQ(t->cursor, 0);
  EXPECT_EQ(tableSearchKey(t, '4', 0), 1);  // digits as they are on a number column
  EXPECT_EQ(cursorName(), "A");
}

}  // namespace
