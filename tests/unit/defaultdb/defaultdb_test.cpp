// The default databases made from the broadcast fixture, read back through a first-start restore.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "default_db.h"
#include "graphics/files/zip.h"
#include "store/channels/channel_db.h"
#include "store/channels/database.h"
#include "store/channels/filters.h"
#include "store/config/config.h"
#include "support/temp_root.h"

namespace {

// Each test starts from an empty data folder holding only the two archives that build produced
// from the parsed broadcast.txt fixture, as a receiver's first start does, and then reads the
// databases back through the restore functions.
class DefaultDbTest : public TempRootTest {
 protected:
  void SetUp() override {
    std::ifstream in(std::string(ORB_SOURCE_DIR) + "/assets/streams/broadcast.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    ASSERT_TRUE(streamgen::parseFixture(text.str(), fixture, error)) << error;
    std::filesystem::create_directories(root() / "data");
    // Repositories are closed before the build and after it, so none is left open over the folder
    // that is then removed.
    repositoryCloseAll();
    ASSERT_TRUE(defaultdb::build(fixture, databases, error)) << error;
    repositoryCloseAll();
    // Start from an empty data folder, as a receiver's first start does.
    std::filesystem::remove_all(root() / "data");
    std::filesystem::create_directories(root() / "data");
    writeArchive("data/default.zip", databases.defaults);
    writeArchive("data/preload.zip", databases.preload);
  }
  void TearDown() override { repositoryCloseAll(); }

  static void writeArchive(const char* path, const std::vector<defaultdb::Member>& members) {
    std::vector<ZipWriteMember> m;
    for (const auto& member : members)
      m.push_back({member.name.c_str(), member.bytes.data(), static_cast<int32_t>(member.bytes.size()), 0});
    // zip_writeArchive gives 1 on success; each member passes its name, bytes and size, and 0 in
    // the last field.
    ASSERT_EQ(zip_writeArchive(path, m.data(), static_cast<int32_t>(m.size())), 1);
  }

  // Lists every record of type T, passes each one to fn, then clears and deletes the list, so fn
  // may use a record only during its own call.
  template <class T, class Fn>
  static void each(Fn fn) {
    List* all = Records<T>::list();
    for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
      ListValue v = nullptr;
      valueAt(all, p, &v);
      fn(static_cast<T*>(recordOf(v)));
    }
    clearAndDestroy(all);
    object_delete(all);
  }

  streamgen::Fixture fixture;
  defaultdb::Databases databases;
};

}  // namespace

TEST_F(DefaultDbTest, AFirstStartRestoresEveryTransportOfTheStreamSet) {
  // Defaults are needed before the load and no longer needed after it.
  ASSERT_EQ(databaseDefaultsNeeded(), 1);
  ASSERT_EQ(databaseLoadDefaults(defaultDatabasePath()), 1);
  EXPECT_EQ(databaseDefaultsNeeded(), 0);
  EXPECT_EQ(Records<Favourite>::count(), 8);
  std::set<std::pair<uint32_t, uint8_t>> rows;  // (frequency as stored, polarisation) of every stream file
  int files = 0;
  for (const auto& t : fixture.transports)
    if (!t.file.empty()) {
      ++files;
      bool sat = t.delivery.kind == streamgen::DeliveryKind::satellite;
      // Satellite polarisation maps V to 0, H to 1 and anything else to 2, and its frequency is
      // stored in MHz, so 12604000 kHz becomes 12604; other delivery kinds keep their kHz and
      // polarisation 0.
      uint8_t pol = sat ? (t.delivery.polarisation == 'V' ? 0 : t.delivery.polarisation == 'H' ? 1 : 2) : 0;
      rows.insert({sat ? t.delivery.frequencyKhz / 1000 : t.delivery.frequencyKhz, pol});
    }
  int transports = 0;
  each<Transport>([&](Transport* t) {
    ++transports;
    SCOPED_TRACE(t->frequency);
    bool sat = deliveryOf(t->satelliteId) == DeliverySystem::satellite;
    EXPECT_TRUE(rows.count({t->frequency, sat ? t->polarisation : uint8_t{0}})) << "a row of the stream table";
    EXPECT_EQ(t->networkId, 0) << "learned again from the broadcast";
    if (!sat) return;
    RecordRef<Satellite> s = satelliteOfTransport(t);
    ASSERT_TRUE(s);
    // The LNB on each of the two inputs, 0 and 1, must cover the transport.
    for (int input : {0, 1}) {
      RecordRef<LNB> lnb = lnbForSatellite(s.get(), input);
      ASSERT_TRUE(lnb);
      EXPECT_EQ(lnb->input(), input);
      EXPECT_TRUE(lnbCovers(lnb.get(), t)) << "input " << input;
    }
  });
  EXPECT_EQ(transports, files) << "one transport per stream file";
  // The update location: satellite 192 with a transport at 12604 MHz.
  RecordRef<Satellite> astra = satelliteById(192);
  ASSERT_TRUE(astra);
  // Satellite 192 is stored with position 1920.
  EXPECT_EQ(astra->position, 1920);
  Filter* f = transportFilterSatellite(192);
  bool update = false;
  // Only the transports of satellite 192, selected by the filter, are searched for the update
  // frequency.
  List* list = Records<Transport>::list(f);
  for (ListPos p = firstPos(list); p; p = nextPos(list, p)) {
    ListValue v = nullptr;
    valueAt(list, p, &v);
    update = update || static_cast<Transport*>(recordOf(v))->frequency == 12604;
  }
  clearAndDestroy(list);
  object_delete(list);
  object_delete(f);
  EXPECT_TRUE(update);
}

