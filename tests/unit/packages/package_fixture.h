#pragma once
// The channel database of the installation tests, stored to its files, with the record files it
// writes, a change of the lists, and the user-database package of the files as they are.
#include <map>
#include <string>

#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/packages/package_files.h"
#include "unit/install/install_fixture.h"

class PackageTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    storeDatabase();
  }
  // The record files of the database (the other kinds get files of their own as they open).
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const char* name : {"Satellite.dat", "Transport.dat", "Channel.dat"})
      all[name] = root->read(std::string("data/") + name);
    return all;
  }
  // Removes satellite 2 with its transponder and channel, and the cable transport with its channel.
  void change() {
    ASSERT_TRUE(satelliteRemove(Records<Satellite>::get(2).get()));
    ASSERT_TRUE(transportRemove(Records<Transport>::get(30).get()));
    ASSERT_TRUE(Records<Satellite>::save());
    ASSERT_TRUE(Records<Transport>::save());
    ASSERT_TRUE(channelSave(0));
  }
  // The encoded user-database package of the files as they are now.
  std::string userDbBlock() {
    Package p;
    EXPECT_EQ(userDbPackage(&p), 0);
    int32_t size = 0;
    uint8_t* block = packageEncode(&p, &size);
    packageFreeEntries(&p);
    std::string bytes(block ? reinterpret_cast<char*>(block) : "", size_t(size));
    packageFreeBlock(block, size);
    return bytes;
  }
};
