/*
 * Draws one tall picture of what the theme renders, in bands stacked top to bottom: frame sets,
 * the looks on test widgets, key caps, icons and images, then texts. Each band function takes the
 * y it starts at and returns the y for the next, so drawLooksSheet only chains them. Within a
 * band, Flow lays items of varying size in rows. The canvas is filled with a grey ground and then
 * cut to the height used, capped at kMaxHeight. The caller must start the theme first, since every
 * band reads its frames, colours, fonts or images.
 */
#include "unit/looks/looks_sheet.h"

#include <algorithm>

#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_sources.h"
#include "gui/theme/looks.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "unit/looks/looks_fixture.h"
#include "unit/looks/test_widgets.h"

namespace {

// The sheet is 720 pixels wide, and at most 1600 rows are ever kept.
constexpr int32_t kWidth = 720, kMaxHeight = 1600, kMargin = 4;
constexpr uint32_t kGround = 0xFF404040, kBoxLine = 0xFF707070;

// Places boxes left to right, starting a new row when one would pass the right margin.
struct Flow {
  int32_t x = kMargin, y, rowHeight = 0;
  explicit Flow(int32_t top) : y(top) {}
  Rect next(int32_t w, int32_t h) {
    // Wraps only when the box would cross the right margin and the row already holds a box, so an
    // over-wide box still gets a row of its own. For x = 700 and w = 20, 720 > 716, so x becomes 4
    // and y moves down by the row's tallest box plus 4.
    if (x + w > kWidth - kMargin && x > kMargin) x = kMargin, y += rowHeight + kMargin, rowHeight = 0;
    Rect r{x, y, w, h};
    x += w + kMargin;
    rowHeight = std::max(rowHeight, h);
    return r;
  }
  // Leaves two margins below the last row, and still holds when no box was placed, because
  // rowHeight is then 0.
  int32_t bottom() const { return y + rowHeight + 2 * kMargin; }
};

int32_t drawFrames(GraphicsContext* gc, int32_t top) {
  // Three test sizes stacked at y offsets 0, 20 and 60; the last ends at 60 + 58 = 118, which is
  // the band height returned below.
  const Rect sizes[] = {{0, 0, 24, 16}, {0, 20, 60, 36}, {0, 60, 92, 58}};
  int32_t x = kMargin;
  // Frame kinds come first and prompt kinds after, each set in its own 100-pixel column.
  for (int32_t set = 0; set < kFrameKinds + kPromptKinds; set++, x += 100) {
    const bool prompt = set >= kFrameKinds;
    const FrameSet* frame = prompt ? themePromptFrame(set - kFrameKinds) : themeFrame(set);
    // Prompt frames take their prompt colour; other frames take word 1 of group 1 for the big
    // border and of group 2 for the rest.
    const uint32_t fill = prompt ? themePromptColour(set - kFrameKinds) : themeColour(set == kBigBorder ? 1 : 2, 1);
    for (Rect r : sizes) drawFramedBox(gc, frame, Rect{x + r.x, top + r.y, r.width, r.height}, fill);
  }
  return top + 118 + 2 * kMargin;
}

// The counts in each HelpRow below leave out the kHelpEnd item, giving 5 and 4 here.
const HelpItem kHelpItems[] = {{kHelpIcon, 66, 4},
                               {kHelpIcon, 67, 4},
                               {kHelpText, STR_INPUT_HELP, 14},
                               {kHelpIcon, 72, 5},
                               {kHelpText, STR_ESC_CANCEL, 10},
                               {kHelpEnd, 0, 0}};
const HelpItem kHelpItems2[] = {{kHelpIcon, 71, 4},
                                {kHelpText, STR_ENTER_OK, 14},
                                {kHelpIcon, 70, 4},
                                {kHelpText, STR_CLOSE, 14},
                                {kHelpEnd, 0, 0}};
const HelpRow kHelpRows[] = {{kHelpItems, 5}, {kHelpItems2, 4}};
const HelpDescription kHelp = {kHelpRows, 2};

int32_t drawLooks(GraphicsContext* gc, int32_t top) {
  // The help bar lies in the lower part of the window, from top + 88 to top + 142 inside its 150
  // rows.
  auto* window = testWidget<TestButton>({kMargin, top, 300, 150});
  auto* popUp = testWidget<TestButton>({312, top, 200, 150});
  auto* bar = testWidget<TestHelpBar>({kMargin + 8, top + 88, 284, 54});
  auto* off = testWidget<TestButton>({520, top, 190, 36});
  auto* on = testWidget<TestButton>({520, top + 44, 190, 36});
  bar->help = &kHelp;
  off->text = u"Button";
  on->text = u"Focused button with a long caption";
  // The window is drawn before its title and help bar, so that those land on top of its fill.
  appWindowLook()->draw(window, gc);
  {
    GcFontScope font(gc, themeFont(kFontBig));
    drawText(gc, u"Window title", {kMargin + 12, top + 8, 276, 40}, kAlignStart, kAlignCentre, themeColour(2, 0));
  }
  helpBarLook()->draw(bar, gc);
  popUpLook()->draw(popUp, gc);
  {
    GcFontScope font(gc, themeFont(kFontNormal));
    drawTextWrapped(gc, u"A pop-up with a message that wraps over lines", {320, top + 10, 184, 130}, kAlignCentre,
                    themeColour(5, 0));
  }
  focusButtonLook()->draw(off, gc);
  // The desktop focus is what the focus-button look reads, and it is cleared again so that later
  // drawing sees no focus.
  desktopGet()->focus = on;
  focusButtonLook()->draw(on, gc);
  desktopGet()->focus = nullptr;
  for (Widget* w : {static_cast<Widget*>(window), static_cast<Widget*>(popUp), static_cast<Widget*>(bar),
                    static_cast<Widget*>(off), static_cast<Widget*>(on)})
    object_delete(w);
  return top + 150 + 2 * kMargin;
}

int32_t drawKeyCaps(GraphicsContext* gc, int32_t top) {
  Flow flow(top);
  for (int32_t id = kFirstIcon; id <= kLastIcon; id++)
    if (const KeyGlyph* glyph = keyGlyphOf(id)) drawKeyGlyph(gc, id, flow.next(glyph->width, kKeyGlyphHeight), 0, 0);
  return flow.bottom();
}

// Every icon at its size (a key cap, or a crossed box, where the pack has none), then the progress
// bar pieces and the channel digits.
int32_t drawImages(GraphicsContext* gc, int32_t top) {
  Flow flow(top);
  auto place = [&](const Image* image) {
    if (image) {
      drawImageAligned(gc, image, flow.next(image->width, image->height), 0, 0);
    } else {
      // An icon the pack lacks still takes a 20 × 20 magenta box with one diagonal, so the gap
      // stays visible in the picture.
      Rect r = flow.next(20, 20);
      gc_drawRect(gc, r.x, r.y, r.width, r.height, 0xFFFF00FF);
      gc_drawLine(gc, r.x, r.y, r.x + 19, r.y + 19, 0xFFFF00FF);
    }
  };
  for (int32_t id = kFirstIcon; id <= kLastIcon; id++) place(themeIcon(id));
  for (int32_t p = 0; p < kBarPieces; p++) place(themeBarPieces()[p]);
  for (int32_t d = 0; d < kDigitImages; d++) place(themeDigitImages()[d]);
  return flow.bottom();
}

// Each font: a line that fits, one shortened with "...", centred and right-aligned texts.
int32_t drawTexts(GraphicsContext* gc, int32_t top) {
  int32_t y = top;
  const uint32_t text = themeColour(0, 0);
  for (int32_t index : {kFontBig, kFontNormal, kFontSmall}) {
    Font* font = themeFont(index);
    // The height is at least 1, so a font with a zero line height still gets boxes and still
    // advances y.
    const int32_t h = std::max(font_lineHeight(font), 1);
    const Rect boxes[] = {{kMargin, y, 260, h}, {270, y, 150, h}, {426, y, 140, h}, {572, y, 144, h}};
    // The second text is longer than its 150-pixel box, so it is shortened; the first uses
    // accented letters.
    const char16_t* texts[] = {u"Orbiscope \u00C4\u00D6\u00DC \u00E9\u00E0 0123", u"A line far too long to fit here",
                               u"centre", u"right"};
    const int32_t aligns[] = {kAlignStart, kAlignStart, kAlignCentre, kAlignEnd};
    GcFontScope scope(gc, font);
    for (int32_t i = 0; i < 4; i++) {
      gc_drawRect(gc, boxes[i].x, boxes[i].y, boxes[i].width, boxes[i].height, kBoxLine);
      drawText(gc, texts[i], boxes[i], aligns[i], kAlignCentre, text);
    }
    y += h + kMargin;
  }
  GcFontScope scope(gc, themeFont(kFontSmall));
  drawTextVertical(gc, u"VERT", {kMargin + 8, y, 20, 80}, kAlignCentre, text);
  // Draws the largest 32-bit unsigned value and a negative number, so both number paths appear on
  // the sheet.
  drawNumber(gc, 4294967295u, {60, y, 200, 20}, kAlignStart, kAlignTop, text);
  drawSignedNumber(gc, -1234, {60, y + 24, 200, 20}, kAlignStart, kAlignTop, text);
  // The vertical text box is 80 pixels high, so the band ends 80 below y plus a margin.
  return y + 80 + kMargin;
}

}  // namespace

std::vector<uint32_t> drawLooksSheet(int32_t& width, int32_t& height) {
  Canvas canvas(kWidth, kMaxHeight);
  // The ground fill turns any pixel no band touches grey instead of leaving it at the key.
  gc_fillRect(canvas.gc, 0, 0, kWidth, kMaxHeight, kGround);
  int32_t y = kMargin;
  y = drawFrames(canvas.gc, y);
  y = drawLooks(canvas.gc, y);
  y = drawKeyCaps(canvas.gc, y);
  y = drawImages(canvas.gc, y);
  y = drawTexts(canvas.gc, y);
  width = kWidth;
  // Cut to the height used: y = 1200 keeps 1200 rows, and anything past 1600 is dropped.
  height = std::min(y, kMaxHeight);
  const uint32_t* pixels = canvas.gc->surface->pixels;
  // The kept rows are copied out, because the Canvas frees its surface on return.
  return std::vector<uint32_t>(pixels, pixels + size_t(width) * height);
}
