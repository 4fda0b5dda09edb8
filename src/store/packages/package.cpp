/*
 * Builds and takes apart update package blocks. packageAddEntry copies caller data into entries
 * that newEntry places in the package's slots. packageEncode sizes every entry that is written,
 * allocates one zeroed block and fills in the header, each entry with its data CRC, and the
 * closing CRC. packageDecode checks that same layout against the given size before pointing
 * entries into the block. Entry structs and owned data come from POOL_FTA_APPLICATION_UPDATE and
 * go back through packageFreeEntries; encoded blocks go back through packageFreeBlock.
 */
#include "store/packages/package.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "runtime/pool.h"

namespace {

constexpr uint8_t kMagic = 0x6E;
constexpr int32_t kEntryHeaderSize = 16;

// zlib's CRC-32 of the bytes, started from 0; the length is narrowed to zlib's uInt.
uint32_t crcOf(const uint8_t* data, int64_t length) {
  return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(length)));
}
// Big-endian field readers and writers: the most significant byte comes first.
uint32_t readU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void putU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
void putU16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8), p[1] = uint8_t(v); }

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8, 0 gives 0.
int64_t padded(int32_t length) { return (int64_t(length) + 3) & ~int64_t(3); }

// Places a value-initialised entry (null data, not owned) in the next slot and counts it; null
// when all 21 slots are used or the pool is exhausted.
PackageEntry* newEntry(Package* package) {
  if (!package || package->count >= kPackageSlots) return nullptr;
  void* block = pool_alloc(POOL_FTA_APPLICATION_UPDATE, sizeof(PackageEntry));
  if (!block) return nullptr;
  auto* entry = new (block) PackageEntry();
  package->entries[package->count++] = entry;
  return entry;
}

}  // namespace

PackageEntry* packageAddEntry(Package* package, int32_t type, uint16_t version, uint16_t code, const uint8_t* data,
                              int32_t length) {
  // A negative length, or a positive one without data, is refused before anything is allocated.
  if (length < 0 || (length > 0 && !data)) return nullptr;
  uint8_t* copy = nullptr;
  if (length > 0) {
    copy = static_cast<uint8_t*>(pool_alloc(POOL_FTA_APPLICATION_UPDATE, length));
    if (!copy) return nullptr;
    memcpy(copy, data, size_t(length));
  }
  // The copy is made first, so it is freed here when no entry can be made, and the package is left
  // unchanged.
  PackageEntry* entry = newEntry(package);
  if (!entry) {
    if (copy) pool_free(POOL_FTA_APPLICATION_UPDATE, copy, length);
    return nullptr;
  }
  *entry = {type, version, code, copy, length, copy != nullptr};
  return entry;
}

uint8_t* packageEncode(const Package* package, int32_t* size) {
  if (size) *size = 0;
  if (!package || !size || package->count < 0 || package->count > kPackageSlots) return nullptr;
  // Worked size: the 8-byte header and the 4-byte final CRC, plus, for each entry, its padded data
  // and 20 bytes of entry header and CRC; one entry of 5 bytes gives 8 + 4 + 8 + 20 = 40, and L =
  // 32.
  int64_t total = kPackageHeaderSize + 4;
  for (int32_t i = 0; i < package->count; i++) {
    const PackageEntry* e = package->entries[i];
    if (e && e->type != kEntryLeftOut) total += padded(e->length) + kPackageEntryOverhead;
  }
  if (total > INT32_MAX) return nullptr;
  // Zeroed, so the three leading header bytes, each entry's second byte and the data padding need
  // no writes.
  auto* block = static_cast<uint8_t*>(pool_allocZeroed(POOL_FTA_APPLICATION_UPDATE, int32_t(total)));
  if (!block) return nullptr;
  block[3] = kMagic;
  putU32(block + 4, uint32_t(total - kPackageHeaderSize));
  uint8_t* at = block + kPackageHeaderSize;
  for (int32_t i = 0; i < package->count; i++) {
    const PackageEntry* e = package->entries[i];
    if (!e || e->type == kEntryLeftOut) continue;
    const int64_t n = padded(e->length);
    at[0] = uint8_t(e->type);
    putU16(at + 2, e->version);
    putU16(at + 4, e->code);
    putU16(at + 6, package->word0);
    putU16(at + 8, package->word1);
    putU16(at + 10, 0xFFFF);
    putU32(at + 12, uint32_t(n));
    if (e->length > 0) memcpy(at + kEntryHeaderSize, e->data, size_t(e->length));  // padding stays zero
    // The entry CRC covers the padded length n, padding included.
    putU32(at + kEntryHeaderSize + n, crcOf(at + kEntryHeaderSize, n));
    at += n + kPackageEntryOverhead;
  }
  // at now points at the last 4 bytes: in the 40-byte example that is offset 36, so the CRC covers
  // bytes 0 to 35.
  putU32(at, crcOf(block, at - block));
  *size = int32_t(total);
  return block;
}

