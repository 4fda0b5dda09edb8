/*
 * Holds the compiled-in theme colour table and small arithmetic on packed colour words: the top
 * byte is alpha, the lower three bytes are red, green and blue. Shading and blending share one
 * helper that applies an operation to each colour byte and keeps the first colour's alpha. The
 * contrast ratio converts each channel to linear light and weights the channels into a relative
 * luminance.
 */
#include "gui/theme/colours.h"

#include <algorithm>
#include <cmath>

// Nine rows of kColoursPerGroup words and then the kPromptKinds fills make exactly kThemeColours
// entries.
const uint32_t kDefaultThemeColours[kThemeColours] = {
    0xFFFFFFFF, 0xFF1B2B48, 0xFF24385C, 0xFFFFE080, 0xFF2A5CB0, 0xFF5070A0,  // application windows
    0xFFFFFFFF, 0xFF101C30, 0xFF1E3050, 0xFFE8E8E8, 0xFF0E1A2E, 0xFF4A6A9A,  // help bar, viewing displays
    0xFFE6E6E6, 0xFF2E4470, 0xFF2A5CB0, 0xFFFFFFFF, 0xFF2A5CB0, 0xFF6080B0,  // buttons, key caps, bars
    0xFFFFFFFF, 0xFF1B2B48, 0xFF24385C, 0xFFFFE080, 0xFF2A5CB0, 0xFF5070A0,  // pop-ups
    0xFF202020, 0xFFC8D0E0, 0xFFB0B8C8, 0xFF000000, 0xFFFFFFFF, 0xFF808080,  // input boxes
    0xFFFFFFFF, 0xFF1B2B48, 0xFF24385C, 0xFFFFE080, 0xFF2A5CB0, 0xFF5070A0,  // labels
    0xFFE6E6E6, 0xFF26395E, 0xFF2E4470, 0xFFFFFFFF, 0xFF2A5CB0, 0xFF4A6A9A,  // menus, digit bar
    0xFFFFFFFF, 0xFF22324F, 0xFF2A3D60, 0xFFFFE080, 0xFF2A5CB0, 0xFF5070A0,  // message prompts
    0xFFE6E6E6, 0xFF1F3052, 0xFF263A62, 0xFFFFFFFF, 0xFF2A5CB0, 0xFF4A6A9A,  // tables, spins, cells
    0xFF7A2418, 0xFF1F6A2A, 0xFF24388A,                                      // prompt fills
};

namespace {

// `op` gets the matching bytes of `a` and `b` at shifts 0, 8 and 16 and must return 0..255.
template <typename Op>
uint32_t perChannel(uint32_t a, uint32_t b, Op op) {
  uint32_t out = a & 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) out |= uint32_t(op((a >> shift) & 0xFF, (b >> shift) & 0xFF)) << shift;
  return out;
}

// This is the sRGB decoding curve. For example, 128 gives 0.502, then (0.557 / 1.055)^2.4 ≈ 0.216.
double linear(uint32_t channel) {
  double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t colour) {
  return 0.2126 * linear((colour >> 16) & 0xFF) + 0.7152 * linear((colour >> 8) & 0xFF) +
         0.0722 * linear(colour & 0xFF);
}

}  // namespace

// For example, 0xFF305080 becomes 0xFF001040, because 0x30 is below 64 and clamps to 0.
uint32_t shadeDarker(uint32_t colour) {
  return perChannel(colour, 0, [](uint32_t c, uint32_t) { return c > 64 ? c - 64 : 0; });
}

uint32_t shadeLighter(uint32_t colour) {
  return perChannel(colour, 0, [](uint32_t c, uint32_t) { return std::min<uint32_t>(c + 64, 255); });
}

// Odd sums round down: bytes 0x01 and 0x02 blend to 0x01.
uint32_t blend(uint32_t a, uint32_t b) {
  return perChannel(a, b, [](uint32_t x, uint32_t y) { return (x + y) / 2; });
}

// White against black gives 1.05 / 0.05 = 21. Equal colours give 1, and the order of the arguments
// does not matter.
double contrastRatio(uint32_t a, uint32_t b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
