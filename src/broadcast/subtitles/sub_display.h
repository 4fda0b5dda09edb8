#pragma once
// What a DVB subtitle display set shows: the regions of the page, each an indexed bitmap with its
// palette and its place on the display the broadcaster composed for, and the page's time-out.
// Memory comes from the teletext pool (the subtitles are the VBI decoder's other stream).
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/pool_allocator.h"

using SubPixels = std::vector<uint8_t, PoolAllocator<uint8_t, POOL_TELETEXT>>;

// ARGB colours; alpha 0 is fully transparent, 255 opaque.
using SubPalette = std::array<uint32_t, 256>;

struct SubRegionImage {
  int32_t id = 0;
  int32_t x = 0, y = 0;  // on the display
  int32_t width = 0, height = 0;
  int32_t depth = 2;  // bits per pixel: 2, 4 or 8
  SubPalette palette{};
  SubPixels pixels;  // width x height indices, row after row
};

using SubRegionImages = std::vector<SubRegionImage, PoolAllocator<SubRegionImage, POOL_TELETEXT>>;

constexpr int32_t kSubDefaultWidth = 720, kSubDefaultHeight = 576;

struct SubDisplaySet {
  int32_t displayWidth = kSubDefaultWidth, displayHeight = kSubDefaultHeight;
  int32_t timeoutSeconds = 0;  // 0: shown until the next display set
  int32_t version = 0;         // the page composition's version
  SubRegionImages regions;     // in the page's order; an empty set clears the page
};