TEST_F(DefaultDbTest, TheSharedFrequencyIsReachedWithTheToneOff) {
  ASSERT_EQ(databaseLoadDefaults(defaultDatabasePath()), 1);
  int shared = 0;
  each<Transport>([&](Transport* t) {
    // Two transports share 12476 MHz, and both must be covered with the tone off and band switch 0
    // on input 0.
    if (t->frequency != 12476) return;
    ++shared;
    RecordRef<Satellite> s = satelliteOfTransport(t);
    RecordRef<LNB> lnb = lnbForSatellite(s.get(), 0);
    EXPECT_EQ(lnb->tone, 0);
    EXPECT_EQ(lnb->bandSwitch, 0u);
    EXPECT_TRUE(lnbCovers(lnb.get(), t));
  });
  EXPECT_EQ(shared, 2);
}

TEST_F(DefaultDbTest, PreloadHoldsEveryServiceOnTransportsOfTheDefaults) {
  ASSERT_EQ(databaseLoadDefaults(defaultDatabasePath()), 1);
  ASSERT_EQ(Records<Channel>::openAfterRestore("data/preload.zip"), 1);
  size_t services = 0;
  for (const auto& t : fixture.transports)
    if (!t.file.empty()) services += t.services.size();
  // The preload holds exactly as many channels as the services of all transports that have a
  // stream file.
  EXPECT_EQ(static_cast<size_t>(Records<Channel>::count()), services);
  std::set<std::pair<bool, uint16_t>> numbers;
  each<Channel>([&](Channel* c) {
    RecordRef<Transport> t = transportOfChannel(c);
    ASSERT_TRUE(t) << c->serial;
    EXPECT_EQ(t->transportStreamId, 0);  // forgotten after the restore; the channel keeps its own
    EXPECT_NE(c->originalTransportStreamId, 0);
    // insert's second member is false on a repeat, so each radio or TV list has unique numbers.
    EXPECT_TRUE(numbers.insert({c->radio, c->number}).second) << "numbers are unique per list";
  });
  RecordRef<Channel> first = channelByIds(0xFF01, 0x0A01, 0x0101);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, u"Erstes Testprogramm");
  EXPECT_EQ(first->number, 1);
  ASSERT_EQ(first->audio.size(), 2u);
  EXPECT_STREQ(first->audio[1].language, "eng");
}

TEST_F(DefaultDbTest, TheFactoryConfigurationPointsAtTheUpdateTransport) {
  ASSERT_EQ(databaseLoadDefaults(defaultDatabasePath()), 1);
  RecordRef<Configuration> c = configGet();
  ASSERT_TRUE(c);
  // The configuration's update fields name the transport found through transportById, and that
  // transport must be the 12604 MHz one on satellite 192 with id 1003.
  EXPECT_EQ(c->update.mode, 12u);
  EXPECT_EQ(c->update.satelliteId, 192);
  RecordRef<Transport> update = transportById(c->update.transportId);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->satelliteId, 192u);
  EXPECT_EQ(update->frequency, 12604u);
  EXPECT_EQ(c->update.transportId, 1003u);
  EXPECT_EQ(c->firstInstallation, 1);
  EXPECT_EQ(read("data/Configuration.dat").substr(12, 4), std::string("\x0e\0\0\0", 4)) << "layout version 14";
}
