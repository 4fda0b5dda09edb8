// The module's pages on the headless screen: each object kind becomes its page, keys answer it with
// the object the module expects, the page goes with its answer (and every block with it), and the
// window that was on top comes back when the module closes its menu.
#include <iterator>
#include <string>
#include <vector>

#include "devices/ci/mmi_apdu.h"
#include "gui/ci/mmi_dialogue.h"
#include "gui/ci/mmi_page.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/theme.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/inputbox.h"
#include "gui/widgets/label.h"
#include "gui/windows/app_window.h"
#include "gui/windows/scrollable_menu.h"
#include "gui/windows/window_title.h"
#include "runtime/pool.h"
#include "unit/windows/windows_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct FakeLink {
  bool up = true;
  bool sendFails = false;
  std::vector<Bytes> sent;
  int stillsShown = 0, stillsCleared = 0;
} g_link;

const MmiLink kLink{[] { return g_link.up; },
                    [](const uint8_t* data, int32_t size) {
                      if (g_link.sendFails) return -1;
                      g_link.sent.emplace_back(data, data + size);
                      return 0;
                    },
                    [](uint8_t*, int32_t) { return int32_t(-1); }};

Bytes object(uint32_t tag, const Bytes& body) {
  MmiBuffer b;
  apduAppend(&b, tag, body.data(), int32_t(body.size()));
  return {b.begin(), b.end()};
}
Bytes text(const std::string& s) { return object(kTagTextLast, Bytes(s.begin(), s.end())); }
Bytes menu(uint32_t tag, const std::string& title, const std::string& subtitle, const std::string& bottom,
           const std::vector<std::string>& choices) {
  Bytes body{uint8_t(choices.size())};
  for (const std::string& t : {title, subtitle, bottom}) {
    Bytes b = text(t);
    body.insert(body.end(), b.begin(), b.end());
  }
  for (const std::string& c : choices) {
    Bytes b = text(c);
    body.insert(body.end(), b.begin(), b.end());
  }
  return object(tag, body);
}
Bytes enquiry(bool blind, uint8_t length, const std::string& prompt) {
  Bytes body{uint8_t(blind), length};
  body.insert(body.end(), prompt.begin(), prompt.end());
  return object(kTagEnq, body);
}
std::string utf8(const char16_t* s) { return s ? std::string(s, s + std::char_traits<char16_t>::length(s)) : "-"; }

class Pages : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    g_link = FakeLink();
    mmiSetLink(&kLink);
    mmiSetStillHooks([] { g_link.stillsShown++; }, [] { g_link.stillsCleared++; });
    for (int pool : kPools) before.push_back(pool_stats(pool).bytesInUse);
  }
  void TearDown() override {
    if (MmiPage* page = mmiCurrentPage()) mmiPageFree(page);
    mmiRestoreWindow();
    cycles(2);
    EXPECT_EQ(mmiRetiredWindows(), 0);
    // Blocks of the toolkit's pools are compared only when the test made no windows of its own.
    for (size_t i = 0; i < (widgets.empty() ? std::size(kPools) : 1); i++)
      EXPECT_EQ(pool_stats(kPools[i]).bytesInUse, before[i]) << pool_name(kPools[i]);
    mmiSetLink(nullptr);
    mmiSetStillHooks(nullptr, nullptr);
    WindowsTest::TearDown();
  }
  // The object handled as the task would, and the page opened on the event task.
  MmiPage* dispatch(const Bytes& o) {
    mmiDispatch(o.data(), int32_t(o.size()));
    cycles(1);
    return mmiCurrentPage();
  }
  // Every widget has a private record in the toolkit's pool, so a widget left behind shows there. (The
  // object pool is not compared: the looks are built lazily, once per test.)
  static constexpr int kPools[] = {POOL_FTA_APPLICATION_MMI, POOL_FTA_APPLICATION};
  std::vector<int64_t> before;
};