int packageDecode(const uint8_t* block, int32_t size, Package* package) {
  if (!block || !package || size < kPackageHeaderSize + 4) return -1;
  package->count = 0;
  if (block[3] != kMagic) return -1;
  const uint32_t length = readU32(block + 4);
  // L covers the entries and the final CRC; it must fit the block.
  if (length < 4 || int64_t(length) + kPackageHeaderSize > size) return -1;
  // L includes the final CRC, so the CRC starts at 4 + L: with L = 32, at offset 36.
  const uint8_t* crcAt = block + 4 + length;
  if (crcOf(block, crcAt - block) != readU32(crcAt)) return -1;
  const uint8_t* at = block + kPackageHeaderSize;
  while (at < crcAt) {
    const int64_t remaining = crcAt - at;
    // Trailing bytes too few for an entry stop the loop, and they then fail the at != crcAt check
    // below.
    if (remaining < kPackageEntryOverhead) break;
    const uint32_t n = readU32(at + 12);
    // n + 20 must fit before the final CRC: 16 header bytes, n data bytes and the 4-byte entry
    // CRC.
    if (n % 4 != 0 || int64_t(n) + kPackageEntryOverhead > remaining ||
        crcOf(at + kEntryHeaderSize, n) != readU32(at + kEntryHeaderSize + n))
      break;
    if (package->count == kPackageMaxEntries) break;  // a 21st entry
    PackageEntry* e = newEntry(package);
    if (!e) break;
    // Only the low byte of the type is stored; the package words are overwritten from each entry,
    // so the last entry read sets them.
    e->type = at[0];
    e->version = readU16(at + 2);
    e->code = readU16(at + 4);
    // Decoded entries borrow the block's bytes and stay unowned, so freeing them never frees the
    // block.
    e->data = n ? const_cast<uint8_t*>(at + kEntryHeaderSize) : nullptr;
    e->length = int32_t(n);
    package->word0 = readU16(at + 6);
    package->word1 = readU16(at + 8);
    at += n + kPackageEntryOverhead;
  }
  // Any break leaves at short of the final CRC, so a bad entry, a 21st entry or a failed
  // allocation discards all entries made so far.
  if (at != crcAt) {
    packageFreeEntries(package);
    return -1;
  }
  return 0;
}

void packageFreeEntries(Package* package) {
  if (!package) return;
  // Also bounded by the slot count, so an out-of-range count cannot index past the array.
  for (int32_t i = 0; i < package->count && i < kPackageSlots; i++) {
    PackageEntry* e = package->entries[i];
    if (!e) continue;
    // Owned data was allocated with length bytes, which is the size handed back to the pool.
    if (e->owned && e->data) pool_free(POOL_FTA_APPLICATION_UPDATE, e->data, e->length);
    e->~PackageEntry();
    pool_free(POOL_FTA_APPLICATION_UPDATE, e, sizeof(PackageEntry));
    package->entries[i] = nullptr;
  }
  package->count = 0;
}

void packageFreeBlock(uint8_t* block, int32_t size) {
  if (block) pool_free(POOL_FTA_APPLICATION_UPDATE, block, size);
}
