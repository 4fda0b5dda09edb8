// Menus: movement over hidden and disabled entries, digit shortcuts and numbering, links at the ends,
// the search for an available entry that must end, and the scrolling list's view.
#include "gui/windows/menu.h"

#include "gui/theme/colours.h"
#include "gui/theme/theme.h"
#include "gui/windows/scrollable_menu.h"
#include "unit/windows/windows_fixture.h"

namespace {

std::vector<std::string> g_calls;
void moved(Menu*, int32_t cursor, void*) { g_calls.push_back("moved " + std::to_string(cursor)); }
void activated(Menu*, int32_t cursor, void*) { g_calls.push_back("activated " + std::to_string(cursor)); }

std::vector<MenuEntry> entries(int n) {
  std::vector<MenuEntry> e(size_t(n), MenuEntry{});
  for (int i = 0; i < n; i++) e[size_t(i)].value = 100 + i;
  return e;
}

class Menus : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    g_calls.clear();
  }
  // A menu of n entries in a window, focused.
  Menu* open(int n, int32_t orientation = 0, int32_t cursor = 0) {
    host = window("host", {100, 60, 400, 440}, 0xFF203040);
    const std::vector<MenuEntry> e = entries(n);
    MenuRecord r;
    r.count = n;
    r.width = 300;
    r.entries = e.data();
    r.moved = moved;
    r.activated = activated;
    r.cursor = cursor;
    r.orientation = orientation;
    Menu* m = keep(menuNew(&r));
    containerAddChild(host, m, 10, 10);
    containerSetFocusChild(host, m);
    desktopShowAndFocus(desktop, host);
    g_calls.clear();
    return m;
  }
  // A list of n entries with eight rows visible, in a window of the given height, focused.
  ScrollableMenu* openList(int n, int32_t windowHeight) {
    const std::vector<MenuEntry> e = entries(n);
    ScrollableMenuRecord r;
    r.count = n;
    r.width = 300;
    r.entries = e.data();
    r.visibleRows = 8;
    host = window("list", {100, 60, 400, windowHeight}, 0xFF203040);
    ScrollableMenu* m = keep(smenuNew(&r));
    containerAddChild(host, m, 10, 10);
    containerSetFocusChild(host, m);
    desktopShowAndFocus(desktop, host);
    return m;
  }
  WidgetContainer* host = nullptr;
};

// Keys of a vertical menu of five entries, some hidden or disabled: where the cursor ends, and
// whether the key was taken.
TEST_F(Menus, MovementSkipsHiddenAndDisabledEntriesAndWraps) {
  struct Case {
    const char* name;
    std::vector<int32_t> hidden, disabled;
    int32_t start;
    intptr_t key;
    int32_t cursor;
  } cases[] = {
      {"down", {}, {}, 0, 40, 1},
      {"down remote", {}, {}, 0, 3924, 1},
      {"down over hidden", {1}, {}, 0, 40, 2},
      {"down over hidden and disabled", {1}, {2}, 0, 40, 3},
      {"down wraps", {}, {}, 4, 40, 0},
      {"down wraps over disabled", {}, {0}, 4, 40, 1},
      {"up wraps", {}, {}, 0, 38, 4},
      {"up over hidden", {3, 4}, {}, 0, 3923, 2},
      {"left does nothing", {}, {}, 2, 37, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Menu* m = open(5, 0, c.start);
    for (int32_t i : c.hidden) menuSetHidden(m, i);
    for (int32_t i : c.disabled) menuDisable(m, i);
    g_calls.clear();
    const bool moves = c.cursor != c.start;
    EXPECT_EQ(press(c.key), moves ? 1 : 0);
    EXPECT_EQ(menuCursorIndex(m), c.cursor);
    EXPECT_EQ(menuCursor(m), 100 + c.cursor);
    EXPECT_EQ(g_calls,
              moves ? std::vector<std::string>{"moved " + std::to_string(c.cursor)} : std::vector<std::string>{});
  }
  // A horizontal menu takes left and right instead.
  Menu* m = open(3, 2, 0);
  EXPECT_EQ(press(37), 1);
  EXPECT_EQ(menuCursorIndex(m), 2);
  EXPECT_EQ(press(40), 0);
}

TEST_F(Menus, DigitsSelectByNumberZeroIsTenAndHidingRenumbers) {
  Menu* m = open(12);
  EXPECT_EQ(press('0'), 1);
  EXPECT_EQ(menuCursorIndex(m), 9);
  EXPECT_EQ(press('3'), 1);
  EXPECT_EQ(menuCursorIndex(m), 2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"moved 9", "activated 9", "moved 2", "activated 2"}));
  EXPECT_EQ(menuNumberOf(m, 10), 11);
  EXPECT_EQ(menuSelectNumber(m, 11), 1);  // exists, but no digit reaches it
  menuSetFirstNumber(m, 0);

  // Hiding entry 3 (index 2) moves the cursor on and renumbers the entries after it.
  menuSetHidden(m, 2);
  EXPECT_EQ(menuNumberOf(m, 2), -1);
  EXPECT_EQ(menuNumberOf(m, 3), 3);
  EXPECT_EQ(menuCursorIndex(m), 10);  // it was on index 10 after menuSelectNumber(11)
  press('3');
  EXPECT_EQ(menuCursorIndex(m), 3);
  press(38);
  EXPECT_EQ(menuCursorIndex(m), 1);

  // A disabled entry keeps its number but cannot be chosen.
  menuDisable(m, 4);
  g_calls.clear();
  EXPECT_EQ(menuSelectNumber(m, 4), 0);
  EXPECT_EQ(press('4'), 1);
  EXPECT_EQ(menuCursorIndex(m), 1);
  EXPECT_TRUE(g_calls.empty());
  menuSetFirstNumber(m, 5);
  EXPECT_EQ(menuNumberOf(m, 0), 6);
  EXPECT_EQ(menuSelectNumber(m, 1), 0);
}

