// Progress bars and cells (percentages, positions, the partial drawing of a new value) and switch
// buttons stepping through their options.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "graphics/screen/fb.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/theme/theme_paths.h"
#include "gui/widgets/progress_bar.h"
#include "gui/widgets/progress_looks.h"
#include "gui/widgets/switch_button.h"
#include "support/temp_root.h"
#include "unit/widgets/widgets_fixture.h"

namespace {

using Progress = WidgetsTest;
using Switches = WidgetsTest;

// barPercentText writes a NUL-terminated UTF-16 text into the 12-unit buffer. Each unit is
// narrowed to char, which holds for the digits and the percent sign in the texts expected below.
std::string percent(const ProgressBar* bar) {
  char16_t text[12];
  barPercentText(bar, text);
  return std::string(text, text + std::char_traits<char16_t>::length(text));
}

// Worked case: 150 in 100..300 is (150 - 100) / (300 - 100) = 25%. A refused value, 201 or -1 in
// 0..200, leaves the value at the minimum, so 0% shows.
TEST_F(Progress, PercentagesOfEveryRange) {
  struct Case {
    int32_t min, max, value;
    int accepted;
    const char* shown;
  } cases[] = {
      {0, 200, 50, 1, "25%"},
      {0, 200, 201, 0, "0%"},
      {0, 200, -1, 0, "0%"},
      {100, 300, 150, 1, "25%"},
      {-100, 100, 0, 1, "50%"},
      {5, 5, 5, 1, "0%"},                  // an empty range
      {0, 100000000, 50000000, 1, "50%"},  // beyond 32 bits when multiplied by 100
      {INT32_MIN, INT32_MAX, INT32_MAX, 1, "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + ": " + std::to_string(c.value));
    ProgressBar* bar = own(progressBarNew());
    barSetRange(bar, c.min, c.max);
    // A new range puts the value at its minimum.
    EXPECT_EQ(barValue(bar), c.min);
    EXPECT_EQ(barSetValue(bar, c.value), c.accepted);
    EXPECT_EQ(percent(bar), c.shown);
    EXPECT_EQ(bar->shownText(), c.shown);
  }
}

TEST_F(Progress, PositionsLeaveTheFrameEndsFree) {
  ProgressBar* bar = own(progressBarNew());
  barSetRange(bar, 0, 100);
  // The expected values fit a width of 100 with 4 kept free at each end, following 4 + value * 92
  // / 100: 0 gives 4, 50 gives 50 and 100 gives 96.
  EXPECT_EQ(barPosition(bar, 0, 100, 4), 4);
  EXPECT_EQ(barPosition(bar, 50, 100, 4), 50);
  EXPECT_EQ(barPosition(bar, 100, 100, 4), 96);
  // A width of 6 is less than two ends of 4, so there is no room and 0 comes back.
  EXPECT_EQ(barPosition(bar, 50, 6, 4), 0) << "narrower than both ends";
  barSetRange(bar, 7, 7);
  EXPECT_EQ(barPosition(bar, 7, 100, 4), 4) << "an empty range draws an empty bar";
}

// The bar drawn whole at each value into a picture of its own.
std::vector<uint32_t> drawn(ProgressBar* bar, int32_t value, std::vector<uint32_t> start = {}) {
  // Each call gets a fresh 720x576 offscreen context, so every drawing starts from a blank surface
  // or from start.
  GraphicsContext* gc = gc_newOffscreen(720, 576);
  std::vector<uint32_t> pixels;
  if (!gc) return pixels;
  // With a start picture, the surface is first filled with it and then only update runs, not a
  // whole draw.
  if (!start.empty()) std::copy(start.begin(), start.end(), gc->surface->pixels);
  if (start.empty()) {
    bar->value = value;
    progressBarLook()->draw(bar, gc);
  } else {
    // The change carries the value the bar still holds, which must be the value start was drawn
    // at. The caller sets bar->value to it before calling.
    LookChange change{kChangeValue, {bar->value, 0}};
    bar->value = value;
    progressBarLook()->update(bar, gc, &change);
  }
  pixels.assign(gc->surface->pixels, gc->surface->pixels + 720 * 576);
  // The surface is taken from gc before gc_free and then freed on its own.
  GraphicsFB* surface = gc->surface;
  gc_free(gc);
  fb_freeSurface(surface);
  return pixels;
}

TEST_F(Progress, ANewValueDrawsOnlyTheDifferenceAndEndsAsAWholeDrawing) {
  if (!themeBarPieces()[0]) GTEST_SKIP() << "the image pack has no bar pieces";
  ProgressBar* bar = own(progressBarNew());
  widgetSetBounds(bar, 20, 30, 300, 32);
  barSetRange(bar, 0, 100);
  const int32_t steps[][2] = {{0, 60}, {60, 61}, {61, 30}, {30, 0}, {0, 100}, {100, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s[0]) + " -> " + std::to_string(s[1]));
    std::vector<uint32_t> before = drawn(bar, s[0]);
    // drawn left the old value in bar->value. It is set again explicitly because the partial call
    // reads it as the change's old value.
    bar->value = s[0];
    std::vector<uint32_t> partial = drawn(bar, s[1], before);
    // The update from the old value to the new one must leave exactly the pixels of a whole
    // drawing at the new value.
    EXPECT_TRUE(partial == drawn(bar, s[1]));
  }
}

TEST_F(Progress, WithoutPiecesTwoRectanglesShowTheShare) {
  themeShutdown();
  TempRoot bare;  // fonts only, no image pack
  // The temporary root gets only a data directory and the font archive copied from the build tree,
  // so themeStart finds fonts but no bar pieces.
  std::filesystem::create_directories(bare.root() / "data");
  std::filesystem::copy_file(std::string(ORB_BINARY_DIR) + "/root/" + kFontArchive, bare.root() / kFontArchive);
  themeStart(0);
  ASSERT_EQ(themeBarPieces()[0], nullptr);
  ProgressBar* bar = own(progressBarNew());
  widgetSetBounds(bar, 20, 30, 200, 32);
  for (const auto& [min, max, value] : {std::array{0, 100, 50}, std::array{5, 5, 5}}) {
    SCOPED_TRACE(max);
    barSetRange(bar, min, max);
    std::vector<uint32_t> pixels = drawn(bar, value);
    auto at = [&](int32_t x, int32_t y) { return pixels[size_t(y) * 720 + size_t(x)] & 0xFFFFFF; };
    const uint32_t filled = themeColour(2, 0) & 0xFFFFFF, empty = themeColour(2, 1) & 0xFFFFFF;
    // At 50 of 0..100, 200 pixels wide fills 100 of them: the last filled x is 20 + 99 and the
    // first empty x is 20 + 100. For 5..5 the share is 0, and only the empty checks run.
    const int32_t share = max > min ? 100 : 0;  // half of 200, or nothing for an empty range
    if (share) {
      EXPECT_EQ(at(20 + share - 1, 30), filled);
    }
    EXPECT_EQ(at(20 + share, 30), empty);
    // Rows 30 to 53 are the bar's 32 - 8 = 24 rows. Row 54, just below them, holds kColourKey.
    EXPECT_EQ(at(219, 30 + 23), empty) << "h - 8 high";
    EXPECT_EQ(at(219, 30 + 24), kColourKey & 0xFFFFFF);
  }
  themeShutdown();
}

TEST_F(Progress, CellsPlaceTheirBar) {
  ProgressCell* cell = own(progressCellNew());
  ProgressBar* bar = cellBar(cell);
  EXPECT_EQ(widgetRect(cell).width, kCellWidth);
  EXPECT_EQ(widgetRect(bar).width, 162);
  EXPECT_EQ(widgetRect(bar).height, 32);
  widgetMove(cell, 100, 50);
  // The bar sits a third of kCellWidth in from the cell's left and 4 below its top, so moving to y
  // 50 puts it at 54.
  EXPECT_EQ(widgetRect(bar).x, 100 + kCellWidth / 3);
  EXPECT_EQ(widgetRect(bar).y, 54);
  widgetResize(cell, 300, 40);
  // Resized to 300x40, the cell holds a bar half its width, 150, and as tall as the cell.
  EXPECT_EQ(widgetRect(bar).width, 150);
  EXPECT_EQ(widgetRect(bar).height, 40);
  cellSetCaption(cell, STR_SAVE);
  EXPECT_EQ(cell->shownText(), "Save");
}

// Collects the previous option values the callback receives. It is cleared before the button is
// built, since it is global.
std::vector<int32_t> g_calls;

TEST_F(Switches, EachPressMakesTheNextOptionCurrent) {
  const SwitchOptionRecord options[] = {
      {{0, 0, STR_SAVE, 0, 10}}, {{0, 0, STR_CLOSE, 0, 20}}, {{0, 0, STR_ENTER_OK, 0, 30}}};
  SwitchButtonRecord record;
  record.count = 3;
  record.key = 404;
  record.iconId = 73;
  record.options = options;
  // The lambda captures nothing, so it writes to the global. Each call records the value of the
  // option left behind.
  record.callback = [](SwitchButton*, int32_t previous, void*) { g_calls.push_back(previous); };
  g_calls.clear();
  SwitchButton* button = own(switchButtonNew(record));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->shownText(), "Save");
  EXPECT_EQ(press(button, 404), 1);
  EXPECT_EQ(switchIndex(button), 1);
  EXPECT_EQ(button->shownText(), "Close");
  EXPECT_EQ(g_calls, std::vector<int32_t>({10}));
  press(button, 404);
  press(button, 404);
  EXPECT_EQ(switchIndex(button), 0);
  // Two more presses step 1 → 2 → 0, round to the first option. The callback saw 10, 20 and 30 in
  // turn.
  EXPECT_EQ(g_calls, std::vector<int32_t>({10, 20, 30}));
  EXPECT_EQ(press(button, 403), 0);
  EXPECT_EQ(press(button, 404, 0, kKeyReleased), 0);
  // switchSelect finds an option by its value (30 is index 2) and returns 0 for an unknown value,
  // never calling the callback.
  EXPECT_EQ(switchSelect(button, 30), 1);
  EXPECT_EQ(switchIndex(button), 2);
  EXPECT_EQ(switchSelect(button, 99), 0);
  EXPECT_EQ(g_calls.size(), 3u) << "selecting calls nobody";

  record.count = 1;
  SwitchButton* single = own(switchButtonNew(record));
  // A single option still consumes the key. The index stays 0 and the callback gets 10 again.
  EXPECT_EQ(press(single, 404), 1);
  EXPECT_EQ(switchIndex(single), 0);
  EXPECT_EQ(g_calls.back(), 10);
  // Built without a record, a switch button comes out null.
  EXPECT_EQ(object_create<SwitchButton>(), nullptr) << "a button needs its record";
}

}  // namespace
