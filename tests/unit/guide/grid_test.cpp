// The grid: the half-hour window it opens on, which events it draws, the moves of its cursor with their
// repaint codes, channel groups, and the intake of events.
#include <gtest/gtest.h>

#include "guide_fixture.h"

namespace {

constexpr int64_t kMin = 60;

TEST_F(GuideTest, OpensOnTheHalfHourAndShowsEventsMoreThanAMinuteInside) {
  EXPECT_EQ(grid->windowStart, kT0);  // opened 17 minutes past
  EXPECT_EQ(grid->rowsPerPage, 3);
  struct Case {
    const char* name;
    int64_t start, minutes;
    uint16_t untimed;
    bool visible;
  };
  const Case cases[] = {
      {"ends 31 minutes after the window", kT0 + 89 * kMin, 31, 0, false},  // 21:29-22:00 in 20:00-21:30
      {"two minutes inside at the end", kT0 + 88 * kMin, 32, 0, true},      // 21:28-22:00
      {"ends a minute inside", kT0 - 60 * kMin, 61, 0, false},
      {"ends two minutes inside", kT0 - 60 * kMin, 62, 0, true},
      {"covers the window", kT0 - 60 * kMin, 240, 0, true},
      {"starts at the window end", kT0 + 90 * kMin, 30, 0, false},
      {"inside but untimed", kT0 + 10 * kMin, 30, 1, false},
  };
  for (const Case& k : cases) {
    DVBEvent* e = event(1, 1, k.start, k.minutes);
    e->untimed = k.untimed;
    EXPECT_EQ(gridEventVisible(e, grid->windowStart), k.visible) << k.name;
    eventDelete(e);
  }
}

// Channel 1: A 20:00-20:30, B 20:30-21:00, C 21:00-22:00, D 22:00-23:00 (ids 1..4); channel 2: one
// event 20:00-22:00 (id 20); channels 3..7 empty.
class GridMoves : public GuideTest {
 protected:
  void SetUp() override {
    add(1, 3, kT0 + 60 * kMin, 60);
    add(1, 1, kT0, 30);
    add(1, 4, kT0 + 120 * kMin, 60);
    add(1, 2, kT0 + 30 * kMin, 30);
    add(2, 20, kT0, 120);
    gridCursorOnChannel(grid, 1);
    gridSelectAtCursorTime(grid);
  }
};

TEST_F(GridMoves, KeysMoveTheCursorPageAndWrapWithTheirRepaintCodes) {
  using Op = int32_t (*)(EPGGrid*);
  auto page = [](int d) {
    return d > 0 ? +[](EPGGrid* g) { return gridPage(g, 1); } : +[](EPGGrid* g) { return gridPage(g, -1); };
  };
  struct Case {
    const char* name;
    int32_t position;  // the cursor's channel position before the moves
    std::vector<Op> ops;
    int32_t code;  // of the last move
    int32_t firstRow, cursorRow;
    uint16_t selected;  // 0: none
    int64_t window;     // start, relative to kT0
  };
  const Case cases[] = {
      {"right to the next event", 0, {gridRight}, kRepaintRight, 0, 0, 2, 0},
      {"right, right, left", 0, {gridRight, gridRight, gridLeft}, kRepaintLeft, 0, 0, 2, 0},
      {"right past the last visible event pages on",
       0,
       {gridRight, gridRight, gridRight},
       kRepaintPageForward,
       0,
       0,
       3,
       90 * kMin},
      {"left with nothing before pages back", 0, {gridLeft}, kRepaintPageBack, 0, 0, 0, -90 * kMin},
      {"page down then up", 0, {page(1), page(-1)}, kRepaintPageBack, 0, 0, 1, 0},
      {"down inside the page", 0, {gridDown}, kRepaintDown, 0, 1, 20, 0},
      {"down past the last row scrolls by rows - 1", 2, {gridDown}, kRepaintScrolled, 2, 1, 0, 0},
      {"up inside the page", 1, {gridUp}, kRepaintUp, 0, 0, 1, 0},
      {"up past the top row scrolls back", 3, {gridUp}, kRepaintScrolled, 1, 1, 0, 0},
      {"up from the first channel wraps to the last page", 0, {gridUp}, kRepaintScrolled, 4, 2, 0, 0},
      {"down from the last channel wraps to the first", 6, {gridDown}, kRepaintScrolled, 0, 0, 1, 0},
  };
  for (const Case& k : cases) {
    grid->windowStart = grid->cursorTime = kT0;
    gridCursorOnChannel(grid, static_cast<uint32_t>(k.position + 1));  // pages of three from the first
    gridSelectAtCursorTime(grid);
    int32_t code = kRepaintNone;
    for (Op op : k.ops) code = op(grid);
    EXPECT_EQ(code, k.code) << k.name;
    EXPECT_EQ(grid->firstRow, k.firstRow) << k.name;
    EXPECT_EQ(grid->cursorRow, k.cursorRow) << k.name;
    EXPECT_EQ(selectedId(), k.selected) << k.name;
    EXPECT_EQ(grid->windowStart - kT0, k.window) << k.name;
  }
}

TEST_F(GridMoves, TheNewRowSelectsTheEventAtTheCursorTime) {
  gridRight(grid);  // B: the cursor time is 20:30
  EXPECT_EQ(grid->cursorTime, kT0 + 30 * kMin);
  EXPECT_EQ(gridDown(grid), kRepaintDown);
  EXPECT_EQ(selectedId(), 20);  // 20:00-22:00 holds 20:30
  EXPECT_EQ(gridUp(grid), kRepaintUp);
  EXPECT_EQ(selectedId(), 2);
  // Left from the first visible event of a later window keeps the cursor time at the window start.
  gridPage(grid, 1);
  EXPECT_EQ(selectedId(), 3);  // 21:00-22:00 reaches into 21:30-23:00
  EXPECT_EQ(gridLeft(grid), kRepaintPageBack);
  EXPECT_EQ(selectedId(), 1);  // the first visible event of the page, not the previous one
}

TEST_F(GuideTest, GroupsKeepTheCursorChannelAndItsEventsAndRefuseAnEmptyGroup) {
  add(5, 50, kT0, 60);
  add(3, 30, kT0, 60);
  gridCursorOnChannel(grid, 5);
  EXPECT_EQ(gridSetGroup(grid, 0), kRepaintNone);  // the group shown
  EXPECT_EQ(gridSetGroup(grid, 3), -1);            // nobody in group 3
  EXPECT_EQ(grid->group, 0);
  EXPECT_EQ(grid->rows.size(), 7u);
  EXPECT_EQ(gridSetGroup(grid, 1), kRepaintGroup);
  ASSERT_EQ(grid->rows.size(), 2u);
  EXPECT_EQ(grid->rows[0].channel->serial, 2u);
  EXPECT_EQ(gridCursorPosition(grid), 1);  // still on channel 5, with its event
  gridSelectAtCursorTime(grid);
  EXPECT_EQ(selectedId(), 50);
  gridCursorOnChannel(grid, 2);
  EXPECT_EQ(gridSetGroup(grid, 2), kRepaintGroup);  // channel 2 is not in group 2: the first channel
  EXPECT_EQ(gridCursorPosition(grid), 0);
  EXPECT_EQ(gridSetGroup(grid, 0), kRepaintGroup);
  ASSERT_EQ(grid->rows.size(), 7u);
  EXPECT_TRUE(grid->rows[2].events.empty());  // channel 3's event went with it when it left the grid
  EXPECT_EQ(grid->rows[4].events.size(), 1u);
}

TEST_F(GuideTest, IntakeKeepsStartOrderAndDropsRepeatsAndStrangers) {
  add(1, 2, kT0 + 30 * kMin, 30);
  gridCursorOnChannel(grid, 1);
  gridSelectAtCursorTime(grid);
  ASSERT_EQ(selectedId(), 2);
  DVBEvent* early = event(1, 1, kT0, 30);
  DVBEvent* again = event(1, 2, kT0 + 30 * kMin, 30);
  DVBEvent* stranger = event(99, 5, kT0, 30);
  EXPECT_TRUE(gridInsert(grid, early));
  EXPECT_FALSE(gridInsert(grid, again));
  EXPECT_FALSE(gridInsert(grid, stranger));
  for (DVBEvent* e : {early, again, stranger}) eventDelete(e);
  ASSERT_EQ(grid->rows[0].events.size(), 2u);
  EXPECT_EQ(grid->rows[0].events[0]->eventId, 1);
  EXPECT_EQ(selectedId(), 2);  // the selection followed its event
  EXPECT_TRUE(gridHoldsEvent(grid, 1, 1));
  EXPECT_FALSE(gridHoldsEvent(grid, 2, 1));
}

TEST_F(GuideTest, TheTimeLineTicksOncePerPixel) {
  // 5400 s over 448 pixels: 12 s a pixel; the tick lands on the next multiple of 12.
  EXPECT_EQ(grid->timeWidth, 448);
  EXPECT_EQ(gridTickPeriodMs(grid, 1'800'000'005), 7000);
  EXPECT_EQ(gridTickPeriodMs(grid, 1'800'000'000), 12000);
}

}  // namespace
