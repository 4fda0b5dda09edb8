// Installing packages over the channel database of a fresh root: the user database and the backup
// come back byte for byte, and a package whose entries are damaged in any way changes no file.
#include <map>
#include <string>

#include "app/install/backup_archive.h"
#include "runtime/pool.h"
#include "unit/packages/package_fixture.h"

namespace {

// Adds one helper to the package fixture: each test installs what a receiver would decode from the
// encoded block, not the package it built.
class PackageInstall : public PackageTest {
 protected:
  // Encodes and decodes the package as it would travel, then installs it.
  int32_t travelAndInstall(Package& p) {
    int32_t size = 0;
    uint8_t* block = packageEncode(&p, &size);
    // The caller's entries are freed here, right after encoding, so callers pass a package they no
    // longer free themselves.
    packageFreeEntries(&p);
    Package received;
    // Stays -1 when encoding gives no block or decoding fails; packageInstall is then never
    // called.
    int32_t result = -1;
    if (block && packageDecode(block, size, &received) == 0) result = packageInstall(&received);
    // The received package and the block are freed on every path, so the pool checks in the tests
    // hold even after a failed decode.
    packageFreeEntries(&received);
    packageFreeBlock(block, size);
    return result;
  }
};

TEST_F(PackageInstall, UserDatabaseComesBackByteForByte) {
  // Taken first, so that the final check covers the package, both travels and the install.
  const int64_t inUse = pool_stats(POOL_FTA_APPLICATION_UPDATE).bytesInUse;
  // A name one character longer makes the channel file's length no multiple of 4: its entry then
  // carries padding that the install must drop.
  {
    // The braces end the record reference before channelSave(0) writes the file.
    RecordRef<Channel> channel = Records<Channel>::get(100);
    channel->name = u"Channel1";
  }
  ASSERT_TRUE(channelSave(0));
  const std::map<std::string, std::string> before = files();
  // Without this the padding case would not be exercised: a channel file whose length is a
  // multiple of 4 gets no padding.
  ASSERT_NE(before.at("Channel.dat").size() % 4, 0u);
  Package p;
  ASSERT_EQ(userDbPackage(&p), 0);
  EXPECT_EQ(p.count, 8);
  EXPECT_EQ(p.word1, kHardwareCode);
  // The package is built before the change, so the install has to bring back the removed
  // satellite, transport and channels.
  change();
  ASSERT_NE(files(), before);
  EXPECT_EQ(travelAndInstall(p), kInstallDone);
  // Equal files mean the padding of the channel entry was dropped and every file was written back
  // whole.
  EXPECT_EQ(files(), before);
  // The kinds were opened again from the installed files.
  EXPECT_EQ(satelliteNames(), (std::vector<std::string>{"Astra 19.2E", "Hotbird 13E"}));
  // Channels 200 and 300 are the two that change() removed.
  EXPECT_EQ(channelIds(), (std::vector<uint32_t>{100, 101, 200, 300}));
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_UPDATE).bytesInUse, inUse);
}

TEST_F(PackageInstall, BackupArchiveRestoresTheDatabase) {
  const std::map<std::string, std::string> before = files();
  // The archive is saved first; backupPackage then builds its single entry from it.
  ASSERT_EQ(backupSave(), 1);
  Package p;
  ASSERT_EQ(backupPackage(&p), 0);
  ASSERT_EQ(p.count, 1);
  EXPECT_EQ(p.entries[0]->type, kEntryBackup);
  change();
  EXPECT_EQ(travelAndInstall(p), kInstallDone);
  EXPECT_EQ(files(), before);
  // The install leaves no archive file behind in the data directory.
  EXPECT_FALSE(root->exists("data/package_backup.zip"));
}

TEST_F(PackageInstall, DamagedEntriesChangeNothing) {
  // Read before change(), so this copy still names transports 20 and 30, which the store loses
  // below.
  const std::string allChannels = files().at("Channel.dat");  // also on transports 20 and 30
  change();
  const std::map<std::string, std::string> changed = files();
  const std::string channels = changed.at("Channel.dat");
  const std::string transports = changed.at("Transport.dat");
  std::string unknownVersion = channels;
  // Only byte 12 differs from the sound file; the case below calls this an unknown layout version.
  unknownVersion[12] = 99;
  // Dropping 7 bytes leaves the last record incomplete.
  std::string cutRecord = channels.substr(0, channels.size() - 7);
  struct Entry {
    int32_t type;
    std::string data;
  };
  const struct {
    const char* name;
    std::vector<Entry> entries;
    int32_t expected;
  } cases[] = {
      {"garbage records", {{kEntryChannel, std::string(40, '\x5A')}}, kInstallRefused},
      {"unknown layout version", {{kEntryChannel, unknownVersion}}, kInstallRefused},
      {"a record cut short", {{kEntryChannel, cutRecord}}, kInstallRefused},
      {"a sound file beside a damaged one",
       {{kEntryTransport, transports}, {kEntrySatellite, std::string(30, '\x01')}},
       kInstallRefused},
      {"channels on transports the store no longer has", {{kEntryChannel, allChannels}}, kInstallRefused},
      {"two entries of one kind", {{kEntryChannel, channels}, {kEntryChannel, channels}}, kInstallRefused},
      {"a backup that is no archive", {{kEntryBackup, "PK\x03\x04 not really"}}, kInstallRefused},
      {"software parts only", {{kEntrySoftwareMain, "image"}, {kEntrySoftwarePart, "part"}}, kInstallNothing},
      {"entries without data", {{kEntryChannel, ""}, {kEntryLnb, ""}}, kInstallNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Package p;
    for (const Entry& e : c.entries)
      ASSERT_NE(packageAddEntry(&p, e.type, 1, kDatabaseCode, reinterpret_cast<const uint8_t*>(e.data.data()),
                                int32_t(e.data.size())),
                nullptr);
    EXPECT_EQ(travelAndInstall(p), c.expected);
    // Each case is checked against the files after change(), so an install that wrote anything
    // would show here.
    EXPECT_EQ(files(), changed);
    EXPECT_FALSE(root->exists("data/package_backup.zip"));
  }
  // After all the refused and empty installs, the store still holds only the two channels that
  // change() left.
  EXPECT_EQ(channelIds(), (std::vector<uint32_t>{100, 101}));
}

TEST_F(PackageInstall, WholeFilesAndNoneForEmptyOrMissing) {
  // Starts at -1 so the checks show that readWholeFile writes the size on success and sets it to 0
  // on failure.
  int32_t size = -1;
  uint8_t* data = readWholeFile("data/Channel.dat", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size_t(size)), root->read("data/Channel.dat"));
  // A read file is freed like an encoded block.
  packageFreeBlock(data, size);
  root->write("data/empty.bin", "");
  for (const char* path : {"data/empty.bin", "data/missing.bin"}) {
    EXPECT_EQ(readWholeFile(path, &size), nullptr) << path;
    EXPECT_EQ(size, 0);
  }
  Package software;
  // Fails with -1 and adds no entry to the package.
  EXPECT_EQ(softwarePackage(&software), -1);
  EXPECT_EQ(software.count, 0);
}

}  // namespace
