// The channel database: lookups, cascaded removals, numbering, filters, LNB coverage and feed sharing,
// and the whole-database close and restore.
#include <gtest/gtest.h>

#include <vector>

#include "store/channels/codecs.h"
#include "store/channels/filters.h"
#include "store_fixture.h"

namespace {

// Builds on StoreTest. ids() and passing() turn a record list into serials in list order and free
// what they were given.
class ChannelDbTest : public StoreTest {
 protected:
  // Two satellites with two transports each and three channels per transport.
  void populate() {
    // The fourth argument shows up as lnbId[1] of the satellite (0x10002 for 130 below).
    Records<Satellite>::add(makeSatellite(192, 1920, 1, 0x10001));
    Records<Satellite>::add(makeSatellite(130, 1300, 2, 0x10002));
    // Transports 1001 (10744) and 1002 (12604) go to satellite 192, and 1003 and 1004 go to 130.
    uint32_t tid = 1001;
    for (uint32_t sat : {192u, 130u})
      for (uint32_t f : {10744u, 12604u}) {
        Records<Transport>::add(makeTransport(tid, sat, f));
        for (int i = 0; i < 3; ++i) {
          // Serials are tid * 10 + i, so transport 1003 carries 10030–10032. Only the i == 2
          // channel of each transport comes back from channelsOfKind(true, …).
          Channel* c = makeChannel(tid * 10 + i, tid, 0, u"C", i == 2);
          c->serviceId = static_cast<uint16_t>(tid * 10 + i);
          // Network, transport stream and service ids copy the satellite, transport and serial, so
          // channelByIds can be checked against known values.
          c->originalNetworkId = static_cast<uint16_t>(sat);
          c->originalTransportStreamId = static_cast<uint16_t>(tid);
          c->originalServiceId = c->serviceId;
          channelAdd(c);
        }
        ++tid;
      }
  }

  // Takes ownership: after the serials are read, the list is cleared, destroyed and deleted, so
  // the caller must not touch it again.
  static std::vector<uint32_t> ids(List* list) {
    std::vector<uint32_t> out;
    for (ListPos p = firstPos(list); p; p = nextPos(list, p)) {
      ListValue v = nullptr;
      valueAt(list, p, &v);
      out.push_back(recordOf(v)->serial);
    }
    clearAndDestroy(list);
    object_delete(list);
    return out;
  }

  static std::vector<uint32_t> passing(Filter* filter) {
    std::vector<uint32_t> out = ids(Records<Channel>::list(filter));
    object_delete(filter);
    return out;
  }
};

// The hook lambdas capture nothing, so they record into these globals; each test using them clears
// them first.
std::vector<uint32_t> timersRemoved;
std::vector<uint32_t> liveListsLeft;

}  // namespace

TEST_F(ChannelDbTest, DeliverySatellitesNeedNoRepository) {
  RecordRef<Satellite> ip = satelliteById(kSatelliteIp);
  ASSERT_TRUE(ip);
  EXPECT_EQ(ip->name, u"IP");
  // The IP satellite is answered without opening the Satellite repository.
  EXPECT_FALSE(repositoryIsOpen("Satellite"));
  EXPECT_EQ(satelliteById(kSatelliteHeadend2)->lnbId[1], 2);
  EXPECT_EQ(deliveryOf(kSatelliteCable), DeliverySystem::cable);
  EXPECT_EQ(deliveryOf(192), DeliverySystem::satellite);
}

TEST_F(ChannelDbTest, LookupsFollowTheIdsDownAndUp) {
  populate();
  RecordRef<Channel> c = channelById(10020);
  ASSERT_TRUE(c);
  RecordRef<Transport> t = transportOfChannel(c.get());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->serial, 1002u);
  EXPECT_EQ(satelliteOfTransport(t.get())->position, 1920);
  // Channel 10031 lies on 130/1003. Service 10021 belongs to transport 1002, so asking for it
  // under 1003 finds nothing.
  RecordRef<Channel> byIds = channelByIds(130, 1003, 10031);
  ASSERT_TRUE(byIds);
  EXPECT_EQ(byIds->serial, 10031u);
  EXPECT_FALSE(channelByIds(130, 1003, 10021));
  EXPECT_EQ(ids(channelsOfKind(true, 1)), (std::vector<uint32_t>{10012, 10022, 10032, 10042}));
  EXPECT_FALSE(transportById(4711));
}

