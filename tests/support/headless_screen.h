#pragma once
// One headless 720 x 576 screen for the whole test program: both planes open and a plain video plane
// (kVideoFill) beneath the OSD.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/screen/fb.h"
#include "host/display.h"
#include "runtime/process.h"

// Opens the screen on the first call; later calls do nothing.
inline void openHeadlessScreen() {
  static bool ready = [] {
    process_init();
    display_open(DisplayKind::Headless, 720, 576);
    fb_open(720, 576);
    fb_initPlanes();
    static std::vector<uint32_t> video(720 * 576, kVideoFill);
    fb_setVideoPlane(video.data());
    return true;
  }();
  (void)ready;
}

// The whole OSD plane back to the colour key.
inline void clearOsdPlane() { std::fill_n(fb_osdPlane()->pixels, 720 * 576, kColourKey); }
