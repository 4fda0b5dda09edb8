#pragma once
// A headless 720 x 576 screen with both planes open and a plain video plane beneath the OSD, for the
// benchmarks that draw and flush.
#include <cstdint>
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
