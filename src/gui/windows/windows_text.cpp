#include "gui/windows/windows_text.h"

#include "graphics/fonts/font.h"
#include "gui/theme/theme.h"
#include "runtime/text/utf8.h"

std::string windowsUtf8(const char16_t* text) {
  if (!text) return {};
  char* utf8 = wstr_toUtf8(text);
  std::string result = utf8 ? utf8 : "";
  wstr_freeUtf8(utf8);
  return result;
}

int32_t themeFontSize(int32_t font) {
  const Font* f = themeFont(font);
  return f ? f->requestedSize : 24;
}
