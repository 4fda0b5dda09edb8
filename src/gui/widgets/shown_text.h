#pragma once
// The UTF-8 form of the texts widgets show, for the state dump.
#include <string>

// Standard UTF-8 of a wide text (surrogate pairs joined, a lone surrogate as U+FFFD); "" for null.
std::string shownUtf8(const char16_t* text);