TEST_F(Pages, MenuAndListPages) {
  MmiPage* page = dispatch(menu(kTagMenuLast, "Conditional access", "Module 1.0", "", {"Smart card", "PIN", "Quit"}));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(mmiPageKind(page), kMmiPageMenu);
  ApplicationWindow* window = mmiPageWindow(page);
  EXPECT_EQ(widgetRect(window).width, 592);
  EXPECT_EQ(widgetRect(window).height, 480);
  EXPECT_TRUE(widgetIsShown(window));
  auto* m = object_as<ScrollableMenu>(desktopFocus(desktop));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m, mmiPageFocus(page));
  ASSERT_EQ(m->entries.size(), 3u);
  EXPECT_EQ(m->entryHeight, 30);
  EXPECT_EQ(m->cursor, 0);
  const int32_t widest = std::max(textWidth(u"Conditional access", themeFont(kFontNormal)),
                                  textWidth(u"Smart card", themeFont(kFontNormal)));
  EXPECT_EQ(widgetRect(m).width, widest + 30);
  EXPECT_EQ(utf8(page->title), "Conditional access");
  EXPECT_EQ(utf8(page->subtitle), "Module 1.0");
  EXPECT_EQ(utf8(page->bottom), "-");  // an empty text shows nothing
  for (int32_t i = 0; i < 3; i++) EXPECT_EQ(page->cells[i]->kind, kMmiCellChoice);
  std::vector<std::string> shown;
  for (uint32_t serial : containerChildSerials(window))
    if (Widget* w = containerFindChild(window, serial); w && w != static_cast<Widget*>(window->helpBar))
      shown.push_back(w->shownText());
  EXPECT_EQ(shown, (std::vector<std::string>{"Conditional access", "Module 1.0", "Smart card"}));

  // A list replaces it; its cells are list entries. The menu's window is gone by the next tick.
  const uint32_t menuWindow = window->serial;
  page = dispatch(menu(kTagListLast, "Smart card", "", "OK returns", {"Valid", "Expires 2030"}));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->cells[1]->kind, kMmiCellList);
  EXPECT_EQ(utf8(page->bottom), "OK returns");
  EXPECT_EQ(live_find(menuWindow), nullptr);

  // Margins: m = (10 - items) / 2 + 1 up to 10 items, else 1; the menu row's only before a bottom text.
  struct Margin {
    int32_t items;
    bool bottom;
    int32_t above, menuRow;
  } margins[] = {{3, false, 40, 0}, {12, false, 10, 0}, {3, true, 40, 72}, {10, true, 10, 18}, {0, false, 60, 0}};
  for (const Margin& c : margins) {
    const MmiMenuMargins got = mmiMenuMargins(c.items, c.bottom);
    EXPECT_EQ(got.aboveMenu, c.above) << c.items;
    EXPECT_EQ(got.menuRow, c.menuRow) << c.items;
  }

  // The item marked as chosen takes the cursor.
  MmiCell** cells = mmiCellArrayNew(3);
  for (int32_t i = 0; i < 3; i++)
    cells[i] = mmiCellNew(kMmiCellChoice | (i == 2 ? kMmiCellChosen : 0),
                          mmiTextNew(reinterpret_cast<const uint8_t*>("abc"), 3));
  MmiPage* marked = mmiMenuPage(cells, 3, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(marked, nullptr);
  EXPECT_EQ(object_as<ScrollableMenu>(mmiPageFocus(marked))->cursor, 2);
  mmiPageFree(marked);
}

