#pragma once
// Update packages: CRC-protected blocks that carry record files of the user database, the backup
// archive and software parts in and out of the receiver.
//
// Block (all numbers big-endian): 3 zero bytes, 0x6E, a length L of what follows it (entries and the
// final CRC), the entries, and the CRC-32 of every byte before it. Entry: type (low 8 bits), a zero
// byte, version, second code, package word 0, package word 1, 0xFFFF, the data length N (a multiple of
// 4), N data bytes (zero padded) and the CRC-32 of those N bytes.
//
// Decoding takes the block's size and checks every length against it, so a truncated or hostile
// block is refused without a read past its end. Packages are plain values: no locking, one owner.
#include <cstdint>

constexpr int kPackageMaxEntries = 20;  // decoding refuses a 21st entry
constexpr int kPackageSlots = 21;       // what a package can hold (the download request has 21)
constexpr uint16_t kHardwareCode = 0x0001;
constexpr uint16_t kDatabaseCode = 0xFFFF;  // the second code of record-file entries
constexpr int32_t kPackageHeaderSize = 8, kPackageEntryOverhead = 20;

// Entry types.
constexpr int32_t kEntrySoftwareMain = 2, kEntrySoftwarePart = 3, kEntrySoftwareSecond = 4;
constexpr int32_t kEntrySatellite = 16, kEntryTransport = 17, kEntryLnb = 18, kEntryChannel = 19,
                  kEntryConfiguration = 20, kEntryFavourites = 21, kEntryTimer = 22, kEntryCalendar = 23,
                  kEntryBackup = 24;
constexpr int32_t kEntryLeftOut = -1;  // an entry of this type is not written

struct PackageEntry {
  int32_t type = 0;
  uint16_t version = 0;
  uint16_t code = 0;
  uint8_t* data = nullptr;  // into the decoded block, or a block of POOL_FTA_APPLICATION_UPDATE it owns
  int32_t length = 0;
  bool owned = false;
};

struct Package {
  uint16_t word0 = 0;
  uint16_t word1 = 0;
  PackageEntry* entries[kPackageSlots] = {};  // each a block of POOL_FTA_APPLICATION_UPDATE
  int32_t count = 0;
  uint32_t flags = 0;
};

// A new entry at the end of the package; its data is copied into a block of its own (none for an
// empty one). Null when the package is full or memory runs out.
PackageEntry* packageAddEntry(Package* package, int32_t type, uint16_t version, uint16_t code, const uint8_t* data,
                              int32_t length);
// The block in one buffer of POOL_FTA_APPLICATION_UPDATE and its size (L + 8); null when memory runs
// out or the block would be too large.
uint8_t* packageEncode(const Package* package, int32_t* size);
// Takes the block apart: 0, the entries pointing into the block (which must outlive them); -1 and no
// entries when the magic byte, a length, the package CRC or an entry CRC is wrong, or a 21st entry
// follows.
int packageDecode(const uint8_t* block, int32_t size, Package* package);
// Frees the entries (and the data they own); the package is empty afterwards.
void packageFreeEntries(Package* package);
void packageFreeBlock(uint8_t* block, int32_t size);
