/*
 * Converts wide text to UTF-8 and reads theme font sizes, using 24 when the theme has no font.
 */
#include "gui/windows/windows_text.h"

#include "graphics/fonts/font.h"
#include "gui/theme/theme.h"
#include "runtime/text/utf8.h"

std::string windowsUtf8(const char16_t* text) { return wstr_toUtf8String(text); }

int32_t themeFontSize(int32_t font) {
  const Font* f = themeFont(font);
  return f ? f->requestedSize : 24;
}
