#pragma once
// Theme colours: the 57-word colour table of a skin (nine groups of six words, then the three prompt
// fills), the table compiled in for when no skin record can be read, and colour arithmetic.
#include <cstdint>

constexpr int kColourGroups = 9;
constexpr int kColoursPerGroup = 6;
constexpr int kPromptKinds = 3;
constexpr int kThemeColours = kColourGroups * kColoursPerGroup + kPromptKinds;  // 57

// The colours of skin 0 of the resource pack. The theme starts from them, so a missing or unreadable
// colour record never leaves the screen drawn in the transparent key.
extern const uint32_t kDefaultThemeColours[kThemeColours];

// Each of R, G, B lowered by 64, not below 0; alpha kept.
uint32_t shadeDarker(uint32_t colour);
// Each of R, G, B raised by 64, not above 255; alpha kept.
uint32_t shadeLighter(uint32_t colour);
// Each of R, G, B the mean of a and b, rounded down; the alpha of a.
uint32_t blend(uint32_t a, uint32_t b);
// The contrast ratio of two opaque colours by relative luminance (sRGB), 1 to 21; alpha ignored.
double contrastRatio(uint32_t a, uint32_t b);
