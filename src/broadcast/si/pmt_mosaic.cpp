/*
 * Extracts the mosaic cells of a PMT section. pmtMosaicCells bounds the section by its
 * section_length less the CRC. It searches the programme descriptor loop first, then each
 * elementary stream's loop, through inLoop. The first mosaic descriptor found is handed to
 * fromMosaic, which fills in the grid size and a list of linked service id triples with repeats
 * removed. The output is reset only after the table id and length checks pass. From then on, a
 * false return leaves it empty, since fromMosaic runs only on the path that returns true.
 */
#include "broadcast/si/pmt_mosaic.h"

#include <algorithm>

namespace {

constexpr int kHeader = 12, kCrc = 4, kStreamHeader = 5;
constexpr uint8_t kPmtTable = 0x02, kMosaicTag = 0x51;

int u16(const uint8_t* p) { return p[0] << 8 | p[1]; }

bool sameIds(const LinkedService& a, const LinkedService& b) {
  return a.originalNetworkId == b.originalNetworkId && a.transportStreamId == b.transportStreamId &&
         a.serviceId == b.serviceId;
}

// The descriptor's body: the grid, then the logical cells.
void fromMosaic(const uint8_t* body, int size, MosaicCells* out) {
  // The first byte holds the horizontal count in bits 4-6 and the vertical count in bits 0-2, each
  // stored minus one: 0x31 gives 4 columns and 2 rows.
  out->columns = ((body[0] >> 4) & 0x07) + 1;
  out->rows = (body[0] & 0x07) + 1;
  for (int at = 1; at + 3 <= size && out->count < kMosaicCellsMax;) {
    // The byte two past a cell's start counts the elementary cell bytes that come before its
    // cell_linkage_info byte.
    const int elementary = body[at + 2];
    int link = at + 3 + elementary;  // the cell linkage info
    if (link >= size) break;
    const uint8_t kind = body[link];
    // Link body size by kind: 1 has 2 bytes, 2 and 3 have six (network, transport and service
    // ids), and 4 has eight (the same plus an event id). Any other kind has no body, so only its
    // kind byte is stepped over.
    const int linkSize = kind == 0x01 ? 2 : kind == 0x02 || kind == 0x03 ? 6 : kind == 0x04 ? 8 : 0;
    if (link + 1 + linkSize > size) break;
    if (kind >= 0x02 && kind <= 0x04) {
      const uint8_t* ids = body + link + 1;
      LinkedService s;
      s.originalNetworkId = uint16_t(u16(ids));
      s.transportStreamId = uint16_t(u16(ids + 2));
      s.serviceId = uint16_t(u16(ids + 4));
      // The linear search keeps the first cell with a given triple, so a later cell that names the
      // same service adds nothing.
      if (std::none_of(out->cells, out->cells + out->count, [&](const LinkedService& o) { return sameIds(o, s); }))
        out->cells[out->count++] = s;
    }
    at = link + 1 + linkSize;
  }
}

// Looks for the mosaic descriptor in one descriptor loop; true when found.
bool inLoop(const uint8_t* loop, int length, MosaicCells* out) {
  for (int at = 0; at + 2 <= length;) {
    const int tag = loop[at], size = loop[at + 1];
    if (at + 2 + size > length) return false;
    // A mosaic descriptor with an empty body is passed over, and the search goes on to the next
    // descriptor.
    if (tag == kMosaicTag && size >= 1) return fromMosaic(loop + at + 2, size, out), true;
    at += 2 + size;
  }
  return false;
}

}  // namespace

bool pmtMosaicCells(const uint8_t* section, int length, MosaicCells* out) {
  if (!section || !out || length < kHeader + kCrc || section[0] != kPmtTable) return false;
  *out = MosaicCells{};
  // section_length counts from byte 3. With a length of 0x1C and a longer buffer, end is 3 + 28 -
  // 4 = 27. Every loop below is bounded by end.
  const int end = std::min(length, 3 + (u16(section + 1) & 0x0FFF)) - kCrc;
  if (end < kHeader) return false;
  const int programInfo = u16(section + 10) & 0x0FFF;
  if (kHeader + programInfo > end) return false;
  if (inLoop(section + kHeader, programInfo, out)) return true;
  // Each stream entry is 5 bytes (type, PID, ES_info_length) followed by its descriptors. A loop
  // whose length runs past end is searched only up to end.
  for (int at = kHeader + programInfo; at + kStreamHeader <= end;) {
    const int esInfo = u16(section + at + 3) & 0x0FFF;
    const int loopEnd = std::min(end, at + kStreamHeader + esInfo);
    if (inLoop(section + at + kStreamHeader, loopEnd - at - kStreamHeader, out)) return true;
    at += kStreamHeader + esInfo;
  }
  return false;
}
