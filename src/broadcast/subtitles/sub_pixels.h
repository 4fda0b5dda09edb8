#pragma once
// The pixel data of a DVB subtitle object: the sub-blocks of one field (2-, 4- and 8-bit pixel code
// strings with their run lengths, the map tables, the end-of-line codes) drawn into a region's
// bitmap. Every run is clipped to the region; nothing is written outside it.
#include <array>
#include <cstddef>
#include <cstdint>

// A region's bitmap as the pixel data sees it.
struct SubCanvas {
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0;
  int32_t depth = 2;  // 2, 4 or 8 bits per pixel
};

// How codes of a shallower string become codes of a deeper region; they start as the defaults for
// each object and the object's map-table sub-blocks change them.
struct SubMaps {
  std::array<uint8_t, 4> twoToFour{0x0, 0x7, 0x8, 0xF};
  std::array<uint8_t, 4> twoToEight{0x00, 0x77, 0x88, 0xFF};
  std::array<uint8_t, 16> fourToEight{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                      0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
};

// Draws one field of an object placed at (x, y) of the canvas: its lines are y + firstLine, then every
// second line on (0 the top field, 1 the bottom). With `nonModifying`, pixels of code 1 leave the
// region as it was. False when the data is damaged (cut short, or a sub-block of unknown type): what
// was drawn before the damage stays.
bool subDrawField(const SubCanvas& canvas, int32_t x, int32_t y, int firstLine, const uint8_t* data, size_t size,
                  SubMaps& maps, bool nonModifying);