// The constant-time lookups stay right through adds, removals, edits in place, renumbering and restores.
TEST_F(ChannelDbTest, IndexedLookupsFollowEveryChange) {
  populate();
  auto numberOf = [](bool radio, uint16_t n) {
    RecordRef<Channel> c = channelByNumber(radio, n);
    return c ? c->serial : 0u;
  };
  // The eight TV channels hold numbers 1–8, so 9 is free until the new channel takes it.
  EXPECT_EQ(numberOf(false, 1), 10010u);
  EXPECT_EQ(numberOf(true, 1), 10012u);
  EXPECT_EQ(numberOf(false, 9), 0u);
  Channel* added = makeChannel(1, 1001, 0, u"New");
  added->serviceId = 777;
  // With -1, channelAddNew gives the next free TV number, 9.
  ASSERT_EQ(channelAddNew(added, -1), 1);
  EXPECT_EQ(numberOf(false, 9), added->serial);
  EXPECT_EQ(channelByIds(0, 0, 777)->serial, added->serial);
  // Removing channel 10010 frees number 1 at once.
  ASSERT_EQ(channelRemove(channelById(10010).get()), 1);
  EXPECT_EQ(numberOf(false, 1), 0u);
  EXPECT_FALSE(channelById(10010));

  // Edited in place: never found under the old number, found under the new one after the save.
  channelById(10011)->number = 50;
  // Editing the field in place drops the old number 2 at once; the new number 50 is only found
  // after channelSave(0).
  EXPECT_EQ(numberOf(false, 2), 0u);
  ASSERT_EQ(channelSave(0), 1);
  EXPECT_EQ(numberOf(false, 50), 10011u);

  // With the renumber option on, each TV channel must be found under its new number by the plain
  // lookups and, under storeLock, by the Locked variants.
  channelDbSetHooks({.renumberOption = [] { return 1; }});
  ASSERT_EQ(channelSave(1), 1);
  List* tv = channelsOfKind(false, 0);
  for (ListPos p = firstPos(tv); p; p = nextPos(tv, p)) {
    ListValue v = nullptr;
    valueAt(tv, p, &v);
    auto* c = static_cast<Channel*>(recordOf(v));
    EXPECT_EQ(numberOf(false, c->number), c->serial);
    storeLock();
    EXPECT_EQ(channelByNumberLocked(false, c->number), c);
    EXPECT_EQ(channelByIdLocked(c->serial), c);
    EXPECT_EQ(channelByIdsLocked(c->originalNetworkId, c->originalTransportStreamId, c->serviceId), c);
    storeUnlock();
  }
  clearAndDestroy(tv);
  object_delete(tv);

  // A restore brings other channels: the lookups answer from them.
  ASSERT_EQ(Records<Transport>::save(), 1);
  RecordOut out;
  Channel* restored = makeChannel(4242, 1001, 1, u"Restored");
  ASSERT_TRUE(channelWrite(out, restored));
  object_delete(restored);
  // header(1) followed by the bytes of one encoded record, the layout of a version 1 channel file.
  writeArchive("data/backup.zip", {{"Channel.dat", header(1) + std::string(out.data().begin(), out.data().end())}});
  ASSERT_EQ(databaseRestoreAll("data/backup.zip"), 1);
  // After the restore only channel 4242 exists: it holds number 1, 3 is free, and 10011 is gone.
  EXPECT_EQ(numberOf(false, 1), 4242u);
  EXPECT_EQ(numberOf(false, 3), 0u);
  EXPECT_FALSE(channelById(10011));
}

TEST_F(ChannelDbTest, OneSharedFeedCopiesTheFirstInputsLnb) {
  populate();
  EXPECT_EQ(satelliteById(130)->lnbId[1], 0x10002);
  // With tuner configuration 2, satellite 130 reads 2 at lnbId[1] instead of its own 0x10002.
  channelDbSetHooks({.tunerConfiguration = [] { return 2; }});
  EXPECT_EQ(satelliteById(130)->lnbId[1], 2);
}

