#pragma once
// Names for content genres (EN 300 468 content_descriptor) and stream types (ISO/IEC 13818-1).
#include <cstdint>

// The English text of a content byte (level-1 nibble * 16 + level-2 nibble); "" for codes not in the
// table. Events keep only the level-1 nibble: pass genre * 16.
const char* genreText(int content);
const char* streamTypeText(int type);
