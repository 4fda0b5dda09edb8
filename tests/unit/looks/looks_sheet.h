#pragma once
// A reviewed sheet of everything the theme draws, through the real theme and the build's image pack:
// every frame set at three sizes, every look, the key caps, every icon, bar pieces and digits, and
// texts in the three fonts with shortening. Returns the picture (opaque pixels) and its size.
#include <cstdint>
#include <vector>

std::vector<uint32_t> drawLooksSheet(int32_t& width, int32_t& height);
