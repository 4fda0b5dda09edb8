// The timeshift dialog and the dialog at the end of a recording: their answers by key, the running
// elapsed time, and how they look in English and German.
#include <filesystem>

#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "host/png_writer.h"
#include "pvr/recordings/playback_dialogs.h"
#include "runtime/time/clock.h"
#include "support/headless_screen.h"
#include "unit/windows/windows_fixture.h"

namespace {

// Each answer the callback gets, in order; cleared in SetUp and again before each case.
std::vector<int32_t> g_answers;
void answered(MessagePrompt*, int32_t answer, void*) { g_answers.push_back(answer); }

class RecordingDialogs : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    g_answers.clear();
  }
  // Resets the language source and the resources to English, so a test that switched to German
  // does not change the tests after it.
  void TearDown() override {
    resSetMenuLanguageSource(nullptr);
    resReset();
    resSelectLanguage("en");
    WindowsTest::TearDown();
  }
  // Runs one cycle so the dialog is drawn, then writes the 720×576 OSD to a PNG under the build
  // directory.
  void screenshot(const std::string& name) {
    cycles(1);
    std::filesystem::create_directories(std::string(ORB_BINARY_DIR) + "/screens");
    std::vector<uint32_t> pixels = osd();
    ASSERT_TRUE(png_writeRgb(std::string(ORB_BINARY_DIR) + "/screens/" + name, pixels.data(), 720, 576));
  }
};

TEST_F(RecordingDialogs, AnswersByKey) {
  struct Case {
    bool timeshift;
    intptr_t key;
    int consumed;
    std::vector<int32_t> answers;
  } cases[] = {
      {true, kKeyPause, 1, {kTimeshiftResume}},
      {true, kKeyBack, 1, {kTimeshiftClose}},
      {true, kKeyExit, 1, {kTimeshiftClose}},
      {true, kKeyMenu, 1, {kTimeshiftClose}},
      {true, kKeyChUp, 1, {static_cast<int32_t>(2)}},
      {true, kKeyOk, 0, {}},
      {false, kKeyOk, 1, {kPlayStopStay}},
      {false, kKeyBack, 1, {kPlayStopStop}},
      {false, kKeyMenu, 1, {kPlayStopStop}},
      {false, kKeyPause, 1, {kPlayStopNext}},
      {false, kKeyChUp, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.timeshift) + " key " + std::to_string(c.key));
    g_answers.clear();
    MessagePrompt* d =
        c.timeshift ? static_cast<MessagePrompt*>(keep(timeShiftingDialogOpen(clock_nowMs(), 60, answered, nullptr)))
                    : keep(playStopDialogOpen(answered, nullptr));
    ASSERT_NE(d, nullptr);
    // The serial is taken before the key: an answer destroys the dialog, and live_find then checks
    // it without touching d.
    uint32_t serial = d->serial;
    EXPECT_EQ(press(c.key), c.consumed);
    EXPECT_EQ(g_answers, c.answers);
    EXPECT_EQ(live_find(serial) == nullptr, !c.answers.empty());  // an answer closes the dialog
    // A dialog left open is destroyed, so the next case starts with none.
    if (live_find(serial)) widgetDestroy(d);
  }
}

TEST_F(RecordingDialogs, TimeshiftShowsTheTimeHeldAtMostTheBuffer) {
  // Opened 75 s ago with a buffer of 3600 s, it shows 00:01:15.
  auto* d = keep(timeShiftingDialogOpen(clock_nowMs() - 75'000, 3600, answered, nullptr));
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d->text.find(u"00:01:15"), std::u16string::npos);
  // Opened 7,200,000 ms (2 h) ago with a buffer of 600 s, the time held is capped at the buffer:
  // 00:10:00.
  auto* capped = keep(timeShiftingDialogOpen(clock_nowMs() - 7'200'000, 600, answered, nullptr));
  EXPECT_NE(capped->text.find(u"00:10:00"), std::u16string::npos);
  widgetDestroy(capped);
  const char* const languages[] = {"en", "ge"};  // menu-language indexes 0 and 1
  for (int index = 0; index < 2; ++index) {
    const char* language = languages[index];
    // The source returns the menu-language index; resReset and resSelectLanguage then load that
    // language's strings before the dialogs open.
    resSetMenuLanguageSource([index] { return static_cast<int32_t>(index); });
    resReset();
    resSelectLanguage(language);
    clearOsdPlane();
    auto* shown = keep(timeShiftingDialogOpen(clock_nowMs() - 75'000, 3600, answered, nullptr));
    screenshot(std::string("timeshift_") + language + ".png");
    widgetDestroy(shown);
    clearOsdPlane();
    auto* end = keep(playStopDialogOpen(answered, nullptr));
    screenshot(std::string("play_stop_") + language + ".png");
    widgetDestroy(end);
  }
  widgetDestroy(d);
}

}  // namespace
