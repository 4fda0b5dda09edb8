// Icons with anti-aliased edges drawn over an opaque row fill: gc_drawImage against SDL's alpha blit
// of the same pixels onto the same ground, one 28 x 20 icon at every cell of a full screen.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/ratio_main.h"
#include "graphics/draw/gc.h"
#include "graphics/images/image.h"

namespace {

// A 720 x 576 screen takes 25 whole columns and 28 rows of these icons, so 700 icons are drawn per
// pass.
constexpr int32_t kIconWidth = 28, kIconHeight = 20, kScreenWidth = 720, kScreenHeight = 576;
constexpr uint32_t kGround = 0xFF1F3052;

// A rounded key cap: opaque inside, a one-pixel soft rim, the key outside.
std::vector<uint32_t> iconPixels() {
  // The distance is measured outside an 18 x 10 core centred at (14, 10), and coverage is 5 minus
  // that distance, clamped. Pixel (0, 10) lies 4.5 outside the core and gets alpha 128. The corner
  // (0, 0) is about 6.4 away and gets none.
  std::vector<uint32_t> pixels(size_t(kIconWidth) * kIconHeight);
  for (int32_t y = 0; y < kIconHeight; y++)
    for (int32_t x = 0; x < kIconWidth; x++) {
      double dx = std::max(std::fabs(x + 0.5 - 14) - 9, 0.0), dy = std::max(std::fabs(y + 0.5 - 10) - 5, 0.0);
      double coverage = std::clamp(5.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
      auto alpha = uint32_t(std::lround(coverage * 255));
      // Fully uncovered pixels become kColourKey rather than alpha 0. All other pixels keep the
      // colour 0x3A5288 under their alpha.
      pixels[y * kIconWidth + x] = alpha == 0 ? kColourKey : alpha << 24 | 0x3A5288;
    }
  return pixels;
}

void BM_DrawIcons(benchmark::State& state) {
  std::vector<uint32_t> pixels = iconPixels();
  GraphicsContext* icon = gc_newOffscreen(kIconWidth, kIconHeight);
  std::copy(pixels.begin(), pixels.end(), icon->surface->pixels);
  Image image{kIconWidth, kIconHeight, icon, 0, icon->surface, nullptr, 0, 0};
  GraphicsContext* screen = gc_newOffscreen(kScreenWidth, kScreenHeight);
  for (auto _ : state) {
    gc_fillRect(screen, 0, 0, kScreenWidth, kScreenHeight, kGround);
    // Only whole icons are placed, so the 20 columns on the right and 16 rows at the bottom keep
    // the ground.
    for (int32_t y = 0; y + kIconHeight <= kScreenHeight; y += kIconHeight)
      for (int32_t x = 0; x + kIconWidth <= kScreenWidth; x += kIconWidth) gc_drawImage(screen, &image, x, y);
    benchmark::ClobberMemory();
  }
  fb_freeSurface(screen->surface);
  gc_free(screen);
  fb_freeSurface(icon->surface);
  gc_free(icon);
}

void BM_SdlBlitIcons(benchmark::State& state) {
  std::vector<uint32_t> pixels = iconPixels();
  // SDL blends by alpha and knows no colour key, so key pixels become 0, which is transparent in
  // ARGB8888.
  for (uint32_t& p : pixels)
    if (p == kColourKey) p = 0;
  // The surface borrows the vector's memory, so pixels must outlive icon.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconWidth, kIconHeight, 32, kIconWidth * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(icon, SDL_BLENDMODE_BLEND);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  for (auto _ : state) {
    // The ground is refilled each pass, as on the gc side, so both blend onto the same opaque
    // colour.
    SDL_FillRect(screen, nullptr, kGround);
    for (int32_t y = 0; y + kIconHeight <= kScreenHeight; y += kIconHeight)
      for (int32_t x = 0; x + kIconWidth <= kScreenWidth; x += kIconWidth) {
        SDL_Rect at{x, y, kIconWidth, kIconHeight};
        SDL_BlitSurface(icon, nullptr, screen, &at);
      }
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(screen);
  SDL_FreeSurface(icon);
}

BENCHMARK(BM_DrawIcons);
BENCHMARK(BM_SdlBlitIcons);
// The printed ratio is the gc's CPU time per pass over SDL's.
ORB_BENCH_RATIO(BM_DrawIcons, BM_SdlBlitIcons);

}  // namespace
// This main runs all the benchmarks and then prints the ratio of the declared pair.
ORB_BENCH_RATIO_MAIN()
