// Record files written by an independent writer (make_golden_records.py, from the record tables
// alone): our readers read exactly its values, and our writers give back its bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "store/channels/codecs.h"
#include "store/config/config.h"
#include "store_fixture.h"

namespace {

// Reads the named file from GOLDEN_DIR whole and in binary. A file that cannot be opened comes
// back as an empty string, and the tests' size and record-count assertions then catch it.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The records of a golden file, read one after the other with the reader; the file must end after
// the last one.
std::vector<Object*> readAll(const std::string& bytes, RecordReader reader) {
  std::vector<Object*> records;
  auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // The first 16 bytes are the file header and are skipped, so the reader starts on the first
  // record. The offset in the failure message adds them back, giving a position in the file
  // itself.
  RecordIn in(p + 16, p + bytes.size());
  while (!in.atEnd()) {
    Object* o = reader(in);
    EXPECT_NE(o, nullptr) << "at offset " << in.offset() + 16;
    // A null record fails the test and stops the loop, so the caller gets only the records read
    // before it.
    if (!o) break;
    records.push_back(o);
  }
  return records;
}

// Writes the records one after the other into one buffer and puts the golden file's own 16-byte
// header in front. Comparing the result with the whole file therefore tests the record bytes, and
// each writer call must return 1.
std::string writeAll(const std::string& header, const std::vector<Object*>& records, RecordWriter writer) {
  RecordOut out;
  for (Object* o : records) EXPECT_EQ(writer(out, o), 1);
  return header + std::string(out.data().begin(), out.data().end());
}

// Deletes every record through object_delete; the vector still holds the pointers afterwards, so
// it must not be read again.
void destroy(std::vector<Object*>& records) {
  for (Object* o : records) object_delete(o);
}

// The cast is unchecked: the records must come from the reader for type T, as each test pairs
// them.
template <class T>
T& as(Object* o) {
  return *static_cast<T*>(o);
}

}  // namespace

