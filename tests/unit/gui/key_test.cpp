// Keys: the hook on the input listener chain and the dispatch to the focused widget.
#include "gui/core/keys.h"
#include "runtime/input/input.h"
#include "runtime/input/remote_keys.h"
#include "unit/gui/gui_fixture.h"

namespace {

constexpr uint32_t kGrey = 0xFF808080;

class KeyTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    win = window("win", {100, 100, 200, 200}, kGrey);
    left = control("left", win, {10, 10, 20, 20}, kGrey);
    right = control("right", win, {40, 10, 20, 20}, kGrey);
    widgetLinkHorizontal(left, right);
    widgetShow(win);
    desktopSetFocus(desktop, left);
    takeLines();
  }
  WidgetContainer* win = nullptr;
  Widget* left = nullptr;
  Widget* right = nullptr;
};

// The toolkit's key vocabulary names the codes the remote sends for those keys.
TEST(KeyVocabulary, CodesAreTheRemoteKeys) {
  const std::pair<intptr_t, const char*> keys[] = {
      {kKeyBack, "KEY_BACK"},
      {kKeyOk, "KEY_OK"},
      {kKeyExit, "KEY_EXIT"},
      {kKeyLeft, "KEY_LEFT"},
      {kKeyUp, "KEY_UP"},
      {kKeyRight, "KEY_RIGHT"},
      {kKeyDown, "KEY_DOWN"},
      {kKeyColour1, "KEY_COLOUR_1"},
      {kKeyColour2, "KEY_COLOUR_2"},
      {kKeyColour3, "KEY_COLOUR_3"},
      {kKeyColour4, "KEY_COLOUR_4"},
      {kKeyMenu, "KEY_MENU"},
  };
  for (const auto& [code, name] : keys) EXPECT_EQ(code, intptr_t(remote_keyCode(name))) << name;
  EXPECT_TRUE(isExitKey(kKeyExit) && isExitKey(kKeyMenu) && !isExitKey(kKeyBack));
}

// Which key events reach the focus, and as what.
TEST_F(KeyTest, HookTurnsKindsAndCodesIntoKeyEvents) {
  struct Case {
    uint8_t kind;
    uint16_t code;
    int consumed;
    const char* delivered;  // what the window sees, or null
  };
  const Case cases[] = {
      {KEY_TYPED, 'a', 1, "win 1 97 401"},   {KEY_PRESSED, 'a', 0, nullptr},
      {KEY_RELEASED, 'Z', 0, nullptr},       {KEY_TYPED, ' ', 1, "win 1 32 401"},
      {KEY_PRESSED, '5', 1, "win 1 53 401"}, {KEY_RELEASED, '5', 1, "win 1 53 402"},
      {KEY_TYPED, '5', 0, nullptr},          {2, 3923, 1, "win 1 3923 401"},
      {KEY_PRESSED, 0, 0, nullptr},          {KEY_RELEASED, 38, 1, "win 1 38 402"},
  };
  journal().takes[win->serial] = {kEventKey};
  for (const Case& c : cases) {
    KeyEvent key{c.kind, 0, c.code};
    EXPECT_EQ(keyHook(&key), c.consumed) << int(c.kind) << " " << c.code;
    std::vector<std::string> lines = takeLines();
    EXPECT_EQ(lines, c.delivered ? std::vector<std::string>{c.delivered} : std::vector<std::string>{});
    EXPECT_FALSE(guiLockHeld());
  }
}

TEST_F(KeyTest, PowerKeyTogglesStandbyOnRelease) {
  power_setOn(1);
  KeyEvent press{KEY_PRESSED, 0, kKeyPower}, release{KEY_RELEASED, 0, kKeyPower};
  journal().takes[win->serial] = {kEventStandbyEntered, kEventStandbyLeft};
  EXPECT_EQ(keyHook(&press), 1);
  EXPECT_EQ(eventQueueLength(), 0);
  EXPECT_EQ(keyHook(&release), 1);
  EXPECT_EQ(power_isOn(), 0);
  EXPECT_TRUE(keyStandbyRequested());
  EXPECT_EQ(keyHook(&release), 1);
  EXPECT_EQ(power_isOn(), 1);
  eventManagerRunCycle();
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"win 11", "win 12"}));
}

