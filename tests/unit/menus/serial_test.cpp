// The serial command mode: a task waits for the transport's command packets while the main menu's
// message is shown, then tells how it ended.
#include <atomic>
#include <chrono>
#include <thread>

#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "unit/menus/menus_fixture.h"

namespace {

class Menus : public MenusTest {};
}  // namespace

namespace {

std::atomic<int> g_reads{0};
int g_command = 0;

// The serial command mode of the first service code: the message while it waits, then how it
// ended: a command packet 0x67 or 0x68 was received, or the transport failed.
TEST_F(Menus, SerialCommandModeEndsWithItsMessage) {
  struct Case {
    int command;  // the packet the transport delivers on its third read; -1: an error at once
    const char* shown;
  } cases[] = {{0x67, "Command received"}, {0x68, "Command received"}, {-1, "Serial command mode ended"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    g_reads = 0;
    g_command = c.command;
    serialSetCommandReader([](int, uint8_t* command) {
      if (g_command < 0) return -1;
      if (++g_reads < 3) return 0;  // time-outs first
      *command = uint8_t(g_command);
      return 1;
    });
    MainMenu* m = open<MainMenu>();
    ASSERT_TRUE(m);
    type("971");
    std::string shown;
    for (int i = 0; i < 500 && shown != c.shown; i++) {
      // The waiting task shows its messages under the toolkit lock.
      const bool held = guiLockOwned();
      if (held) guiUnlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (held) guiLock();
      cycles(1);
      Widget* w = desktopTopWindow(desktop);
      shown = w && top() == "MessagePrompt" ? w->shownText() : "";
    }
    EXPECT_EQ(shown, c.shown);
    keys({kKeyOk});
    EXPECT_EQ(top(), "MainMenu");
    widgetDestroy(m);
    cycles(1);
  }
  serialSetCommandReader(nullptr);
}

}  // namespace
