// Bevelled frames from a skin's colours.
#include "skin_frames.h"

#include <cmath>

namespace {

// a + (b - a) * t per channel, rounded.
uint32_t mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    double x = a >> shift & 0xFF, y = b >> shift & 0xFF;
    out |= static_cast<uint32_t>(std::lround(x + (y - x) * t)) << shift;
  }
  return out;
}

// A frame of `thickness` bands around a box filled with `fill`: a dark outline that keeps the window
// crisp over any picture, a raised bevel lit from the top left, and a sunken inner edge that sets the
// content area in. Frames of two bands are a plain raised bevel.
void bevel(std::vector<Picture>& out, const std::string& prefix, uint32_t fill, int thickness) {
  fill &= 0xFFFFFF;
  uint32_t outline = mix(fill, 0x000000, 0.7);
  std::vector<uint32_t> light{outline}, dark{outline};
  int raised = thickness > 2 ? thickness - 2 : thickness - 1;  // bands of the raised part
  for (int band = 0; band < raised; ++band) {
    double t = raised > 1 ? double(band) / (raised - 1) : 0.0;
    light.push_back(mix(mix(fill, 0xFFFFFF, 0.55), mix(fill, 0xFFFFFF, 0.2), t));
    dark.push_back(mix(mix(fill, 0x000000, 0.55), mix(fill, 0x000000, 0.25), t));
  }
  if (thickness > 2) {  // the inner edge: shadow at the top left, a glint at the bottom right
    light.push_back(mix(fill, 0x000000, 0.45));
    dark.push_back(mix(fill, 0xFFFFFF, 0.15));
  }
  for (Picture& p : framePieces(prefix, light, dark)) out.push_back(std::move(p));
}

}  // namespace

const std::vector<std::string>& skin_folders() {
  static const std::vector<std::string> folders = {"Default/", "Skin1/", "Skin2/", "Skin3/", "Skin4/",
                                                   "Skin5/",   "Skin6/", "Skin7/", "Skin8/"};
  return folders;
}

std::vector<Picture> skin_frames(const SkinColours& c, const std::string& folder) {
  auto word = [&](int group, int index) { return c[group * kColoursPerGroup + index]; };
  const int prompts = kColourGroups * kColoursPerGroup;
  std::vector<Picture> out;
  // Thicknesses are part of the screens' layout (insets follow the frame): keep them.
  bevel(out, folder + "AppBorder/AppBorder", word(0, 1), 4);
  bevel(out, folder + "PopUpBorder/PopUpBorder", word(3, 1), 4);
  bevel(out, folder + "SmallBorder/SmallBorder", word(2, 1), 2);
  bevel(out, folder + "BigBorder/BigBorder", word(1, 4), 4);
  bevel(out, folder + "PromptBorder/PromptBorderRed_", c[prompts + 0], 6);
  bevel(out, folder + "PromptBorder/PromptBorderGreen_", c[prompts + 1], 6);
  bevel(out, folder + "PromptBorder/PromptBorderBlue_", c[prompts + 2], 6);
  return out;
}
