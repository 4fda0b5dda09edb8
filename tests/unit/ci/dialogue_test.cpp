// The dialogue task against the scripted module, on its own thread: MENU's item starts the
// dialogue, the task reads the module's objects and builds the pages, the keys on the event side
// answer them, and the module's close brings back the window that was on top. Runs under
// ThreadSanitizer too.
#include <string>
#include <vector>

#include "devices/ci/ci_module.h"
#include "gui/ci/mmi_dialogue.h"
#include "gui/ci/mmi_page.h"
#include "gui/widgets/inputbox.h"
#include "gui/windows/app_window.h"
#include "runtime/pool.h"
#include "support/tasks.h"
#include "unit/windows/windows_fixture.h"

namespace {

const char* kTree =
    "menu main | Conditional access | | | Card > card | PIN > pin\n"
    "list card | Smart card | | | Valid\n"
    "enq pin | Enter the PIN | 4 | blind | close 1\n";

const MmiLink kModuleLink{ciModulePresent, ciModuleSend, ciModulePoll};

class Dialogue : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    mmiSetLink(&kModuleLink);
    ASSERT_TRUE(ciModuleInsertText(kTree, nullptr));
    poolBefore = pool_stats(POOL_FTA_APPLICATION_MMI).bytesInUse;
    ASSERT_EQ(mmiTaskStart({0, 2}), 0);
  }
  void TearDown() override {
    mmiTaskStop();
    EXPECT_FALSE(mmiTaskRunning());
    EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_MMI).bytesInUse, poolBefore);
    ciModuleRemove();
    mmiSetLink(nullptr);
    WindowsTest::TearDown();
  }
  // Runs event cycles until the module shows the node and its page has the focus.
  bool shows(const std::string& node) {
    return eventually([&] {
      cycles(1);
      GuiLockGuard lock;
      MmiPage* page = mmiCurrentPage();
      return page && ciModuleNode() == node && hasFocusWithin(mmiPageWindow(page));
    });
  }
  bool received(const std::string& line) {
    return eventually([&] {
      for (const std::string& l : ciModuleLog())
        if (l == line) return true;
      return false;
    });
  }
  int64_t poolBefore = 0;
};

TEST_F(Dialogue, MenuSubMenuEnquiryAndClose) {
  WidgetContainer* top = window("main menu", {100, 100, 200, 100}, 0xFF0000FF);
  desktopShowAndFocus(desktop, top);
  {
    GuiLockGuard lock;  // as the main menu's item calls it, on the event task
    ASSERT_EQ(mmiStart(), 0);
  }
  EXPECT_FALSE(widgetIsShown(top));
  ASSERT_TRUE(shows("main"));
  EXPECT_TRUE(received("display_reply 01 01"));
  press(kKeyOk);  // Card
  ASSERT_TRUE(shows("card"));
  press(kKeyExit);  // back to the main menu
  ASSERT_TRUE(shows("main"));
  press(kKeyDown);
  press(kKeyOk);  // PIN
  ASSERT_TRUE(shows("pin"));
  for (intptr_t key : {'4', '3', '2', '1'}) press(key);
  press(kKeyOk);
  ASSERT_TRUE(received("answ 1 4321"));
  // The module closes one second later and the main menu comes back with the focus.
  ASSERT_TRUE(eventually([&] {
    cycles(1);
    GuiLockGuard lock;
    return !mmiCurrentPage() && !mmiStatus().windowSaved && hasFocusWithin(top) && mmiRetiredWindows() == 0;
  }));
  const std::vector<std::string> expected = {"close_mmi",   "enter_menu",  "display_reply 01 01", "menu_answ 1",
                                             "menu_answ 0", "menu_answ 2", "answ 1 4321"};
  EXPECT_EQ(ciModuleLog(), expected);
}

// The module taken out while its menu is open: the page is answered into the void, and the task
// ends the dialogue itself.
TEST_F(Dialogue, ModuleTakenOut) {
  WidgetContainer* top = window("main menu", {100, 100, 200, 100}, 0xFF0000FF);
  desktopShowAndFocus(desktop, top);
  ASSERT_EQ(mmiStart(), 0);
  ASSERT_TRUE(shows("main"));
  ciModuleRemove();
  press(kKeyExit);
  EXPECT_TRUE(eventually([&] {
    cycles(1);
    GuiLockGuard lock;
    return !mmiCurrentPage() && !mmiStatus().windowSaved && hasFocusWithin(top) && mmiRetiredWindows() == 0;
  }));
}

// Stopped while a page waits for its answer: the task ends, the page goes and the window returns.
TEST_F(Dialogue, StopWhileAPageWaits) {
  WidgetContainer* top = window("main menu", {100, 100, 200, 100}, 0xFF0000FF);
  desktopShowAndFocus(desktop, top);
  ASSERT_EQ(mmiStart(), 0);
  ASSERT_TRUE(shows("main"));
  mmiTaskStop();
  EXPECT_EQ(mmiCurrentPage(), nullptr);
  EXPECT_TRUE(widgetIsShown(top));
  EXPECT_EQ(mmiRetiredWindows(), 0);
}

}  // namespace