TEST_F(ChannelDbTest, NewChannelsAreNumberedPerList) {
  populate();
  // Six TV and two radio channels per satellite, added in id order.
  EXPECT_EQ(channelById(10010)->number, 1);
  EXPECT_EQ(channelById(10011)->number, 2);
  EXPECT_EQ(channelById(10012)->number, 1);
  EXPECT_EQ(channelById(10042)->number, 4);
  EXPECT_EQ(channelById(10041)->firstNumber, 8);
}

TEST_F(ChannelDbTest, RemovalsCascadeDownTheReferences) {
  populate();
  timersRemoved.clear();
  liveListsLeft.clear();
  channelDbSetHooks({.removeTimersOfChannel = [](uint32_t id) { timersRemoved.push_back(id); },
                     .removeTransportFromLiveLists = [](uint32_t id) { liveListsLeft.push_back(id); }});
  RecordRef<Satellite> astra = satelliteById(192);
  // Removing satellite 192 takes transports 1001 and 1002 and their six channels with it. The
  // hooks are called once per transport and once per channel, in id order, and 2 transports and 6
  // channels remain.
  ASSERT_EQ(satelliteRemove(astra.get()), 1);
  EXPECT_FALSE(satelliteById(192));
  EXPECT_EQ(Records<Transport>::count(), 2);
  EXPECT_EQ(Records<Channel>::count(), 6);
  EXPECT_EQ(liveListsLeft, (std::vector<uint32_t>{1001, 1002}));
  EXPECT_EQ(timersRemoved, (std::vector<uint32_t>{10010, 10011, 10012, 10020, 10021, 10022}));
  EXPECT_EQ(astra->position, 1920) << "a handed-out record outlives its removal";
}

TEST_F(ChannelDbTest, SavingWithRenumberNumbersEachListFromOne) {
  populate();
  // TV number 1 (10010) and radio number 2 (10022) leave gaps.
  channelRemove(channelById(10010).get());
  channelRemove(channelById(10022).get());
  ASSERT_EQ(channelSave(1), 1);
  EXPECT_EQ(channelById(10011)->number, 2) << "the option is off";
  channelDbSetHooks({.renumberOption = [] { return 1; }});
  // Renumbered: TV 10011 → 1, 10020 → 2, 10021 → 3, 10030 → 4, 10031 → 5, 10040 → 6, 10041 → 7.
  // Radio 10012 → 1, 10032 → 2, 10042 → 3.
  ASSERT_EQ(channelSave(1), 1);
  EXPECT_EQ(channelById(10011)->number, 1);
  EXPECT_EQ(channelById(10041)->number, 7);
  EXPECT_EQ(channelById(10032)->number, 2);
  // After closing, the lookup reopens the saved file: firstNumber 7 survived, and the file starts
  // with the 16-byte version 1 header.
  repositoryCloseAll();
  EXPECT_EQ(channelById(10041)->firstNumber, 7);
  EXPECT_EQ(read("data/Channel.dat").substr(0, 16), header(1));
}

TEST_F(ChannelDbTest, ChannelFilters) {
  populate();
  RecordRef<Channel> c = channelById(10010);
  // Favourite filters test single bits: 4 matches bit 2 (group 3), 2 matches no one, and 0 lets
  // all 12 through.
  c->favourites = 0x05;  // groups 1 and 3
  c->scrambled = true;
  c->serviceFlags = kServiceNoPmt | kServiceNotOffered;
  RecordRef<Channel> c10 = channelById(10040);
  // Number 10 makes "1" match TV 1, radio 1 and 10, while "10" matches only 10 and "100" nothing.
  c10->number = 10;
  // Transports 1002 and 1004, count 2, carry six channels between them.
  TransportIdSet set{{1002, 1004}, 2};
  EXPECT_EQ(passing(channelFilterFavourites(4)), (std::vector<uint32_t>{10010}));
  EXPECT_TRUE(passing(channelFilterFavourites(2)).empty());
  EXPECT_EQ(passing(channelFilterFavourites(0)).size(), 12u);
  EXPECT_EQ(passing(channelFilterTransport(1003)), (std::vector<uint32_t>{10030, 10031, 10032}));
  EXPECT_EQ(passing(channelFilterSatellite(130)).size(), 6u);
  EXPECT_EQ(passing(channelFilterSatellite(kAnySatellite)).size(), 12u);
  EXPECT_EQ(passing(channelFilterScrambled(true)), (std::vector<uint32_t>{10010}));
  EXPECT_EQ(passing(channelFilterServiceFlags(kServiceNotOffered, true)), (std::vector<uint32_t>{10010}));
  // Only 10010 has kServiceNoPmt, so the other 11 pass.
  EXPECT_EQ(passing(channelFilterServiceFlags(kServiceNoPmt, false)).size(), 11u);
  EXPECT_EQ(passing(channelFilterTransports(&set)).size(), 6u);
  EXPECT_EQ(passing(channelFilterServiceId(10021)), (std::vector<uint32_t>{10021}));
  EXPECT_EQ(passing(channelFilterNetworkId(192)).size(), 6u);
  EXPECT_EQ(passing(channelFilterTransportStreamId(1004)).size(), 3u);
  EXPECT_EQ(passing(channelFilterNumberPrefix("1")), (std::vector<uint32_t>{10010, 10012, 10040}));
  EXPECT_EQ(passing(channelFilterNumberPrefix("10")), (std::vector<uint32_t>{10040}));
  EXPECT_TRUE(passing(channelFilterNumberPrefix("100")).empty());
}