TEST_F(Pages, EnquiryPage) {
  MmiPage* page = dispatch(enquiry(true, 4, "Enter the PIN"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(mmiPageKind(page), kMmiPageEnquiry);
  EXPECT_EQ(page->cells[0]->kind, kMmiCellInput + kMmiInputDigits + kMmiInputBlind);
  EXPECT_EQ(page->cells[0]->maxLength, 4);
  auto* box = object_as<Inputbox>(desktopFocus(desktop));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->mode, kInputDigits);
  for (intptr_t key : {'1', '2', '3', '4', '5'}) press(key);
  EXPECT_EQ(utf8(inputText(box)), "1234");
  EXPECT_EQ(box->shownText(), "****");
  // The box is as wide as the longer of the answer (20 a digit) and the title with its room: the
  // title's icon cells at both ends besides the text, so that the text is never cut.
  EXPECT_EQ(widgetRect(box).width, std::max(80, textWidth(u"Enter the PIN", themeFont(kFontNormal)) + 72));
  EXPECT_EQ(widgetRect(box).height, 32);
  // An answer length outside 1..127 allows 127.
  page = dispatch(enquiry(false, 0, "Code"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->cells[0]->maxLength, 127);
  EXPECT_EQ(widgetRect(mmiPageFocus(page)).width, 592);
  EXPECT_EQ(static_cast<Inputbox*>(mmiPageFocus(page))->box->mask, 0);
}

TEST_F(Pages, KeysAnswerAndClose) {
  const Bytes threeChoices = menu(kTagMenuLast, "Main", "", "", {"A", "B", "C"});
  const Bytes noChoices = menu(kTagMenuLast, "Note", "", "", {});
  const Bytes list = menu(kTagListLast, "List", "", "", {"x", "y"});
  const Bytes pin = enquiry(true, 4, "PIN");
  struct Case {
    const char* what;
    Bytes object;
    std::vector<intptr_t> keys;
    Bytes sent;  // empty: nothing sent, the page stays
  } cases[] = {
      {"second choice", threeChoices, {kKeyDown, kKeyOk}, {0x9F, 0x88, 0x0B, 0x01, 0x02}},
      {"EXIT", threeChoices, {kKeyExit}, {0x9F, 0x88, 0x0B, 0x01, 0x00}},
      {"BACK", threeChoices, {kKeyBack}, {0x9F, 0x88, 0x0B, 0x01, 0x00}},
      {"MENU", threeChoices, {kKeyMenu}, {0x9F, 0x88, 0x0B, 0x01, 0x00}},
      {"another key", threeChoices, {'5'}, {}},
      {"OK without choices", noChoices, {kKeyOk}, {0x9F, 0x88, 0x0B, 0x01, 0x00}},
      {"a list entry", list, {kKeyDown, kKeyOk}, {0x9F, 0x88, 0x0B, 0x01, 0x02}},
      {"digits", pin, {'1', '2', '3', '4', kKeyOk}, {0x9F, 0x88, 0x08, 0x05, 0x01, '1', '2', '3', '4'}},
      {"no digits", pin, {kKeyOk}, {0x9F, 0x88, 0x08, 0x01, 0x01}},
      {"PIN cancelled", pin, {'1', kKeyExit}, {0x9F, 0x88, 0x08, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_link.sent.clear();
    MmiPage* page = dispatch(c.object);
    ASSERT_NE(page, nullptr);
    ApplicationWindow* window = mmiPageWindow(page);
    for (intptr_t key : c.keys) press(key);
    if (c.sent.empty()) {
      EXPECT_TRUE(g_link.sent.empty());
      EXPECT_EQ(mmiCurrentPage(), page);
      mmiPageFree(page);
    } else {
      ASSERT_EQ(g_link.sent.size(), 1u);
      EXPECT_EQ(g_link.sent[0], c.sent);
      EXPECT_EQ(mmiCurrentPage(), nullptr);
      EXPECT_FALSE(widgetIsShown(window));
    }
    cycles(1);
    EXPECT_EQ(mmiRetiredWindows(), 0);
  }
}

TEST_F(Pages, DialogueStartsAndEnds) {
  WidgetContainer* top = window("menu", {100, 100, 200, 100}, 0xFF0000FF);
  Widget* item = control("item", top, {10, 10, 50, 20}, 0xFF00FF00);
  desktopShowAndFocus(desktop, top);
  desktopSetFocus(desktop, item);
  // The link down, or a send refused: -1, nothing hidden.
  for (bool up : {false, true}) {
    g_link.up = up;
    g_link.sendFails = up;
    EXPECT_EQ(mmiStart(), -1);
    EXPECT_TRUE(widgetIsShown(top));
    EXPECT_FALSE(mmiStatus().windowSaved);
  }
  g_link.sendFails = false;
  ASSERT_EQ(mmiStart(), 0);
  EXPECT_EQ(g_link.sent, (std::vector<Bytes>{{0x9F, 0x88, 0x00, 0x01, 0x00}, {0x9F, 0x80, 0x22, 0x00}}));
  EXPECT_FALSE(widgetIsShown(top));
  EXPECT_EQ(g_link.stillsShown, 1);
  // The module sets its display mode, shows a page and closes after it.
  g_link.sent.clear();
  dispatch(object(kTagDisplayControl, {0x01, 0x01}));
  EXPECT_EQ(g_link.sent, (std::vector<Bytes>{{0x9F, 0x88, 0x02, 0x02, 0x01, 0x01}}));
  dispatch(object(0x9F8899, {}));  // not for the pages: nothing happens
  dispatch({0x9F, 0x88});          // malformed: nothing happens
  EXPECT_EQ(g_link.sent.size(), 1u);
  ASSERT_NE(dispatch(menu(kTagMenuLast, "Main", "", "", {"A"})), nullptr);
  // A second start while the dialogue runs keeps the first saved window.
  ASSERT_EQ(mmiStart(), 0);
  EXPECT_EQ(g_link.stillsShown, 1);
  dispatch(object(kTagCloseMmi, {0x00}));
  EXPECT_EQ(mmiCurrentPage(), nullptr);
  EXPECT_TRUE(widgetIsShown(top));
  EXPECT_TRUE(hasFocusWithin(top));
  EXPECT_EQ(g_link.stillsCleared, 1);
  EXPECT_FALSE(mmiStatus().windowSaved);
}

}  // namespace
