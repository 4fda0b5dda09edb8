// The package block: encoding checked against blocks written by an independent implementation
// (Python's struct and zlib.crc32), round trips, and every damaged form refused without a read past
// the end of the block.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "runtime/pool.h"
#include "store/packages/package.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes fromHex(const std::string& hex) {
  Bytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return b;
}

// Blocks made by the Python reference: no entries; one entry of type 19 holding "hello".
const Bytes kEmpty = fromHex("0000006e00000004444dd25c");
const Bytes kHello = fromHex("0000006e0000002013000001ffff00000001ffff0000000868656c6c6f000000ff13b51d58d76d55");

Bytes encode(const Package& p) {
  int32_t size = 0;
  uint8_t* block = packageEncode(&p, &size);
  Bytes out = block ? Bytes(block, block + size) : Bytes();
  packageFreeBlock(block, size);
  return out;
}

// A package of `count` entries of 1..count data bytes.
Bytes packageOf(int count) {
  Package p;
  p.word1 = kHardwareCode;
  for (int i = 0; i < count; i++) {
    const Bytes data(size_t(i + 1), uint8_t(0xA0 + i));
    EXPECT_NE(packageAddEntry(&p, 16 + i % 8, 1, kDatabaseCode, data.data(), int32_t(data.size())), nullptr);
  }
  Bytes out = encode(p);
  packageFreeEntries(&p);
  return out;
}

int decodes(const Bytes& block) {
  Package p;
  const int result = packageDecode(block.data(), int32_t(block.size()), &p);
  EXPECT_TRUE(result == 0 || p.count == 0);
  packageFreeEntries(&p);
  return result;
}

void putU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

TEST(PackageCodec, EncodesAsTheReference) {
  Package empty;
  empty.word1 = kHardwareCode;
  EXPECT_EQ(encode(empty), kEmpty);  // 12 bytes: the header with L = 4 and the CRC
  Package hello;
  hello.word1 = kHardwareCode;
  packageAddEntry(&hello, kEntryChannel, 1, kDatabaseCode, reinterpret_cast<const uint8_t*>("hello"), 5);
  packageAddEntry(&hello, kEntryLeftOut, 1, kDatabaseCode, nullptr, 0);  // not written
  const Bytes block = encode(hello);
  EXPECT_EQ(block, kHello);
  EXPECT_EQ(block.size() - 12, 28u);  // 16 + 8 + 4: three padding bytes under the entry's CRC
  packageFreeEntries(&hello);
}

TEST(PackageCodec, DecodesTheReferenceAndRoundTrips) {
  const PoolStats before = pool_stats(POOL_FTA_APPLICATION_UPDATE);
  Package p;
  ASSERT_EQ(packageDecode(kHello.data(), int32_t(kHello.size()), &p), 0);
  ASSERT_EQ(p.count, 1);
  const PackageEntry& e = *p.entries[0];
  EXPECT_EQ(e.type, kEntryChannel);
  EXPECT_EQ(e.version, 1);
  EXPECT_EQ(e.code, kDatabaseCode);
  EXPECT_EQ(e.length, 8);  // the padding stays
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data), 8), std::string("hello\0\0\0", 8));
  EXPECT_EQ(p.word1, kHardwareCode);
  EXPECT_EQ(encode(p), kHello);
  packageFreeEntries(&p);

  ASSERT_EQ(packageDecode(kEmpty.data(), int32_t(kEmpty.size()), &p), 0);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_UPDATE).bytesInUse, before.bytesInUse);
}

TEST(PackageCodec, TwentyEntriesDecodeTwentyOneAreRefused) {
  EXPECT_EQ(decodes(packageOf(20)), 0);
  EXPECT_EQ(decodes(packageOf(21)), -1);
}

TEST(PackageCodec, DamagedBlocksAreRefused) {
  const Bytes sound = packageOf(3);  // entries of 4, 4 and 4 padded bytes
  ASSERT_EQ(decodes(sound), 0);
  const size_t last = sound.size() - 4;  // the package CRC
  auto with = [&](auto change) {
    Bytes b = sound;
    change(b);
    return b;
  };
  // Re-signs the block after a change, so that only the inner check can refuse it.
  auto resign = [](Bytes& b) {
    const uint32_t length = uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7];
    if (size_t(length) + 8 <= b.size()) {
      uLong crc = crc32(0, b.data(), uInt(length + 4));
      putU32(b, length + 4, uint32_t(crc));
    }
  };
  const struct {
    const char* name;
    Bytes block;
  } cases[] = {
      {"empty", {}},
      {"header only", Bytes(sound.begin(), sound.begin() + 8)},
      {"cut short", Bytes(sound.begin(), sound.end() - 5)},
      {"cut in the first entry", Bytes(sound.begin(), sound.begin() + 20)},
      {"wrong magic", with([](Bytes& b) { b[3] = 0x6F; })},
      {"package CRC wrong", with([&](Bytes& b) { b[last] ^= 1; })},
      {"a data bit flipped", with([](Bytes& b) { b[8 + 16] ^= 0x10; })},
      {"the last entry's CRC wrong, package CRC right", with([&](Bytes& b) {
         b[last - 1] ^= 0xFF;
         resign(b);
       })},
      {"L beyond the block", with([](Bytes& b) { putU32(b, 4, uint32_t(b.size())); })},
      {"L below 4", with([](Bytes& b) { putU32(b, 4, 3); })},
      {"L of 0xFFFFFFFF", with([](Bytes& b) { putU32(b, 4, 0xFFFFFFFF); })},
      {"entry length overrunning", with([&](Bytes& b) {
         putU32(b, 8 + 12, 0x7FFFFFFC);
         resign(b);
       })},
      {"entry length not a multiple of 4", with([&](Bytes& b) {
         putU32(b, 8 + 12, 2);
         resign(b);
       })},
      {"stray bytes after the entries", with([&](Bytes& b) {
         b.insert(b.end() - 4, {0, 0, 0, 0});
         putU32(b, 4, uint32_t(b.size() - 8));
         resign(b);
       })},
  };
  const PoolStats before = pool_stats(POOL_FTA_APPLICATION_UPDATE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of exactly the block's size: a read past it is caught by the address sanitizer.
    Bytes exact = c.block;
    exact.shrink_to_fit();
    Package p;
    EXPECT_EQ(packageDecode(exact.empty() ? nullptr : exact.data(), int32_t(exact.size()), &p), -1);
    EXPECT_EQ(p.count, 0);
  }
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_UPDATE).bytesInUse, before.bytesInUse);
}

}  // namespace