TEST(GoldenRecords, SatellitesTransportsAndLnbs) {
  std::string file = golden("Satellite.dat");
  // The file must hold more than the 16-byte header that readAll skips; a file that failed to open
  // is empty and stops the test here.
  ASSERT_GT(file.size(), 16u);
  auto sats = readAll(file, satelliteRead);
  ASSERT_EQ(sats.size(), 2u);
  // Each field is compared with the value the independent writer put in. Signed fields such as
  // setting24 and inUse check that negative values come back with their sign.
  const Satellite& s = as<Satellite>(sats[0]);
  EXPECT_EQ(s.serial, 192u);
  EXPECT_EQ(s.name, u"Astra 19.2E");
  EXPECT_EQ(s.position, 1920);
  EXPECT_EQ(s.motorAngle, 1234);
  EXPECT_EQ(s.setting20, 7);
  EXPECT_EQ(s.setting24, -8);
  EXPECT_EQ(s.lnbId[0], 0x00001);
  EXPECT_EQ(s.lnbId[1], 0x10001);
  EXPECT_EQ(s.setting36, 9);
  EXPECT_EQ(s.inUse, -1);
  // -9000 is 27000 minus 36000, so the second record tests how a stored value is turned into a
  // negative position.
  EXPECT_EQ(as<Satellite>(sats[1]).position, -9000) << "stored as 27000";
  destroy(sats);

  file = golden("Transport.dat");
  auto ts = readAll(file, transportRead);
  ASSERT_EQ(ts.size(), 2u);
  const Transport& t = as<Transport>(ts[0]);
  EXPECT_EQ(t.serial, 1001u);
  EXPECT_EQ(t.networkId, 0xFF01);
  EXPECT_EQ(t.transportStreamId, 0x0A03);
  EXPECT_EQ(t.satelliteId, 192u);
  EXPECT_EQ(t.frequency, 12604u);
  EXPECT_EQ(t.symbolRate, 22000);
  EXPECT_EQ(t.fec, 32);
  EXPECT_TRUE(t.flagA);
  EXPECT_EQ(t.polarisation, 3);
  EXPECT_FALSE(t.flagB);
  EXPECT_TRUE(t.rediscovered);
  EXPECT_EQ(t.code, 5);
  // The second transport differs from the first in FEC, polarisation, flagB, rediscovered and
  // code, so each of these fields is checked with two different values.
  const Transport& cable = as<Transport>(ts[1]);
  EXPECT_EQ(cable.fec, kFecAutomatic);
  EXPECT_EQ(cable.polarisation, 1);
  EXPECT_TRUE(cable.flagB);
  EXPECT_FALSE(cable.rediscovered);
  EXPECT_EQ(cable.code, 2);
  // Writing back the records just read must reproduce the file byte for byte.
  EXPECT_EQ(writeAll(file.substr(0, 16), ts, transportWrite), file);
  destroy(ts);

  // The version-0 layout is only read, with its own reader, and no writer for it is checked. Its
  // code and FEC match the first transport of Transport.dat, while its polarisation and flagB
  // differ.
  auto v0 = readAll(golden("Transport_v0.dat"), transportReadV0);
  ASSERT_EQ(v0.size(), 1u);
  EXPECT_EQ(as<Transport>(v0[0]).polarisation, 2);
  EXPECT_TRUE(as<Transport>(v0[0]).flagB);
  EXPECT_EQ(as<Transport>(v0[0]).code, 5);
  EXPECT_EQ(as<Transport>(v0[0]).fec, 32);
  destroy(v0);

  file = golden("LNB.dat");
  auto lnbs = readAll(file, lnbRead);
  ASSERT_EQ(lnbs.size(), 1u);
  const LNB& l = as<LNB>(lnbs[0]);
  // The LNB checks reach across the whole layout, including the first and last entries of
  // positions and userBands. A shifted field or a wrong array length moves every later value and
  // fails here.
  EXPECT_EQ(l.serial, 0x10002u);
  EXPECT_EQ(l.creation, 1u);
  EXPECT_EQ(l.type, 0u);
  EXPECT_EQ(l.lowOscillator, 5150u);
  EXPECT_EQ(l.highOscillator, 5750u);
  EXPECT_EQ(l.voltage1, 181u) << "offset 24: polarisation 1";
  EXPECT_EQ(l.voltage0, 132u) << "offset 28: polarisation 0";
  EXPECT_EQ(l.tone, 22);
  EXPECT_EQ(l.bandSwitch, 0u);
  EXPECT_EQ(l.positioner, 2u);
  EXPECT_EQ(l.positions[0], 300u);
  EXPECT_EQ(l.positions[63], 363u);
  EXPECT_EQ(l.positionerSetting, 201);
  EXPECT_EQ(l.usalsOffset, -12);
  EXPECT_EQ(l.positionerSetting304, 304);
  EXPECT_EQ(l.positionerSetting306, 306);
  EXPECT_EQ(l.limitEast, 30001);
  EXPECT_EQ(l.limitWest, -30002);
  EXPECT_EQ(l.switchParameter[0], 11u);
  EXPECT_EQ(l.switchParameter[2], 13u);
  EXPECT_EQ(l.setting324, 324u);
  EXPECT_EQ(l.setting328, 328u);
  EXPECT_EQ(l.singleCable, 1u);
  EXPECT_EQ(l.singleCable336, 336);
  EXPECT_EQ(l.singleCable340, -340);
  EXPECT_EQ(l.userBandCount, 4u);
  EXPECT_EQ(l.userBands[0], 1210);
  EXPECT_EQ(l.userBands[7], 1217);
  EXPECT_EQ(l.inputUserBand[2], 5);
  EXPECT_EQ(l.inputSingleCableMode[0], 1);
  EXPECT_EQ(l.inputSingleCableMode[2], 0xFF);
  EXPECT_EQ(l.reserved[1], 0x34);
  EXPECT_EQ(l.settings388[0], 388u);
  EXPECT_EQ(l.settings388[2], 396u);
  EXPECT_EQ(writeAll(file.substr(0, 16), lnbs, lnbWrite), file);
  destroy(lnbs);
}

