/*
 * Turns index entries into 16 little-endian bytes and back, and reads an index file's bytes into
 * its entries in use. The fourth word holds seconds in its low 24 bits and flags in its top byte.
 * Parsing stops at the first unused entry, at a short tail, or at the table's size.
 */
#include "devices/dvr/dvr_index.h"

namespace {
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// p[3] is widened to unsigned before the 24-bit shift, since as an int it could reach the sign
// bit.
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
}  // namespace

void dvrIndexEncode(const DvrIndexEntry& e, uint8_t out[kDvrIndexEntryBytes]) {
  put32(out, e.firstPacket);
  put32(out + 4, e.lastPacket);
  put32(out + 8, e.blockOffset);
  // Seconds above 24 bits are dropped: 0x1000005 is stored as 5.
  put32(out + 12, (e.seconds & 0xFFFFFF) | (static_cast<uint32_t>(e.flags) << 24));
}

DvrIndexEntry dvrIndexDecode(const uint8_t in[kDvrIndexEntryBytes]) {
  DvrIndexEntry e;
  e.firstPacket = get32(in);
  e.lastPacket = get32(in + 4);
  e.blockOffset = get32(in + 8);
  uint32_t w = get32(in + 12);
  e.seconds = w & 0xFFFFFF;
  e.flags = static_cast<uint8_t>(w >> 24);
  return e;
}

std::vector<DvrIndexEntry> dvrIndexParse(const uint8_t* data, size_t size) {
  std::vector<DvrIndexEntry> out;
  // Fewer than 16 bytes left ends the loop, so a partly written entry is ignored: 40 bytes yield
  // at most 2 entries.
  for (size_t at = 0; data && at + kDvrIndexEntryBytes <= size && out.size() < kDvrIndexEntries;
       at += kDvrIndexEntryBytes) {
    DvrIndexEntry e = dvrIndexDecode(data + at);
    if (!e.inUse()) break;
    out.push_back(e);
  }
  return out;
}
