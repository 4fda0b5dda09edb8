// The combo box's pop-up, and the channel-number bar with a stand-in for TV control.
#include <algorithm>

#include "gui/core/live_objects.h"
#include "gui/windows/combo_box.h"
#include "gui/windows/dialog.h"
#include "gui/windows/digit_bar.h"
#include "gui/windows/menu.h"
#include "unit/windows/windows_fixture.h"

namespace {

std::vector<int32_t> g_selected;
void selected(ComboBox*, int32_t value, void*) { g_selected.push_back(value); }

const MenuEntry kOptions[] = {{7, 0, 0, u"Horizontal", 0}, {8, 0, 0, u"Vertical", 0}, {9, 0, 0, u"Auto", 0}};

class Combo : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    g_selected.clear();
    host = window("form", {100, 100, 400, 200}, 0xFF203040);
    ComboRecord r;
    r.width = 200;
    r.count = 3;
    r.options = kOptions;
    r.selected = selected;
    combo = keep(comboNew(&r));
    containerAddChild(host, combo, 20, 40);
    containerSetFocusChild(host, combo);
    desktopShowAndFocus(desktop, host);
  }
  WidgetContainer* host = nullptr;
  ComboBox* combo = nullptr;
};

TEST_F(Combo, PopUpChoosesAnOptionAndGivesBackFocusAndPixels) {
  const std::vector<uint32_t> before = osd();
  EXPECT_EQ(combo->shownText(), "Horizontal");
  EXPECT_EQ(press(10), 1);
  ASSERT_NE(combo->popUp, nullptr);
  EXPECT_EQ(widgetRect(combo->popUp).x, widgetRect(combo).x - 8);
  EXPECT_EQ(widgetRect(combo->popUp).y, widgetRect(combo).y - 8);
  EXPECT_EQ(desktopFocus(desktop), combo->popUpMenu);
  press(40);
  press(40);
  EXPECT_EQ(press(10), 1);
  EXPECT_EQ(g_selected, std::vector<int32_t>{9});
  EXPECT_EQ(comboSelected(combo), 2);
  EXPECT_EQ(combo->popUp, nullptr);
  EXPECT_EQ(desktopFocus(desktop), combo);
  EXPECT_EQ(combo->shownText(), "Auto");

  // EXIT leaves the choice as it was; so does "close every pop-up".
  comboSelect(combo, 0);
  EXPECT_EQ(osd(), before);
  press(10);
  press('2');  // the digit moves the menu's cursor and activates it
  EXPECT_EQ(g_selected, (std::vector<int32_t>{9, 8}));
  press(10);
  press(40);
  EXPECT_EQ(press(27), 1);
  EXPECT_EQ(combo->popUp, nullptr);
  EXPECT_EQ(comboSelected(combo), 1);
  EXPECT_EQ(desktopFocus(desktop), combo);
  press(10);
  const uint32_t popUp = combo->popUp->serial;
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  EXPECT_EQ(live_find(popUp), nullptr);
  EXPECT_EQ(combo->popUp, nullptr);
  EXPECT_EQ(g_selected.size(), 2u);
  comboSelect(combo, 0);
  EXPECT_EQ(osd(), before);
}

// The pop-up opens over the combo box where it fits, else moved back onto the screen; without a title
// it has no title band: the options start just inside its frame.
TEST_F(Combo, PopUpStaysOnTheScreenAndHasNoEmptyTitleBand) {
  const Rect cases[] = {{100, 100}, {100, 378}, {560, 100}, {560, 520}};
  for (const Rect& at : cases) {
    SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
    widgetMove(host, at.x, at.y);
    desktopSetFocus(desktop, combo);
    ASSERT_EQ(press(10), 1);
    ASSERT_NE(combo->popUp, nullptr);
    const Rect popUp = widgetRect(combo->popUp), c = widgetRect(combo);
    EXPECT_GE(popUp.x, 0);
    EXPECT_GE(popUp.y, 0);
    EXPECT_LE(popUp.x + popUp.width, kDesktopWidth);
    EXPECT_LE(popUp.y + popUp.height, kDesktopHeight);
    if (c.x - 8 + popUp.width <= kDesktopWidth) {
      EXPECT_EQ(popUp.x, c.x - 8);
    }
    if (c.y - 8 + popUp.height <= kDesktopHeight) {
      EXPECT_EQ(popUp.y, c.y - 8);
    }
    EXPECT_EQ(widgetRect(combo->popUpMenu).y - popUp.y, 8);
    press(27);
    EXPECT_EQ(combo->popUp, nullptr);
  }
}

