// Key caps drawn in place of button icons that have no image.
#include "graphics/draw/gc.h"
#include "graphics/draw/gc_text.h"
#include "graphics/fonts/font.h"
#include "gui/theme/draw.h"
#include "gui/theme/draw_align.h"
#include "gui/theme/theme.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;
constexpr int32_t kWide = 30, kNarrow = 15;

// An inclusive range of icon ids that share label and fill arrays; item id - first of each array
// belongs to id, so each array holds last - first + 1 items.
struct GlyphRun {
  int32_t first;
  int32_t last;
  const char* const* labels;  // one per id, or null
  const uint32_t* fills;      // one per id, or null
};

const char* const kLetters11[] = {"SK", "DE", "LO"};
const char* const kInfo51[] = {"F", "$"};
const char* const kFav53[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
const char* const kInfo62[] = {"A3", "DU", "VP", "MH"};
const char* const kArrows66[] = {"UP", "DW", "LF", "RG", "EX", "OK"};
const uint32_t kColours72[] = {kRed, kGreen, kBlue, kYellow};
const char* const kDigits76[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
const char* const kKeys86[] = {"SA", "TR", "LI", "TX", "SU", "FA", "EP", "SL", "IN",
                               "P+", "P-", "PV", "RE", "PL", "FF", "RW", "T-", "T+"};
const char* const kMaths104[] = {"+", "-", "*", "/"};
const uint32_t kMathsFills104[] = {kRed, kGreen, kYellow, kBlue};
const char* const kBack108[] = {"<"};
const char* const kSteps109[] = {"C+", "C-", "F+", "F-", "V+", "V-"};
const char* const kTv157[] = {"SN", "SF"};
const uint32_t kBlack10[] = {0xFF000000};

// Ids outside every run keep a zero-width table entry, which keyGlyphOf reports as no glyph.
const GlyphRun kRuns[] = {
    {10, 10, nullptr, kBlack10},   {11, 13, kLetters11, nullptr},
    {51, 52, kInfo51, nullptr},    {53, 60, kFav53, nullptr},
    {62, 65, kInfo62, nullptr},    {66, 71, kArrows66, nullptr},
    {72, 75, nullptr, kColours72}, {76, 85, kDigits76, nullptr},
    {86, 103, kKeys86, nullptr},   {104, 107, kMaths104, kMathsFills104},
    {108, 108, kBack108, nullptr}, {109, 114, kSteps109, nullptr},
    {157, 158, kTv157, nullptr},
};

}  // namespace

const KeyGlyph* keyGlyphOf(int32_t id) {
  static KeyGlyph table[kIconSlots];
  // The table is filled once, on the first call, by this static initialiser; ids 53 to 60 get the
  // narrow width and every other listed id the wide one. For example id 55 falls in the run 53..60
  // and gets label "3", no fill and width 15.
  static const bool filled = [] {
    for (const GlyphRun& run : kRuns)
      for (int32_t id = run.first; id <= run.last; id++)
        table[id] = {run.labels ? run.labels[id - run.first] : nullptr, run.fills ? run.fills[id - run.first] : 0,
                     id >= 53 && id <= 60 ? kNarrow : kWide};
    return true;
  }();
  (void)filled;
  // Ids outside kFirstIcon..kLastIcon and ids in no run give null.
  if (id < kFirstIcon || id > kLastIcon || table[id].width == 0) return nullptr;
  return &table[id];
}

void drawKeyGlyph(GraphicsContext* gc, int32_t id, Rect r, int32_t halign, int32_t valign) {
  const KeyGlyph* glyph = keyGlyphOf(id);
  int32_t x, y;
  // Nothing is drawn without a context, a glyph, or a position from alignBox.
  if (!gc || !glyph || !alignBox(r, glyph->width, kKeyGlyphHeight, halign, valign, x, y)) return;
  const int32_t w = glyph->width, h = kKeyGlyphHeight;
  const uint32_t base = themeColour(2, 0);
  gc_fillRect(gc, x, y, w, h, themeColour(2, 1));
  const uint32_t light = shadeLighter(base), dark = shadeDarker(base);
  // A two-pixel bevel: light top and left edges, then dark bottom and right ones drawn over them,
  // so the top-right and bottom-left corners end up dark.
  gc_fillRect(gc, x, y, w, 2, light);
  gc_fillRect(gc, x, y, 2, h, light);
  gc_fillRect(gc, x, y + h - 2, w, 2, dark);
  gc_fillRect(gc, x + w - 2, y, 2, h, dark);
  if (glyph->fill) gc_fillRect(gc, x + 2, y + 2, w - 4, 18, glyph->fill);
  if (!glyph->label) return;
  Font* small = themeFont(kFontSmall);
  if (!small) return;
  char16_t label[4] = {};
  // At most three label characters are widened one by one; the fourth unit stays zero and ends the
  // text.
  for (int32_t i = 0; i < 3 && glyph->label[i]; i++) label[i] = char16_t(glyph->label[i]);
  // A label wider than its cap is cut at the cap's edge rather than drawn over its neighbours.
  const GcRect clip = gc_getClip(gc);
  rectClipContext(gc, Rect{x, y, w, h});
  GcFontScope scope(gc, small);
  // The baseline sits the font's descent above the cap's bottom edge, and the label takes the
  // cap's base colour.
  gc_drawWideText(gc, label, x + 2, y + h - font_descent(small), base);
  // The caller's clip is restored before the font scope ends at return.
  gc_setClip(gc, clip.x, clip.y, clip.width, clip.height);
}
