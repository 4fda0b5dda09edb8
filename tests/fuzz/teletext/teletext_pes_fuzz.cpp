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
  for (int32_t n = 100; n <= 899; ++n) {
    const TtxPageData* page = decoder.page(n);
    if (!page) continue;
    TtxPageData shown = *page;
    ttxComposeHeader(shown, true, decoder.rollingHeader(), "100");
    ttxLayout(shown, screen);
    decoder.neighbour(n, -1);
  }
  return 0;
}
