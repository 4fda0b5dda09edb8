#pragma once
// A headless 720 x 576 screen with both planes open and a plain video plane beneath the OSD, for the
// benchmarks that draw and flush.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/screen/fb.h"
#include "host/display.h"
#include "runtime/process.h"

struct HeadlessScreen {
  static constexpr int32_t kWidth = 720, kHeight = 576;
  HeadlessScreen() {
    process_init();
    display_open(DisplayKind::Headless, kWidth, kHeight);
    fb_open(kWidth, kHeight);
    fb_initPlanes();
    video.assign(size_t(kWidth) * kHeight, kVideoFill);
    fb_setVideoPlane(video.data());
  }
  std::vector<uint32_t> video;
};

// The reference of the screen benchmarks: one copy of a whole screen.
inline void BM_Memcpy(benchmark::State& state) {
  constexpr size_t kPixels = size_t(HeadlessScreen::kWidth) * HeadlessScreen::kHeight;
  std::vector<uint32_t> from(kPixels, 1), to(kPixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
