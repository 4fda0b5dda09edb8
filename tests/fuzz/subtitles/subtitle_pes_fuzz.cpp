// Fuzz target: a DVB subtitle PES payload -> decoder (pages 1 and 2 each way round) -> display sets.
#include <cstddef>
#include <cstdint>

#include "broadcast/subtitles/sub_decoder.h"

volatile uint32_t g_sink;  // keeps the reads of the pixels and palettes

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int page : {1, 2}) {
    SubDecoder decoder(page, 3 - page);
    // Twice: the second pass meets the regions, CLUTs and versions of the first.
    decoder.pes(data, size);
    decoder.pes(data, size);
    SubDisplaySet set;
    if (!decoder.take(set)) continue;
    uint32_t sum = 0;
    for (const SubRegionImage& r : set.regions)
      for (uint8_t v : r.pixels) sum += r.palette[v];
    g_sink = sum;
  }
  return 0;
}
