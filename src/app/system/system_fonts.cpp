/*
 * Loads the system fonts and draws text in the system font of a given size; drawing returns false,
 * and does nothing, when the context or the font is missing.
 */
#include "app/system/system_fonts.h"

#include "graphics/draw/gc.h"
#include "graphics/draw/gc_text.h"
#include "graphics/fonts/font.h"

int32_t system_loadFonts() { return font_loadSystemFonts(); }

bool system_drawText(GraphicsContext* gc, int32_t size, const char* utf8, int32_t x, int32_t y, uint32_t colour) {
  Font* font = font_systemFont(size);
  if (!gc || !font) return false;
  gc_setFont(gc, font);
  gc_drawText(gc, utf8, x, y, colour);
  return true;
}
