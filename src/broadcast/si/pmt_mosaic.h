#pragma once
// The cells of a mosaic service: the first mosaic descriptor (0x51) of a PMT section, in its
// programme loop or in an elementary stream's loop. Each logical cell that links to a service (cell
// linkage 2), to another mosaic service (3) or to an event (4, its service) gives one linked service, in
// the order the cells come; cells of a bouquet (1) or without a link are left out. Plain parsing of the
// bytes given; every length is bounded by what encloses it.
#include <cstdint>

#include "broadcast/epg/eit_linkage.h"

constexpr int kMosaicCellsMax = 16;

struct MosaicCells {
  int32_t columns = 0, rows = 0;  // the grid of elementary cells the descriptor announces
  int32_t count = 0;
  LinkedService cells[kMosaicCellsMax];
};

// The cells of the section (up to kMosaicCellsMax; a repeat of the same three ids counted once); false
// for a section of another table, a short or damaged one, or one without a mosaic descriptor.
bool pmtMosaicCells(const uint8_t* section, int length, MosaicCells* out);
