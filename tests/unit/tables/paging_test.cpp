// Cursor and paging moves, with wrap-around, on lists longer and shorter than a page, an empty list
// and one row; selecting a record by id.
#include "unit/tables/tables_fixture.h"

namespace {

using Paging = TablesTest;

// Keys: d down, u up, n page down, p page up.
void play(Table* t, const std::string& keys) {
  for (char k : keys) {
    if (k == 'd') tableCursorDown(t);
    if (k == 'u') tableCursorUp(t);
    if (k == 'n') tablePageDown(t);
    if (k == 'p') tablePageUp(t);
  }
}

TEST_F(Paging, MovesAsOneTableOfCases) {
  struct Case {
    int rows;
    int32_t perPage;
    std::string keys;
    int32_t first;   // index of the first page row among all rows; -1: none
    int32_t cursor;  // page row
  } cases[] = {
      {25, 10, "n", 10, 0},
      {25, 10, "nn", 15, 0},  // the last page is shown full
      {25, 10, "nnn", 0, 0},  // and wraps to the first
      {25, 10, "ddd", 0, 3},
      {25, 10, std::string(9, 'd'), 0, 9},
      {25, 10, std::string(10, 'd'), 9, 1},  // scrolls, keeping the old cursor row in view
      {25, 10, std::string(24, 'd'), 15, 9},
      {25, 10, std::string(25, 'd'), 0, 0},  // from the last row to the first
      {25, 10, "u", 15, 9},                  // from the first row to the last
      {25, 10, "uu", 15, 8},
      {25, 10, "nu", 1, 8},  // back from a page top: one page less a row
      {25, 10, "p", 15, 0},  // page up on the first page: the last full page
      {25, 10, "nnp", 5, 0},
      {25, 10, "nnpp", 0, 0},
      {25, 10, "ddnn", 15, 2},  // the cursor row index is kept
      {4, 10, "u", 0, 3},       // short list: wrapping stays on the page
      {4, 10, "dddd", 0, 0},
      {4, 10, "dn", 0, 1},
      {4, 10, "dp", 0, 1},
      {1, 10, "dunp", 0, 0},
      {3, 1, "d", 1, 0},  // one row per page
      {3, 1, "ddd", 0, 0},
      {3, 1, "u", 2, 0},
      {0, 10, "dunp", -1, 0},  // nothing to move over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.perPage) + " a page, keys " + c.keys);
    storeNumbered(c.rows);
    Table* t = openTable(c.perPage);
    play(t, c.keys);
    EXPECT_EQ(tableFirstRowIndex(t), c.first);
    EXPECT_EQ(t->cursor, c.cursor);
    const uint32_t expectedId = c.first < 0 ? 0 : kFirstId + uint32_t(c.first + c.cursor);
    EXPECT_EQ(tableCursorId(t), expectedId);
    TearDown();
    SetUp();
  }
}

TEST_F(Paging, KeysPageAndMoveAndTellTheWindow) {
  storeNumbered(25);
  Table* t = openTable(10);
  int changed = 0;
  journal().names[window->serial] = "window";
  journal().actions[window->serial] = [&](const UiEvent* e) { changed += e->kind == kEventChanged; };
  window->handleEvent = journalHandler;
  struct Step {
    intptr_t key;
    int32_t first, cursor;
  } steps[] = {{34, 10, 0},  {39, 15, 0}, {3921, 0, 0}, {37, 15, 0}, {33, 5, 0},
               {3922, 0, 0}, {40, 0, 1},  {3924, 0, 2}, {38, 0, 1},  {3923, 0, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE("key " + std::to_string(s.key));
    EXPECT_EQ(press(s.key), 1);
    EXPECT_EQ(tableFirstRowIndex(t), s.first);
    EXPECT_EQ(t->cursor, s.cursor);
  }
  EXPECT_EQ(changed, 10);
  journal().actions.erase(window->serial);
  EXPECT_EQ(press('5'), 0);  // no search column: digits are the screen's
}

TEST_F(Paging, SelectById) {
  storeNumbered(25);
  Table* t = openTable(10);
  EXPECT_EQ(tableSelectId(t, kFirstId + 20), 1);  // off the page: shown with the page full
  EXPECT_EQ(tableFirstRowIndex(t), 15);
  EXPECT_EQ(t->cursor, 5);
  EXPECT_EQ(tableSelectId(t, kFirstId + 16), 1);  // on the page: only the cursor moves
  EXPECT_EQ(tableFirstRowIndex(t), 15);
  EXPECT_EQ(t->cursor, 1);
  EXPECT_EQ(tableSelectId(t, kFirstId + 3), 1);
  EXPECT_EQ(tableFirstRowIndex(t), 3);
  EXPECT_EQ(t->cursor, 0);
  EXPECT_EQ(tableSelectId(t, 9999), 0);  // no row holds it: nothing moves
  EXPECT_EQ(tableFirstRowIndex(t), 3);
  EXPECT_EQ(tableCursorId(t), kFirstId + 3);
  // A row the search hides cannot be selected.
  tableSetSearch(t, 1, 8, kSearchSubstring);
  std::char_traits<char16_t>::copy(t->searchText, u"nel 2", 6);
  tableResetToFirst(t);
  EXPECT_EQ(tableSelectId(t, kFirstId + 4), 0);
  EXPECT_EQ(tableSelectId(t, kFirstId + 21), 1);
  EXPECT_EQ(cursorName(), "Channel 22");
}

}  // namespace
