#pragma once
// The drawing helpers every look uses: frames, images and key caps placed in a rectangle, one line of
// text shortened with "..." to fit, wrapped and vertical text, numbers and text measures. All take the
// graphics context first and accept a null context, text or frame set by drawing nothing.
//
// Alignment values: 0 or 1 left/top, 2 centre, 3 right/bottom; any other value draws nothing.
#include <cstdint>

#include "gui/core/rect.h"

struct Font;
struct GraphicsContext;
struct Image;
struct FrameSet;

// Sets the context's font for a scope and gives the context its own font back afterwards.
class GcFontScope {
 public:
  GcFontScope(GraphicsContext* gc, Font* font);
  ~GcFontScope();
  GcFontScope(const GcFontScope&) = delete;
  GcFontScope& operator=(const GcFontScope&) = delete;

 private:
  GraphicsContext* gc_;
  Font* own_;
};

enum Align : int32_t { kAlignStart = 0, kAlignTop = 1, kAlignCentre = 2, kAlignEnd = 3 };

// The nine-part frame: corners at their natural size, edges repeated pixel by pixel between them.
void drawFrame(GraphicsContext* gc, const FrameSet* frame, Rect r);
// Fills the inside of the frame with the colour and draws the frame; a set without all four edges
// fills the whole rectangle and draws no frame.
void drawFramedBox(GraphicsContext* gc, const FrameSet* frame, Rect r, uint32_t colour);
// The focus mark of a control: a ring of kFocusRingWidth pixels just inside its rectangle, in the
// focused-text colour of its group, so the focus stands out in every skin.
constexpr int32_t kFocusRingWidth = 2;
void drawFocusRing(GraphicsContext* gc, Rect r, uint32_t colour);
void drawImageAligned(GraphicsContext* gc, const Image* image, Rect r, int32_t halign, int32_t valign);

// The small key cap drawn for an icon without image (30 x 22, 15 x 22 for ids 53..60), placed in the
// rectangle like an image; ids without a table entry draw nothing.
void drawKeyGlyph(GraphicsContext* gc, int32_t id, Rect r, int32_t halign, int32_t valign);
struct KeyGlyph {
  const char* label;  // null: none
  uint32_t fill;      // 0: none
  int32_t width;      // 30, or 15 for the narrow caps
};
constexpr int32_t kKeyGlyphHeight = 22;
// The table entry of an id, or null.
const KeyGlyph* keyGlyphOf(int32_t id);

// One line in the context's font: the longest prefix that fits followed by "..." when the whole text
// does not fit; nothing when not even "..." fits. Baselines: top y + ascent, centre
// y + h/2 + height/2 - descent, bottom y + h - descent.
void drawText(GraphicsContext* gc, const char16_t* text, Rect r, int32_t halign, int32_t valign, uint32_t colour);
void drawUtf8Text(GraphicsContext* gc, const char* utf8, Rect r, int32_t halign, int32_t valign, uint32_t colour);
void drawNumber(GraphicsContext* gc, uint32_t value, Rect r, int32_t halign, int32_t valign, uint32_t colour);
void drawSignedNumber(GraphicsContext* gc, int32_t value, Rect r, int32_t halign, int32_t valign, uint32_t colour);
// As many lines, one font height each, as the rectangle holds, broken by fitChars. Without a font
// (or a font of no height) nothing is drawn.
void drawTextWrapped(GraphicsContext* gc, const char16_t* text, Rect r, int32_t halign, uint32_t colour);
// One character per line, each font height - 8 below the previous, in the column (x - 8, w + 15).
void drawTextVertical(GraphicsContext* gc, const char16_t* text, Rect r, int32_t halign, uint32_t colour);

int32_t textWidth(const char16_t* text, const Font* font);
int32_t textPrefixWidth(const char16_t* text, int32_t n, const Font* font);
// How many characters of the text make one line of at most `width` pixels: up to a newline or the
// end when that fits, else up to the last space that fits (the space ends the line and is skipped by
// the wrapping), else as many as fit.
int32_t fitChars(const char16_t* text, int32_t width, const Font* font);
// The number of lines drawTextWrapped gives for the text at that width (no rectangle limit); 0
// without a font.
int32_t countLines(const Font* font, const char16_t* text, int32_t width);