TEST(GoldenRecords, ChannelsInBothVersions) {
  std::string file = golden("Channel.dat");
  auto cs = readAll(file, channelRead);
  ASSERT_EQ(cs.size(), 2u);
  // The same expectations run over the version-1 records in cs and over a fresh read of the
  // version-0 file. Only the original network, transport stream and service ids differ, and they
  // read as 0 from version 0.
  for (bool v1 : {true, false}) {
    SCOPED_TRACE(v1 ? "version 1" : "version 0");
    // For version 1, read copies the pointers of cs, so only the version-0 records are destroyed
    // inside the loop. cs stays alive for the second-channel checks and the write-back below.
    auto read = v1 ? cs : readAll(golden("Channel_v0.dat"), channelReadV0);
    ASSERT_FALSE(read.empty());
    const Channel& c = as<Channel>(read[0]);
    EXPECT_EQ(c.serial, 70000u);
    EXPECT_EQ(c.transportId, 1001u);
    EXPECT_EQ(c.pcrPid, 0x101);
    EXPECT_EQ(c.videoPid, 0x102);
    EXPECT_EQ(c.teletextPid, 0x103);
    EXPECT_EQ(c.subtitlePid, 0x104);
    EXPECT_EQ(c.subtitleComposition, 5);
    EXPECT_EQ(c.subtitleAncillary, 6);
    EXPECT_EQ(c.number, 12);
    EXPECT_EQ(c.firstNumber, 12);
    EXPECT_EQ(c.serviceId, 0x0111);
    EXPECT_TRUE(c.flag0);
    EXPECT_TRUE(c.scrambled);
    EXPECT_FALSE(c.skip);
    EXPECT_TRUE(c.radio);
    EXPECT_EQ(c.serviceFlags, 0xABC);
    EXPECT_EQ(c.favourites, 0x05);
    EXPECT_EQ(c.originalNetworkId, v1 ? 0xFF01 : 0);
    EXPECT_EQ(c.originalTransportStreamId, v1 ? 0x0A01 : 0);
    EXPECT_EQ(c.originalServiceId, v1 ? 0x0111 : 0);
    EXPECT_EQ(c.name, u"Erstes");
    ASSERT_EQ(c.audio.size(), 2u);
    EXPECT_STREQ(c.audio[0].language, "deu");
    EXPECT_EQ(c.audio[0].pid, 0x105);
    EXPECT_EQ(c.audio[0].kind, 0);
    EXPECT_STREQ(c.audio[1].language, "eng");
    EXPECT_EQ(c.audio[1].pid, 0x106);
    EXPECT_EQ(c.audio[1].kind, 0x81);
    if (!v1) destroy(read);
  }
  // The second channel has skip and radio the other way round and no audio, so the write-back also
  // covers an empty audio list.
  const Channel& second = as<Channel>(cs[1]);
  EXPECT_TRUE(second.skip);
  EXPECT_FALSE(second.radio);
  EXPECT_EQ(second.favourites, 0x80);
  EXPECT_EQ(second.serviceFlags, 0x100);
  EXPECT_TRUE(second.audio.empty());
  EXPECT_EQ(writeAll(file.substr(0, 16), cs, channelWrite), file);
  destroy(cs);
}

TEST(GoldenRecords, FavouritesNetworkAndCalendar) {
  std::string file = golden("Favourites.dat");
  auto fs = readAll(file, favouriteRead);
  ASSERT_EQ(fs.size(), 2u);
  // The serials 1 and 3 show that stored serials need not be consecutive.
  EXPECT_EQ(fs[0]->serial, 1u);
  EXPECT_EQ(as<Favourite>(fs[0]).name, u"Sport");
  EXPECT_EQ(fs[1]->serial, 3u);
  EXPECT_EQ(as<Favourite>(fs[1]).name, u"News");
  EXPECT_EQ(writeAll(file.substr(0, 16), fs, favouriteWrite), file);
  destroy(fs);

  file = golden("Network.dat");
  auto ns = readAll(file, networkRead);
  ASSERT_EQ(ns.size(), 1u);
  const Network& n = as<Network>(ns[0]);
  // Network fields are compared as whole 32-bit values, so the reader's byte order for them is
  // checked against the independently written file.
  EXPECT_EQ(n.address, 0xC0A80002u);
  EXPECT_EQ(n.netmask, 0xFFFFFF00u);
  EXPECT_EQ(n.gateway, 0xC0A80001u);
  EXPECT_EQ(n.dns1, 0x08080808u);
  EXPECT_EQ(n.dns2, 0x01010101u);
  EXPECT_EQ(n.value28, 20001u);
  EXPECT_EQ(n.value32, 20002u);
  EXPECT_EQ(n.value36, 6u);
  EXPECT_EQ(n.hardwareAddress[0], 0x10);
  EXPECT_EQ(n.hardwareAddress[7], 0x17);
  EXPECT_EQ(n.mode, 2u);
  EXPECT_EQ(n.words[1], 53u);
  EXPECT_EQ(n.words[3], 55u);
  EXPECT_EQ(writeAll(file.substr(0, 16), ns, networkWrite), file);
  destroy(ns);

  file = golden("CalendarEntry.dat");
  auto es = readAll(file, calendarEntryRead);
  ASSERT_EQ(es.size(), 1u);
  const CalendarEntry& e = as<CalendarEntry>(es[0]);
  EXPECT_EQ(e.serial, 66000u);
  EXPECT_EQ(e.text, u"Dentist");
  EXPECT_EQ(e.value, 11u);
  EXPECT_EQ(e.dayKey, 20260312u);
  EXPECT_EQ(e.value2, 33u);
  EXPECT_EQ(writeAll(file.substr(0, 16), es, calendarEntryWrite), file);
  destroy(es);
}