// The activation key's cap is drawn at the right end for OK and LIST; a combo on another key shows none
// there, and its key opens it all the same.
TEST_F(Combo, DrawsTheCapOfItsOkOrListKey) {
  auto capPixels = [&](intptr_t key) {
    combo->key = int32_t(key);
    widgetRedraw(combo);
    const Rect r = widgetRect(combo);
    const std::vector<uint32_t> all = osd();
    std::vector<uint32_t> cap;
    for (int32_t y = r.y + 4; y < r.y + r.height - 4; y++)
      for (int32_t x = r.x + r.width - 40; x < r.x + r.width - 8; x++)
        cap.push_back(all[size_t(y * kDesktopWidth + x)]);
    return cap;
  };
  const std::vector<uint32_t> none = capPixels(kKeyFav);
  EXPECT_EQ(std::count(none.begin(), none.end(), none.front()), std::ptrdiff_t(none.size()));
  for (intptr_t key : {kKeyOk, kKeyList}) {
    SCOPED_TRACE(key);
    EXPECT_NE(capPixels(key), none);
  }
  combo->key = int32_t(kKeyFav);
  EXPECT_EQ(press(kKeyFav), 1);
  EXPECT_NE(combo->popUp, nullptr);
  press(27);
}

// TV control's side: a channel list and what was asked of it.
class FakeChannels : public DigitBarChannels {
 public:
  std::vector<int32_t> numbers;
  std::vector<std::u16string> names;
  std::vector<std::string> calls;
  std::vector<int32_t> numbersBeginningWith(const std::string& digits) override {
    std::vector<int32_t> found;
    for (int32_t n : numbers)
      if (std::to_string(n).rfind(digits, 0) == 0) found.push_back(n);
    return found;
  }
  bool selectNumber(int32_t number) override {
    calls.push_back("select " + std::to_string(number));
    return std::count(numbers.begin(), numbers.end(), number) > 0;
  }
  void restoreCurrentNumber() override { calls.push_back("restore"); }
  std::vector<Found> namesContaining(const std::u16string& text) override {
    std::vector<Found> found;
    for (size_t i = 0; i < names.size(); i++)
      if (names[i].find(text) != std::u16string::npos) found.push_back({uint32_t(i), names[i]});
    return found;
  }
  void selectChannel(uint32_t id) override { calls.push_back("channel " + std::to_string(id)); }
};

class Digits : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    digitBarSetChannels(&channels);
  }
  void TearDown() override {
    digitBarSetChannels(nullptr);
    WindowsTest::TearDown();
  }
  int key(DigitBar* bar, intptr_t code) { return keyInject(bar, code, kKeyPressed); }
  FakeChannels channels;
};

TEST_F(Digits, NumberEntryEndsByTimeOutLimitUniquePrefixOrOk) {
  struct Case {
    const char* name;
    int32_t digitCount;
    std::vector<int32_t> numbers;
    std::string keys;
    int waitCycles;
    std::vector<std::string> calls;
    int posted;  // kind 15 for no such channel
  } cases[] = {
      {"1 2 then the time-out", 3, {12, 120, 121}, "12", 20, {"select 12"}, 0},
      {"a leading 0 is ignored", 3, {12, 120, 121}, "012", 20, {"select 12"}, 0},
      {"no time-out yet", 3, {12, 120, 121}, "12", 19, {}, 0},
      {"1000 reaches the limit", 4, {1, 10, 100, 1000, 1001}, "1000", 0, {"select 1000"}, 0},
      {"a unique number ends at once", 3, {12, 45, 120}, "45", 0, {"select 45"}, 0},
      {"no channel begins so", 3, {12, 120}, "7", 0, {"select 7", "restore"}, 1},
      {"OK ends it", 3, {12, 120}, "1\n", 0, {"select 1", "restore"}, 1},
      {"EXIT cancels", 3, {12, 120}, "1\x1b", 30, {}, 0},
      {"the digit count ends it", 2, {12, 123}, "12", 0, {"select 12"}, 0},
  };
  // Posted events reach the Desktop's windows: this one writes down each it hears.
  WidgetContainer* tv = window("tv", {0, 0, 10, 10}, 0xFF000000);
  widgetShow(tv);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    channels.numbers = c.numbers;
    channels.calls.clear();
    DigitBar* bar = keep(digitBarNew(c.digitCount));
    ASSERT_NE(bar, nullptr);
    for (char k : c.keys) EXPECT_EQ(key(bar, k == '\n' ? 10 : k == '\x1b' ? 27 : k), 1);
    takeLines();
    cycles(c.waitCycles);
    while (eventQueueLength() > 0) eventManagerRunCycle();
    EXPECT_EQ(channels.calls, c.calls);
    const std::vector<std::string> lines = takeLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "tv 15"), c.posted);
    if (c.calls.empty() && c.waitCycles < 20) {
      EXPECT_TRUE(widgetIsShown(bar));
      EXPECT_EQ(bar->shownText(), "12");
    } else {
      EXPECT_FALSE(widgetIsShown(bar));
    }
    widgetDestroy(bar);
  }
  EXPECT_EQ(digitBarNew(0), nullptr);
}