// The window sees a key before its focused control; what neither takes moves along the arrow links.
TEST_F(KeyTest, DispatchOrderAndArrowLinks) {
  KeyEvent right39{KEY_PRESSED, 0, 39}, left37{KEY_PRESSED, 0, 37}, up38{KEY_PRESSED, 0, 38};
  EXPECT_EQ(keyHook(&right39), 1);
  EXPECT_EQ(desktopFocus(desktop), right);
  EXPECT_EQ(takeLines(),
            (std::vector<std::string>{"win 1 39 401", "left 1 39 401", "left 2 102", "win 2 102", "right 2 101"}));
  EXPECT_EQ(keyHook(&up38), 0);  // no link upwards
  EXPECT_EQ(keyHook(&left37), 1);
  EXPECT_EQ(desktopFocus(desktop), left);
  takeLines();
  // A release never moves the focus.
  KeyEvent release{KEY_RELEASED, 0, 39};
  EXPECT_EQ(keyHook(&release), 0);
  EXPECT_EQ(desktopFocus(desktop), left);
  takeLines();
  // The window consuming the key keeps it from the control.
  journal().takes[win->serial] = {kEventKey};
  EXPECT_EQ(keyHook(&right39), 1);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"win 1 39 401"}));
  EXPECT_EQ(desktopFocus(desktop), left);
  // A link to a widget destroyed since is never followed.
  journal().takes.clear();
  widgetDestroy(right);
  EXPECT_EQ(keyHook(&right39), 0);
  EXPECT_EQ(desktopFocus(desktop), left);
}

TEST_F(KeyTest, FocusDeeperThanAWindowsChildrenGetsNoKeys) {
  WidgetContainer* group = containerNew(journalHandler);
  journal().names[group->serial] = "group";
  widgets.emplace_back(group->serial, group);
  containerAddChild(win, group, 100, 100);
  Widget* deep = control("deep", group, {0, 0, 10, 10}, kGrey);
  desktopSetFocus(desktop, deep);
  takeLines();
  KeyEvent key{KEY_PRESSED, 0, 13};
  EXPECT_EQ(keyHook(&key), 0);
  EXPECT_TRUE(takeLines().empty());
}

// A detached widget hands a key to the focus widget first; when that is the widget itself, the key
// must not go round for ever.
TEST_F(KeyTest, DetachedFocusDoesNotRecurse) {
  Widget* loose = widgetNew(journalHandler);
  journal().names[loose->serial] = "loose";
  widgets.emplace_back(loose->serial, loose);
  desktopSetFocus(desktop, loose);
  takeLines();
  EXPECT_EQ(keyInject(loose, 13, kKeyPressed), 0);
  EXPECT_EQ(takeLines(), std::vector<std::string>{"loose 1 13 401"});

  // Another detached widget hands the key to that focus first.
  Widget* other = widgetNew(journalHandler);
  journal().names[other->serial] = "other";
  widgets.emplace_back(other->serial, other);
  EXPECT_EQ(keyInject(other, 13, kKeyPressed), 0);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"loose 1 13 401", "other 1 13 401"}));
}

TEST_F(KeyTest, HandlerDestroyingItsWindowEndsTheDispatch) {
  journal().actions[win->serial] = [this](const UiEvent* e) {
    if (e->kind == kEventKey) widgetDestroy(win);
  };
  uint32_t serial = win->serial;
  KeyEvent key{KEY_PRESSED, 0, 39};
  EXPECT_EQ(keyHook(&key), 0);
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"win 1 39 401", "left 2 102", "win 5", "left 5", "right 5"}));
  EXPECT_EQ(containerFindChild(desktop, serial), nullptr);
}

}  // namespace
