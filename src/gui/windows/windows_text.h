#pragma once
// Small text helpers shared by the windows and menus.
#include <cstdint>
#include <string>

struct Font;

// UTF-8 of a wide text, for the state dump; "" for null.
std::string windowsUtf8(const char16_t* text);
// The pixel size of a theme font (NORMAL 24 when the theme has none).
int32_t themeFontSize(int32_t font);
