// The serial command mode: a task waits for the transport's command packets while the main menu's
// message is shown, then tells how it ended.
#include <atomic>
#include <chrono>
#include <thread>

#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"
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
    int32_t shown;
  } cases[] = {{0x67, STR_SERIAL_RECEIVED}, {0x68, STR_SERIAL_RECEIVED}, {-1, STR_SERIAL_ENDED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    g_reads = 0;
    g_command = c.command;
    serialSetCommandReader([](int, uint8_t* command) {
      if (g_command < 0) return -1;
      if (++g_reads < 3) return 0;  // time-outs first
      *command = uint8_t(g_command);
      return 1;
    });
    // The test works on the widgets as the event task does: under the toolkit lock.
    GuiLockGuard lock;
    MainMenu* m = open<MainMenu>();
    ASSERT_TRUE(m);
    type("971");
    // The closing message has an OK button (the waiting one has EXIT). Up to 30 s: the waiting task
    // shows it under the toolkit lock, let go meanwhile.
    auto closing = [&]() -> MessagePrompt* {
      auto* p = top() == "MessagePrompt" ? static_cast<MessagePrompt*>(desktopTopWindow(desktop)) : nullptr;
      return p && !p->buttons.empty() && p->buttons[0].key == kKeyOk ? p : nullptr;
    };
    for (int i = 0; i < 3000 && !closing(); i++) {
      guiUnlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      guiLock();
      cycles(1);
    }
    ASSERT_TRUE(closing());
    EXPECT_EQ(closing()->text, std::u16string(resString(c.shown)));
    keys({kKeyOk});
    EXPECT_EQ(top(), "MainMenu");
    widgetDestroy(m);
    cycles(1);
  }
  serialSetCommandReader(nullptr);
}

}  // namespace
