/*
 * Runs the whole start-up against an almost empty receiver root on a headless 720 by 576 display,
 * then shuts down again. It checks the diagnostics printed for missing resources, the recorded
 * step names in order, the state of input, the loading task and the flash store after each phase,
 * and a few screen pixels.
 */
#include "app/system/system_init.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/system/loading_screen.h"
#include "devices/flash/flash_store.h"
#include "graphics/files/charset_loader.h"
#include "graphics/screen/fb.h"
#include "host/display.h"
#include "host/root.h"
#include "runtime/input/input.h"
#include "runtime/text/charset_tables.h"

namespace {

namespace fs = std::filesystem;

// Keeps the steps whose name starts with "shutdown " when shutdown is true, and all others when it
// is false; rfind from position 0 can only match a prefix.
std::vector<std::string> names(const std::vector<SystemStep>& steps, bool shutdown) {
  std::vector<std::string> out;
  for (const SystemStep& step : steps)
    if ((step.name.rfind("shutdown ", 0) == 0) == shutdown) out.push_back(step.name);
  return out;
}

// A root with nothing in it: no configuration, no logo, no fonts.
TEST(SystemInit, RunsEveryStepInOrderAndShutsDownInOrder) {
  fs::path root = fs::temp_directory_path() / ("startup-system-" + std::to_string(::getpid()));
  fs::create_directories(root / "mhp");
  std::ofstream(root / "mhp/fs_flash").flush();  // an empty image: formatted afresh, written back at the end
  host_setRoot(root.string());
  ASSERT_NE(display_open(DisplayKind::Headless, 720, 576), nullptr);

  // Stdout is captured around system_init so the diagnostics can be searched; each expected line
  // is looked up anywhere in the output, so extra lines or another order still pass.
  testing::internal::CaptureStdout();
  system_init();
  std::string output = testing::internal::GetCapturedStdout();
  // Nothing to show: one line for each missing thing, none of them fatal.
  for (std::string line :
       {"resources: the receiver root " + root.string() + " has no data folder\n",
        std::string("resources: data/resources.zip is missing: broadcast text cannot be decoded\n"),
        std::string("resources: data/fonts.zip is missing: no system fonts from it, texts stay blank\n"),
        std::string("resources: system font of 36 pixels not loaded\n"),
        std::string("resources: system font of 24 pixels not loaded\n"),
        std::string("resources: system font of 18 pixels not loaded\n"),
        std::string("resources: data/logo.zip is missing: no boot logo\n"),
        std::string(
            "resources: data/graphics.zip is missing: windows are drawn without frames, icons or digit images\n")})
    EXPECT_NE(output.find(line), std::string::npos) << line << "in:\n" << output;
  // The character tables are read from the resource archive once the program runs.
  EXPECT_EQ(charset_tableLoader(), charset_loadFromResources);
  EXPECT_EQ(
      names(system_steps(), false),
      (std::vector<std::string>{
          "tasks",       "identity",       "heap statistics", "clock",         "list store",    "character tables",
          "framebuffer", "flash store",    "planes",          "video decoder", "loading shift", "input",
          "fonts",       "loading screen", "boot logo",       "mass storage",  "configuration", "toolkit",
          "tv control",  "started",        "network",         "loading stop",  "key input"}));
  // After start-up the input task is running while the loading task has already ended, in line
  // with the "loading stop" step near the end of the list.
  EXPECT_TRUE(system_isStarted());
  EXPECT_TRUE(input_isEnabled());
  EXPECT_GE(input_taskIndex(), 0);
  EXPECT_EQ(loading_taskIndex(), -1);
  EXPECT_EQ(flash_isStarted(), 1);
  // The loading square sits at y = 420 without a configuration, over the video plane's fill colour.
  std::vector<uint32_t> screen = display_current()->copy();
  auto at = [&](int x, int y) { return screen[size_t(y) * 720 + size_t(x)] & 0xFFFFFF; };
  uint32_t square = at(kLoadingSquareX + 20, kLoadingSquareY + 20);
  EXPECT_NE(square, kVideoFill & 0xFFFFFF);
  // Equal red and blue bytes are taken as a grey, the kind of colour the loading square cycles
  // through.
  EXPECT_EQ(square >> 16, square & 0xFF) << std::hex << square;  // a grey
  EXPECT_EQ(at(kLoadingSquareX + 20, kLoadingSquareY - 2), kVideoFill & 0xFFFFFF);
  EXPECT_EQ(at(600, 100), kVideoFill & 0xFFFFFF);  // no logo in this root

  system_shutdown();
  EXPECT_EQ(names(system_steps(), true),
            (std::vector<std::string>{"shutdown toolkit", "shutdown input", "shutdown tv control",
                                      "shutdown mass storage", "shutdown video decoder", "shutdown planes",
                                      "shutdown flash store", "shutdown configuration", "shutdown list store"}));
  EXPECT_FALSE(input_isEnabled());
  EXPECT_EQ(input_taskIndex(), -1);
  EXPECT_EQ(fb_osdPlane(), nullptr);
  EXPECT_EQ(flash_isStarted(), 0);
  // However empty the file was before, the image written back at shutdown is 1024 * 1024 bytes.
  EXPECT_EQ(fs::file_size(root / "mhp/fs_flash"), 1024u * 1024u);
  // The shutdown steps free the planes but none closes the framebuffer, so the test closes it
  // before removing the root.
  fb_close();
  fs::remove_all(root);
}

}  // namespace
