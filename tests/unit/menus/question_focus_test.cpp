// A question that waits for its answer keeps the keys: a screen the system opens meanwhile opens
// beneath it, and a timer's question that goes without an answer lets its timer go on at once.
#include <atomic>
#include <thread>

#include "app/osd/osd_screens.h"
#include "gui/core/event_delivery.h"
#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/windows/message_prompt.h"
#include "pvr/timers/timer_hooks.h"
#include "support/tasks.h"
#include "unit/menus/menus_fixture.h"

namespace {

class Questions : public MenusTest {};

// The start-up's installation menu may open late, after a timer has asked: before, it took the focus
// and the OK meant for the question chose its first item.
TEST_F(Questions, AScreenOpenedWhileAQuestionWaitsOpensBeneathIt) {
  GuiLockGuard lock;
  int answered = -1;
  Prompt* question = promptYesNo(
      u"Go on?", [](MessagePrompt*, int32_t answer, void* user) { *static_cast<int*>(user) = answer; }, &answered);
  ASSERT_TRUE(question);
  ASSERT_TRUE(desktopShowAndFocus(desktop, question));
  Widget* menu = osdOpenScreen(osdScreenClass("MainMenu"));
  ASSERT_TRUE(menu);
  EXPECT_TRUE(widgetIsShown(menu));
  EXPECT_TRUE(promptQuestionHasFocus());
  EXPECT_EQ(desktopTopWindow(desktop), question) << "the question stays on top";
  keys({kKeyOk});
  EXPECT_EQ(answered, 0);
  EXPECT_TRUE(hasFocusWithin(menu)) << "the keys come to the screen once the question is answered";
  // With no question waiting, a screen takes the keys as it opens.
  Widget* second = osdOpenScreen(osdScreenClass("Tools"));
  ASSERT_TRUE(second);
  EXPECT_TRUE(hasFocusWithin(second));
}

// A timer's question closed with the pop-ups (a screen or standby taking over) answers nothing: the
// scheduler waited for the prompt's time-out plus a minute, every other timer held meanwhile.
TEST_F(Questions, ATimerQuestionClosedUnansweredIsTakenAsYesAtOnce) {
  std::atomic<int> answer{-1};
  std::thread asker([&] { answer = timersAsk(u"A timer is due", 30); });
  EXPECT_TRUE(eventually([] {
    GuiLockGuard lock;
    return promptQuestionHasFocus();
  }));
  {
    GuiLockGuard lock;
    eventOffer(nullptr, kEventClosePopUps, nullptr);
    EXPECT_FALSE(promptQuestionHasFocus());
  }
  EXPECT_TRUE(eventually([&] { return answer.load() != -1; }));
  asker.join();
  EXPECT_EQ(answer.load(), 0);
}

}  // namespace