TEST_F(Menus, ALinkAtTheEndTakesTheKeyInsteadOfWrapping) {
  Menu* m = open(3, 0, 2);
  Widget* below = control("below", host, {10, 200, 100, 32}, 0xFF00FF00);
  widgetLinkVertical(m, below);
  EXPECT_EQ(press(40), 1);
  EXPECT_EQ(desktopFocus(desktop), below);
  EXPECT_EQ(menuCursorIndex(m), 2);
  // With the last entries hidden, the end comes sooner.
  desktopSetFocus(desktop, m);
  menuSetHidden(m, 2);
  EXPECT_EQ(menuCursorIndex(m), 0);
  press(40);
  EXPECT_EQ(menuCursorIndex(m), 1);
  press(40);
  EXPECT_EQ(desktopFocus(desktop), below);
}

// With no other entry available, the search goes round once and leaves the cursor where it was.
TEST_F(Menus, SearchForAnAvailableEntryEndsAfterOneCycle) {
  Menu* m = open(4, 0, 1);
  for (int32_t i : {0, 2, 3}) menuDisable(m, i);
  EXPECT_EQ(press(40), 1);
  EXPECT_EQ(press(38), 1);
  EXPECT_EQ(menuCursorIndex(m), 1);
  EXPECT_TRUE(g_calls.empty());
  // The cursor's own entry goes: nothing else is available, so it stays.
  menuSetHidden(m, 1);
  EXPECT_EQ(menuCursorIndex(m), 1);
  EXPECT_EQ(press('1'), 1);
  EXPECT_EQ(menuNextAvailable(m, 1, 1), 1);
  menuEnable(m, 3);
  EXPECT_EQ(menuNextAvailable(m, 1, 1), 3);
  EXPECT_EQ(press(40), 1);
  EXPECT_EQ(menuCursorIndex(m), 3);
}

// The cursor entry: highlighted while the menu has the focus, half highlighted while another window
// has it, plain while another control of its own window has it; disabled captions fade.
TEST_F(Menus, CursorFillFollowsTheFocus) {
  Menu* m = open(3);
  Widget* other = control("other", host, {10, 300, 100, 32}, 0xFF00FF00);
  const Rect cell = menuEntryRect(m, 0);
  const auto fill = [&] { return osdPixel(cell.x + cell.width - 3, cell.y + cell.height / 2); };
  const uint32_t plain = themeColour(6, 1), highlight = themeColour(6, 4);
  EXPECT_EQ(fill(), highlight);
  WidgetContainer* top = window("top", {500, 400, 100, 100}, 0xFF101010);
  desktopShowAndFocus(desktop, top);
  EXPECT_EQ(fill(), plain);  // focus lost: nobody holds it at that moment
  widgetRedraw(m);
  EXPECT_EQ(fill(), blend(highlight, plain));
  widgetHide(top);
  desktopSetFocus(desktop, other);
  EXPECT_EQ(fill(), plain);
  desktopSetFocus(desktop, m);
  EXPECT_EQ(fill(), highlight);
  EXPECT_EQ(osdPixel(cell.x + 2, cell.y + 2), highlight);  // flat cells without icons
}