// Each digit gives the viewer another two seconds: the wait runs from the last digit, not the first.
TEST_F(Digits, EachDigitRestartsTheWait) {
  channels.numbers = {12, 120, 121};
  DigitBar* bar = keep(digitBarNew(3));
  key(bar, '1');
  cycles(15);
  key(bar, '2');
  cycles(15);
  EXPECT_TRUE(channels.calls.empty());
  EXPECT_TRUE(widgetIsShown(bar));
  cycles(5);
  EXPECT_EQ(channels.calls, std::vector<std::string>{"select 12"});
}

TEST_F(Digits, NoSuchChannelIsPostedAndTheScreenUnderneathComesBack) {
  WidgetContainer* tv = window("tv", {0, 0, 720, 576}, 0xFF000000);
  journal().takes[desktop->serial] = {};
  widgetShow(tv);
  const std::vector<uint32_t> before = osd();
  DigitBar* bar = keep(digitBarNew(3));
  channels.numbers = {12, 120};
  key(bar, '1');
  EXPECT_TRUE(widgetIsShown(bar));
  EXPECT_EQ(widgetRect(bar).x, kDigitBarX);
  EXPECT_EQ(widgetRect(bar).y, kDigitBarY);
  EXPECT_NE(osd(), before);
  key(bar, '9');
  EXPECT_EQ(eventQueueLength(), 1);  // kind 15 for the Desktop
  EXPECT_EQ(osd(), before);
}

TEST_F(Digits, NameSearchFindsAndSelectsByMultiTap) {
  channels.names = {u"Alpha", u"Beta", u"Gamma", u"Delta"};
  DigitBar* bar = keep(digitBarNew());
  digitBarSetMode(bar, 1);
  // 'T' is the first letter of key 8 in English.
  key(bar, '8');
  EXPECT_EQ(bar->shownText(), "T");
  EXPECT_TRUE(widgetIsShown(bar));
  EXPECT_TRUE(bar->results.empty());  // the stand-in compares exactly
  key(bar, 403);
  EXPECT_FALSE(widgetIsShown(bar));
  channels.names = {u"Tab", u"Ta", u"xT"};
  key(bar, '8');
  ASSERT_EQ(bar->results.size(), 3u);
  key(bar, 40);
  key(bar, 10);
  EXPECT_EQ(channels.calls, std::vector<std::string>{"channel 1"});
  EXPECT_FALSE(widgetIsShown(bar));
}

// Twenty results, eight rows shown: page keys move the view and the cursor a page, stopping at the
// ends; ten seconds without a key select the channel under the cursor, and each key restarts them.
TEST_F(Digits, NameSearchPagesAndTimesOut) {
  channels.names.clear();
  for (int i = 0; i < 20; i++) channels.names.push_back(u"T" + std::u16string(1, char16_t(u'a' + i)));
  DigitBar* bar = keep(digitBarNew());
  digitBarSetMode(bar, 1);
  key(bar, '8');
  ASSERT_EQ(bar->results.size(), 20u);
  struct Step {
    intptr_t key;
    int32_t first, cursor;
  } steps[] = {{34, 8, 8}, {39, 12, 16}, {34, 12, 19}, {33, 4, 11}, {37, 0, 3}, {3922, 0, 0}, {3921, 8, 8}, {40, 8, 9}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    EXPECT_EQ(key(bar, step.key), 1);
    EXPECT_EQ(bar->firstResult, step.first);
    EXPECT_EQ(bar->resultCursor, step.cursor);
  }
  cycles(60);
  key(bar, 38);  // the cursor to 8; the ten seconds start again
  cycles(99);
  EXPECT_TRUE(channels.calls.empty());
  EXPECT_TRUE(widgetIsShown(bar));
  cycles(1);
  EXPECT_EQ(channels.calls, std::vector<std::string>{"channel 8"});
  EXPECT_FALSE(widgetIsShown(bar));
}

}  // namespace
