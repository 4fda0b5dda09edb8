#pragma once
// The index file of a recording: 32768 entries of 16 bytes, little-endian. Entry: first and last
// transport packet (188-byte packets from the file start), the first packet's place in its read block,
// and the entry's time in seconds from the recording start (bits 0-23) with flags (bits 24-31, non-zero
// for a picture the decoder can start from). An entry is in use when its first two words are non-zero.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kDvrIndexEntries = 32768;
constexpr size_t kDvrIndexEntryBytes = 16;
constexpr size_t kDvrIndexBytes = kDvrIndexEntries * kDvrIndexEntryBytes;
constexpr uint32_t kDvrBlockPackets = 2048;      // read block of recordings with video
constexpr uint32_t kDvrAudioBlockPackets = 512;  // and without
constexpr uint32_t kDvrEntryStartFlag = 0x01;

struct DvrIndexEntry {
  uint32_t firstPacket = 0, lastPacket = 0, blockOffset = 0;
  uint32_t seconds = 0;  // 24 bits
  uint8_t flags = 0;
  bool inUse() const { return firstPacket != 0 && lastPacket != 0; }
};

void dvrIndexEncode(const DvrIndexEntry& e, uint8_t out[kDvrIndexEntryBytes]);
DvrIndexEntry dvrIndexDecode(const uint8_t in[kDvrIndexEntryBytes]);
// The entries in use of a whole or partly written index file's bytes, in order; reading stops at the
// first entry not in use.
std::vector<DvrIndexEntry> dvrIndexParse(const uint8_t* data, size_t size);
