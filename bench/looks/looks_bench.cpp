// A full-screen application window painted through the theme (its frame and fill, a title in the big
// font, a help bar of two rows with icons and texts) against filling the same area with one colour.
#include <string>

#include "common/headless_screen.h"
#include "common/ratio_main.h"
#include "graphics/draw/gc.h"
#include "gui/theme/draw.h"
#include "gui/theme/looks.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "host/root.h"
#include "unit/looks/test_widgets.h"

namespace {

constexpr int32_t kWidth = HeadlessScreen::kWidth, kHeight = HeadlessScreen::kHeight;

const HelpItem kRow1[] = {{kHelpIcon, 66, 4},
                          {kHelpIcon, 67, 4},
                          {kHelpText, STR_UP_DOWN_SELECT, 20},
                          {kHelpIcon, 71, 4},
                          {kHelpText, STR_ENTER_OK, 14},
                          {kHelpEnd, 0, 0}};
const HelpItem kRow2[] = {{kHelpIcon, 72, 4},
                          {kHelpText, STR_SAVE, 12},
                          {kHelpIcon, 70, 4},
                          {kHelpText, STR_ESC_CANCEL, 16},
                          {kHelpEnd, 0, 0}};
const HelpRow kRows[] = {{kRow1, 5}, {kRow2, 4}};
const HelpDescription kHelp = {kRows, 2};

// The screen, and the theme of the build's receiver root (fonts and images), made once.
GraphicsContext* screenContext() {
  static GraphicsContext* gc = [] {
    static HeadlessScreen screen;
    host_setRoot(std::string(ORB_BINARY_DIR) + "/root");
    themeStart(0);
    resInit();
    return gc_newScreen();
  }();
  return gc;
}

void BM_PaintAppWindow(benchmark::State& state) {
  GraphicsContext* gc = screenContext();
  TestButton* window = testWidget<TestButton>({0, 0, kWidth, kHeight});
  TestHelpBar* bar = testWidget<TestHelpBar>({24, kHeight - 70, kWidth - 48, 54});
  bar->help = &kHelp;
  for (auto _ : state) {
    appWindowLook()->draw(window, gc);
    {
      GcFontScope font(gc, themeFont(kFontBig));
      drawText(gc, u"Installation", {24, 16, kWidth - 48, 48}, kAlignStart, kAlignCentre, themeColour(2, 0));
    }
    helpBarLook()->draw(bar, gc);
    benchmark::ClobberMemory();
  }
  object_delete(bar);
  object_delete(window);
}

void BM_FillScreen(benchmark::State& state) {
  GraphicsContext* gc = screenContext();
  for (auto _ : state) {
    gc_fillRect(gc, 0, 0, kWidth, kHeight, themeColour(0, 1));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_PaintAppWindow);
BENCHMARK(BM_FillScreen);
ORB_BENCH_RATIO(BM_PaintAppWindow, BM_FillScreen);
ORB_BENCH_RATIO_MAIN()
