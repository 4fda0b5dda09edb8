#pragma once
// What the build refuses in the texts of the complete languages: a string id that the code names but
// a language lacks, an English id that a language lacks, and a text wider than the room a screen
// gives it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "text_bundles.h"
#include "text_width.h"

// One fault per missing or overflowing text of the given languages (code, table); the first entry
// is English, which the others are checked against. `measure` may be without a font only when
// `rooms` is empty.
std::vector<std::string> texts_check(const std::vector<std::pair<std::string, TextTable>>& languages,
                                     const std::vector<int32_t>& codeIds, const std::vector<TextRoom>& rooms,
                                     TextMeasure& measure);