TEST_F(ChannelDbTest, TransportFilters) {
  // No populate: three bare transports at 3700, 11000 and 13700. Band 3 passes all of them, and
  // bands 1 and 2 each pass one.
  Records<Transport>::add(makeTransport(1, 192, 3700));
  Records<Transport>::add(makeTransport(2, 192, 11000));
  Records<Transport>::add(makeTransport(3, 130, 13700));
  auto pass = [&](Filter* f) {
    std::vector<uint32_t> out = ids(Records<Transport>::list(f));
    object_delete(f);
    return out;
  };
  EXPECT_EQ(pass(transportFilterBand(1)), (std::vector<uint32_t>{1}));
  EXPECT_EQ(pass(transportFilterBand(2)), (std::vector<uint32_t>{2}));
  EXPECT_EQ(pass(transportFilterBand(3)).size(), 3u);
  EXPECT_EQ(pass(transportFilterSatellite(192)), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(pass(transportFilterSatellite(kAnySatellite)).size(), 3u);
}

// Each row becomes an LNB and a transport. Setting singleCable afterwards must make every row
// covered. In these rows tone -1 allows both bands, 0 only the low one and 22 only the high one.
TEST(LnbCoverage, OscillatorRangesAndSupply) {
  struct Case {
    const char* what;
    uint32_t type, low, high, bandSwitch;
    int32_t tone;
    uint32_t v0, v1;
    uint32_t frequency;
    uint8_t polarisation;
    bool covered;
  } cases[] = {
      {"universal low band", 1, 9750, 10600, 1, -1, 130, 180, 10744, 0, true},
      {"universal high band", 1, 9750, 10600, 1, -1, 130, 180, 12604, 1, true},
      {"universal above its top", 1, 9750, 10600, 1, -1, 130, 180, 12800, 1, false},
      {"high oscillator 10750 reaches higher", 1, 9750, 10750, 1, -1, 130, 180, 12800, 1, true},
      {"tone off: low band only", 1, 9750, 10600, 1, 0, 130, 180, 12476, 0, false},
      {"tone on: high band only", 1, 9750, 10600, 1, 22, 130, 180, 10744, 0, false},
      {"unknown high oscillator", 1, 9750, 10000, 1, -1, 130, 180, 10744, 0, false},
      {"no band switch, low 10600", 1, 10600, 10600, 0, 0, 130, 180, 12476, 0, true},
      {"no band switch, low 11475", 1, 11475, 10600, 0, 0, 130, 180, 13600, 0, true},
      {"no band switch, low 9750 high band", 1, 9750, 10600, 0, 0, 130, 180, 12476, 0, false},
      {"vertical without its voltage", 1, 9750, 10600, 1, -1, 0, 180, 10744, 0, false},
      {"horizontal without its voltage", 1, 9750, 10600, 1, -1, 130, 0, 10744, 1, false},
      {"power off is no supply test", 1, 9750, 10600, 1, -1, 0, 0, 10744, 1, true},
      {"Ku LNB, C-band frequency", 1, 9750, 10600, 1, -1, 130, 180, 3700, 0, false},
      {"C band 5150", 0, 5150, 0, 0, 0, 130, 180, 3300, 1, true},
      {"C band 5750", 0, 5750, 0, 0, 0, 130, 180, 4700, 0, true},
      {"C band 5750 too low", 0, 5750, 0, 0, 0, 130, 180, 3300, 0, false},
      {"other type covers all", 7, 0, 0, 0, 0, 130, 180, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* l = recordNew<LNB>(1);
    l->type = c.type;
    l->lowOscillator = c.low;
    l->highOscillator = c.high;
    l->bandSwitch = c.bandSwitch;
    l->tone = c.tone;
    l->voltage0 = c.v0;
    l->voltage1 = c.v1;
    if (c.type == 0) l->inputUserBand[2] = 0;  // the C-band polarisation switch off: oscillator decides
    auto* t = makeTransport(2, 192, c.frequency, c.polarisation);
    EXPECT_EQ(lnbCovers(l, t), c.covered);
    l->singleCable = 1;
    EXPECT_TRUE(lnbCovers(l, t));
    object_delete(l);
    object_delete(t);
  }
}

// With the switch byte left at its default, 3300 is covered only with polarisation 1 and 4700 only
// with polarisation 0.
TEST(LnbCoverage, TheCBandSwitchByteChoosesByPolarisation) {
  auto* l = recordNew<LNB>(1);
  l->type = 0;
  l->lowOscillator = 5150;  // ignored while byte 382 is set (its default 0xFF)
  struct Case {
    uint32_t frequency;
    uint8_t polarisation;
    bool covered;
  } cases[] = {{3300, 1, true}, {3300, 0, false}, {4700, 0, true}, {4700, 1, false}};
  for (const Case& c : cases) {
    auto* t = makeTransport(2, 192, c.frequency, c.polarisation);
    EXPECT_EQ(lnbCovers(l, t), c.covered) << c.frequency << " " << int{c.polarisation};
    object_delete(t);
  }
  object_delete(l);
}

TEST_F(ChannelDbTest, LnbOfASatelliteFallsBackToAPositioner) {
  // lnbCreate(0) gives 0x00001 and lnbCreate(1) gives 0x10001; a second lnbCreate(0) gives
  // 0x00002.
  Records<LNB>::add(lnbCreate(0));  // 0x00001, no positioner
  LNB* motor = lnbCreate(1);
  motor->positioner = 2;
  motor->positions[4] = 130;
  Records<LNB>::add(motor);
  EXPECT_EQ(motor->serial, 0x10001u);
  LNB* next = lnbCreate(0);
  EXPECT_EQ(next->serial, 0x00002u);
  object_delete(next);
  // Input 1 names 0x10009, which does not exist, so lnbForSatellite falls back to the positioner
  // LNB whose positions[4] is 130. Clearing that position loses it, and positioner 3 finds it
  // again.
  auto* s = makeSatellite(130, 1300, 1, 0x10009);
  EXPECT_EQ(lnbForSatellite(s, 0)->serial, 0x00001u);
  EXPECT_EQ(lnbForSatellite(s, 1)->serial, 0x10001u);
  motor->positions[4] = 0;
  EXPECT_FALSE(lnbForSatellite(s, 1));
  motor->positioner = 3;
  EXPECT_TRUE(lnbForSatellite(s, 1));
  object_delete(s);
}

TEST_F(ChannelDbTest, FeedSharing) {
  Records<Transport>::add(makeTransport(1, 192, 11000, 0));
  Records<Transport>::add(makeTransport(2, kSatelliteCable, 459000));
  // Channel low sits on satellite 192 at 11000, polarisation 0. Cable shares with every transport
  // in the table.
  auto* low = makeChannel(10, 1, 1, u"low");
  auto* cable = makeChannel(11, 2, 2, u"cable");
  struct Case {
    uint32_t sat, frequency;
    uint8_t pol;
    bool withLow;
  } cases[] = {
      {192, 11500, 0, true},   // same side of the band edge
      {192, 11700, 0, false},  // other side
      {192, 11500, 1, false},  // other polarisation
      {130, 11000, 0, false},  // other satellite
      {kSatelliteTerrestrial, 602000, 0, true},
      {kSatelliteIp, 0x0100007F, 0, true},
  };
  for (const Case& c : cases) {
    auto* t = makeTransport(9, c.sat, c.frequency, c.pol);
    EXPECT_EQ(canShareFeed(low, t), c.withLow) << c.sat << " " << c.frequency;
    EXPECT_TRUE(canShareFeed(cable, t));
    object_delete(t);
  }
  // Tuner configuration 2 with variant 12 makes the IP transport unshareable with low.
  channelDbSetHooks({.tunerConfiguration = [] { return 2; }, .variant = [] { return 12; }});
  auto* ip = makeTransport(9, kSatelliteIp, 1);
  EXPECT_FALSE(canShareFeed(low, ip));
  object_delete(ip);
  object_delete(low);
  object_delete(cable);
}

TEST_F(ChannelDbTest, RestoreAllChecksTheArchiveBeforeChangingAnything) {
  populate();
  // All three files are saved, so Channel.dat can be compared byte for byte later.
  ASSERT_EQ(Records<Satellite>::save() && Records<Transport>::save() && channelSave(0), 1);
  std::string channels = read("data/Channel.dat");
  RecordRef<Transport> t = transportById(1001);
  t->networkId = 0xFF01;
  t->transportStreamId = 0x0A01;
  ASSERT_EQ(Records<Transport>::save(), 1);
  std::string transports = read("data/Transport.dat");
  auto* f = recordNew<Favourite>(1);
  f->name = u"Favourites 1";
  std::string favourites = header(0) + recordBytes(f);
  object_delete(f);
  writeArchive("data/backup.zip", {{"Transport.dat", transports}, {"Favourites.dat", favourites}});

  // A damaged member: nothing at all changes.
  std::string damaged = read("data/backup.zip");
  // Flips a byte three bytes into the first member's data, past the 30-byte ZIP local header and
  // the 13-character name Transport.dat, so that member no longer reads back right.
  damaged[30 + 13 + 3] ^= 0x5A;
  write("data/damaged.zip", damaged);
  // Neither the damaged archive nor a missing one changes the channel file or the 12 channels in
  // memory.
  EXPECT_EQ(databaseLoadDefaults("data/damaged.zip"), 0);
  EXPECT_EQ(databaseRestoreAll("data/missing.zip"), 0);
  EXPECT_EQ(read("data/Channel.dat"), channels);
  EXPECT_EQ(Records<Channel>::count(), 12);

  // A defaults load replaces the whole database: channels and satellites absent from the archive
  // are deleted. The transports lose their learned ids in memory only, and one Network record
  // always remains.
  ASSERT_EQ(databaseLoadDefaults("data/backup.zip"), 1);
  EXPECT_EQ(Records<Channel>::count(), 0) << "deleted first, not in the archive";
  EXPECT_EQ(Records<Satellite>::count(), 0);
  EXPECT_EQ(Records<Favourite>::count(), 1);
  ASSERT_EQ(Records<Transport>::count(), 4);
  EXPECT_EQ(transportById(1001)->networkId, 0) << "learned again from the broadcast";
  EXPECT_EQ(read("data/Transport.dat"), transports) << "only the memory forgets the ids";
  EXPECT_EQ(Records<Network>::count(), 1) << "the IP settings always exist";
  EXPECT_EQ(databaseDefaultsNeeded(), 1) << "Satellite.dat and LNB.dat have no records";
}

TEST_F(ChannelDbTest, CloseAllDeletesEveryDatabaseFile) {
  populate();
  Records<Satellite>::save();
  write("data/Timer.dat", header(1));
  write("data/Tunning.dat", std::string(20, '\0'));
  // With 0 the repositories are only closed and the files stay. With 1 every database file is
  // deleted, but Tunning.dat is kept.
  databaseCloseAll(0);
  EXPECT_TRUE(exists("data/Satellite.dat"));
  EXPECT_FALSE(repositoryIsOpen("Satellite"));
  databaseCloseAll(1);
  for (const char* f : {"data/Satellite.dat", "data/Channel.dat", "data/Transport.dat", "data/Timer.dat"})
    EXPECT_FALSE(exists(f)) << f;
  EXPECT_TRUE(exists("data/Tunning.dat"));
}
