// Fuzz target: a teletext PES payload -> decoder -> the level-1 layout of every page it stored.
#include <cstddef>
#include <cstdint>

#include "broadcast/teletext/ttx_decoder.h"
#include "broadcast/teletext/ttx_layout.h"
#include "broadcast/teletext/ttx_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TtxDecoder decoder;
  // Twice: the second pass ends the pages of the first and keeps rows of unerased pages.
  decoder.pes(data, size);
  decoder.pes(data, size);
  static TtxScreen screen;
  for (int32_t n = decoder.neighbour(899, 1); n; n = decoder.neighbour(n, 1)) {
    TtxPageData shown = *decoder.page(n);
    ttxComposeHeader(shown, true, decoder.rollingHeader(), "P100");
    ttxLayout(shown, screen);
    if (n == 899) break;
  }
  return 0;
}