TEST_F(Menus, ConstructionNeedsEntriesAndABuiltMenuDrawsOnlyInAWindow) {
  MenuRecord r;
  EXPECT_EQ(menuNew(&r), nullptr);
  const std::vector<MenuEntry> e = entries(3);
  r.count = 3;
  r.width = 200;
  r.entries = e.data();
  const std::vector<uint32_t> before = osd();
  Menu* m = keep(menuNew(&r));
  menuSetHidden(m, 1);
  menuDisable(m, 0);
  EXPECT_EQ(osd(), before);
  EXPECT_EQ(menuNew(nullptr), nullptr);
  ScrollableMenuRecord s;
  EXPECT_EQ(smenuNew(&s), nullptr);
}

// A hidden entry takes no row: the menu shrinks and the window shows where its last row was.
TEST_F(Menus, AHiddenEntryLeavesNoBlankRow) {
  Menu* m = open(4);
  const Rect before = widgetRect(m);
  menuSetHidden(m, 1);
  EXPECT_EQ(widgetRect(m).height, 3 * m->entryHeight);
  EXPECT_EQ(osdPixel(before.x + 5, before.y + 3 * m->entryHeight + m->entryHeight / 2), 0xFF203040u);
  menuSetVisible(m, 1);
  EXPECT_EQ(widgetRect(m).height, before.height);
  EXPECT_NE(osdPixel(before.x + 5, before.y + 3 * m->entryHeight + m->entryHeight / 2), 0xFF203040u);
}

TEST_F(Menus, ScrollableMenuViewKeepsOneRowOfContext) {
  EXPECT_EQ(smenuInitialFirst(20, 8, 15), 9);
  EXPECT_EQ(smenuInitialFirst(20, 8, 19), 12);
  EXPECT_EQ(smenuInitialFirst(20, 8, 6), 0);
  EXPECT_EQ(smenuInitialFirst(5, 8, 4), 0);

  ScrollableMenu* m = openList(20, 300);
  EXPECT_EQ(widgetRect(m).height, 8 * m->entryHeight);
  // Up on the first entry: the last one, with the last page shown.
  press(38);
  EXPECT_EQ(m->cursor, 19);
  EXPECT_EQ(m->firstShown, 12);
  EXPECT_EQ(smenuCursor(m), 119);
  // Down on the last: back to the top.
  press(40);
  EXPECT_EQ(m->cursor, 0);
  EXPECT_EQ(m->firstShown, 0);
  // Down to the last visible row scrolls by one, keeping a row below.
  for (int i = 0; i < 7; i++) press(40);
  EXPECT_EQ(m->cursor, 7);
  EXPECT_EQ(m->firstShown, 1);
  for (int i = 0; i < 6; i++) press(38);
  EXPECT_EQ(m->cursor, 1);
  EXPECT_EQ(m->firstShown, 0);
  // Down to the last entry: the view stops with the last entry on the last row, never past it.
  for (int i = 0; i < 18; i++) {
    press(40);
    EXPECT_LE(m->firstShown, 12) << "cursor " << m->cursor;
  }
  EXPECT_EQ(m->cursor, 19);
  EXPECT_EQ(m->firstShown, 12);
}

// Fewer entries: the list shrinks to them and the rows it held before show the window again.
TEST_F(Menus, FewerEntriesLeaveNoOldRowsOnScreen) {
  const std::vector<MenuEntry> e = entries(10);
  const uint32_t windowFill = 0xFF203040;  // of the list's window
  ScrollableMenu* m = openList(10, 400);
  const Rect before = widgetRect(m);
  ASSERT_EQ(smenuSetEntries(m, e.data(), 3), 1);
  EXPECT_EQ(widgetRect(m).height, 3 * m->entryHeight);
  for (int32_t row : {3, 5, 7})
    EXPECT_EQ(osdPixel(before.x + before.width / 2, before.y + row * m->entryHeight + m->entryHeight / 2), windowFill)
        << "row " << row;
  EXPECT_NE(osdPixel(before.x + 3, before.y + m->entryHeight / 2), windowFill);
}

}  // namespace
