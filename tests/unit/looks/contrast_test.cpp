// Every text the looks draw stands out from the fill beneath it, in every skin that can be chosen
// with the build's packs (and in the compiled colours used when no record can be read).
#include <cstdio>

#include "gui/theme/theme.h"
#include "gui/theme/theme_colour.h"
#include "unit/looks/looks_fixture.h"

namespace {

// WCAG 2 level AA for normal-size text. The small font (18 pixels) is normal-size text.
constexpr double kMinimumContrast = 4.5;

struct Word {
  int32_t group, word;  // group 9: the prompt fills
};
struct Pair {
  const char* where;
  Word text, fill;
};

// Text on fill, as the looks draw them. The key caps' fixed colour fills (red, green, yellow, blue
// under "+", "-", "*", "/") are not skin colours and are left out.
const Pair kPairs[] = {
    {"help-bar text", {1, 3}, {1, 4}},
    {"channel bar and info text", {1, 0}, {1, 1}},
    {"key-cap label", {2, 0}, {2, 1}},
    {"button caption", {2, 0}, {2, 2}},
    {"focused button caption", {2, 3}, {8, 4}},
    {"combo and switch text", {2, 0}, {2, 1}},
    {"window title", {2, 0}, {0, 1}},
    {"label", {5, 0}, {5, 1}},
    {"label on a window", {5, 0}, {0, 1}},
    {"label on a pop-up", {5, 0}, {3, 1}},
    {"input box", {4, 0}, {4, 1}},
    {"focused input box", {4, 3}, {4, 4}},
    {"menu entry on a window", {6, 0}, {0, 1}},
    {"menu entry on a pop-up", {6, 0}, {3, 1}},
    {"menu cursor", {6, 3}, {6, 4}},
    {"prompt kind 0", {7, 0}, {9, 0}},
    {"prompt kind 1", {7, 0}, {9, 1}},
    {"prompt kind 2", {7, 0}, {9, 2}},
    {"table row", {8, 0}, {8, 1}},
    {"table second row", {8, 0}, {8, 2}},
    {"table cursor, focused spin", {8, 3}, {8, 4}},
};

uint32_t colourOf(const uint32_t* table, Word w) { return table[w.group * kColoursPerGroup + w.word]; }

void expectReadable(const uint32_t* table, const char* skin) {
  for (const Pair& p : kPairs) {
    const double ratio = contrastRatio(colourOf(table, p.text), colourOf(table, p.fill));
    EXPECT_GE(ratio, kMinimumContrast) << skin << ", " << p.where << ": " << std::hex << colourOf(table, p.text)
                                       << " on " << colourOf(table, p.fill) << " is " << std::dec << ratio << ":1";
  }
}

class Contrast : public LooksTest {};

TEST_F(Contrast, TextsOnFillsInEverySelectableSkin) {
  ThemeManager* t = themeStart(0);
  ASSERT_NE(t, nullptr);
  int32_t checked = 0;
  for (int32_t skin = 0; skin < kSkinCount; skin++) {
    if (!t->selectable[skin]) continue;
    uint32_t table[kThemeColours];
    ASSERT_TRUE(themeColorLoad(skin, table)) << "skin " << skin << " has no colour record";
    char name[16];
    std::snprintf(name, sizeof name, "skin %d", int(skin));
    expectReadable(table, name);
    checked++;
  }
  EXPECT_GE(checked, 1);
  expectReadable(kDefaultThemeColours, "compiled colours");
}

}  // namespace