TEST(GoldenRecords, Configuration) {
  std::string file = golden("Configuration.dat");
  // configVersions gives the entry for the current configuration version. The version is asserted
  // first, so a version change fails here and not as a string of field mismatches.
  const RecordVersion* current = configVersions();
  ASSERT_EQ(current->version, 14u);
  // The reader comes from that entry, while the write-back below calls configWrite directly.
  auto cs = readAll(file, current->reader);
  ASSERT_EQ(cs.size(), 1u);
  const Configuration& c = as<Configuration>(cs[0]);
  EXPECT_EQ(c.menuLanguage, 2);
  EXPECT_EQ(c.audioLanguage, 3);
  EXPECT_EQ(c.timeOffset, 100);
  EXPECT_EQ(c.tunerConfiguration, 2);
  EXPECT_EQ(c.antennaSupply, 1);
  EXPECT_EQ(c.tvStandard, 2);
  EXPECT_EQ(c.video21, 3);
  EXPECT_EQ(c.videoOutput22, 4);
  EXPECT_EQ(c.videoOutput23, 5);
  EXPECT_EQ(c.video24, 6);
  EXPECT_EQ(c.video25, 7);
  EXPECT_EQ(c.standbyKind, 1);
  EXPECT_EQ(c.osdTime, 5);
  EXPECT_EQ(c.firstInstallation, 0);
  EXPECT_EQ(c.longitude, 1234);
  EXPECT_EQ(c.latitude, -567);
  EXPECT_EQ(c.pin, 4321u);
  EXPECT_EQ(c.lockAsksPin, 1);
  EXPECT_EQ(c.lockRecording, 0);
  EXPECT_EQ(c.lockMultifeed, 1);
  EXPECT_EQ(c.recordingDuration, 7200u);
  EXPECT_EQ(c.timeshiftOff, 1u);
  EXPECT_EQ(c.update.mode, 12u);
  EXPECT_EQ(c.update.satelliteId, 192);
  EXPECT_EQ(c.update.transportId, 1001u);
  EXPECT_EQ(c.powerState, 3u);
  EXPECT_EQ(c.restartCount, 9u);
  EXPECT_EQ(c.renumber, 1u);
  EXPECT_EQ(c.level108, 108u);
  EXPECT_EQ(c.level112, 112u);
  EXPECT_EQ(c.parentalLimit, 2u);
  EXPECT_EQ(c.marginBefore, 5u);
  EXPECT_EQ(c.marginAfter, 10u);
  EXPECT_EQ(c.pipCorner, 2u);
  EXPECT_EQ(c.diskOption, 1u);
  EXPECT_EQ(c.clockDay, 13);
  EXPECT_EQ(c.clockMonth, 12);
  EXPECT_EQ(c.clockYear, 2026);
  EXPECT_EQ(c.clockHour, 14);
  EXPECT_EQ(c.clockSecond, 16);
  EXPECT_EQ(c.nitVersion, 7);
  EXPECT_EQ(c.nitCrcSum, 0xCAFEF00Du);
  // patChecks is a variable-length list, so its size is asserted before the second entry is
  // indexed.
  ASSERT_EQ(c.patChecks.size(), 2u);
  EXPECT_EQ(c.patChecks[1].transportId, 1002u);
  EXPECT_EQ(c.patChecks[1].crcSum, 0x22222222u);
  EXPECT_EQ(c.video168, 168u);
  EXPECT_EQ(c.setting176, 176u);
  EXPECT_EQ(c.daylightOffset, -100);
  EXPECT_EQ(writeAll(file.substr(0, 16), cs, configWrite), file);
  destroy(cs);
}
