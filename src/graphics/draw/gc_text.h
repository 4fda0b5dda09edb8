#pragma once
// Text through a graphics context, with the context's font.
#include <cstdint>

#include "graphics/draw/gc.h"

// Draws the wide text in one colour with its baseline one row above y (y is the line's top plus the
// font's baseline offset). Every glyph pixel goes through the context's mode, as the shapes do. A
// negative clipX or clipY of the context is first moved to 0, shrinking the clipping rectangle, and
// stays so. Nothing is drawn when the line lies wholly above or below the clipping rectangle;
// drawing stops once the pen passes its right edge. Returns 0 when the context has no font, else 1.
int32_t gc_drawWideText(GraphicsContext* gc, const char16_t* wide, int32_t x, int32_t y, uint32_t colour);
// The same for the first n units of the text (fewer when it ends before).
int32_t gc_drawWideTextN(GraphicsContext* gc, const char16_t* wide, int32_t n, int32_t x, int32_t y, uint32_t colour);
// UTF-8 text, decoded as the text layer does, then drawn as gc_drawWideText.
int32_t gc_drawText(GraphicsContext* gc, const char* utf8, int32_t x, int32_t y, uint32_t colour);
