// The configuration record: defaults, storing, the file layout and round trip, languages, local time
// and the settings passed to the layers that act on them.
#include <gtest/gtest.h>

#include "config_fixture.h"
#include "graphics/files/zip.h"
#include "runtime/time/clock.h"

namespace {

// The database holds only the satellite and its transports, so the first configGet builds the
// default record.
TEST_F(ConfigTest, AFirstStartGetsTheDefaultsWithTheUpdateLocationFromTheDatabase) {
  // Satellite 192 with transports at 11000 and twice at 12604 MHz: the lower id at 12604 is chosen.
  auto* sat = recordNew<Satellite>(192);
  ASSERT_TRUE(Records<Satellite>::add(sat));
  // Id 9 is added before id 7 at the same frequency, so expecting 7 shows the choice follows the
  // id, not the order of adding.
  for (auto [id, mhz] : {std::pair{5u, 11000u}, {9u, 12604u}, {7u, 12604u}}) {
    auto* t = recordNew<Transport>(id);
    t->satelliteId = 192;
    t->frequency = mhz;
    ASSERT_TRUE(Records<Transport>::add(t));
  }
  RecordRef<Configuration> c = configGet();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->serial, 1u);
  // Every value is widened to int64_t so signed and unsigned fields of any width share one table,
  // for example nitVersion -1 and recordingDuration 14400. The name is streamed on a failure to
  // show which row broke.
  struct Field {
    const char* name;
    int64_t value, expected;
  };
  const Field fields[] = {
      {"menu language", c->menuLanguage, 0},
      {"tuner configuration", c->tunerConfiguration, 2},
      {"video 21", c->video21, 2},
      {"output 22", c->videoOutput22, 0},
      {"output 23", c->videoOutput23, 21},
      {"video 25", c->video25, 2},
      {"standby option", c->standbyOption, 1},
      {"osd time", c->osdTime, 3},
      {"output setting", c->outputSetting, 0},
      {"first installation", c->firstInstallation, 1},
      {"pin", c->pin, kDefaultPin},
      {"recording duration", c->recordingDuration, 14400},
      {"update mode", c->update.mode, 12},
      {"update satellite", c->update.satelliteId, 192},
      {"update transport", c->update.transportId, 7},
      {"lcn", c->useLcn, 1},
      {"channel bar", c->channelBarMode, 2},
      {"level 108", c->level108, 127},
      {"level 112", c->level112, 127},
      {"pip corner", c->pipCorner, 1},
      {"clock day", c->clockDay, 1},
      {"clock month", c->clockMonth, 1},
      {"clock year", c->clockYear, 2008},
      {"nit version", c->nitVersion, -1},
      {"pat checks", int64_t(c->patChecks.size()), 0},
      {"parental limit", c->parentalLimit, 0},
  };
  for (const Field& f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
  // The record is created once and kept.
  EXPECT_EQ(configGet().get(), c.get());
}

// With no satellite 192 in the database the result is satellite -1 and transport 0. Once the
// satellite exists but only has transports at 10744, the lookup still returns the satellite. Id 31
// is added before 30, yet 30 is expected.
TEST_F(ConfigTest, UpdateLocationWithoutTheSatelliteOrWithoutAMatchingTransport) {
  UpdateLocation none = resolveUpdateLocation(192, 12604);
  EXPECT_EQ(none.satelliteId, -1);
  EXPECT_EQ(none.transportId, 0u);
  ASSERT_TRUE(Records<Satellite>::add(recordNew<Satellite>(192)));
  for (uint32_t id : {31u, 30u}) {
    auto* t = recordNew<Transport>(id);
    t->satelliteId = 192;
    t->frequency = 10744;
    ASSERT_TRUE(Records<Transport>::add(t));
  }
  UpdateLocation first = resolveUpdateLocation(192, 12604);
  EXPECT_EQ(first.satelliteId, 192);
  EXPECT_EQ(first.transportId, 30u) << "the satellite's first transport";
}

TEST_F(ConfigTest, RoundTripKeepsEveryFieldAndThePatChecks) {
  Configuration* c = configCopy();
  ASSERT_NE(c, nullptr);
  // Every field a value of its own, so a field written or read at a wrong place shows.
  uint32_t n = 1;
  // next yields 1, 2, 3 and so on. The fifteen byte fields get 41 to 55, and the twenty-one word
  // fields then get 16007 to 36007, so no two fields share a value.
  auto next = [&n] { return n++; };
  c->menuLanguage = 4, c->audioLanguage = 3, c->timeOffset = -150, c->antennaSupply = 1;
  for (uint8_t* b : {&c->tvStandard, &c->video21, &c->videoOutput22, &c->videoOutput23, &c->video24, &c->video25,
                     &c->standbyKind, &c->standbyOption, &c->osdTime, &c->outputSetting, &c->firstInstallation,
                     &c->lockAsksPin, &c->channelLock, &c->lockRecording, &c->lockMultifeed})
    *b = static_cast<uint8_t>(next() + 40);
  c->longitude = -1234, c->latitude = 4321, c->pin = 4711;
  for (uint32_t* w :
       {&c->recordingDuration, &c->timeshiftOff, &c->setting52,   &c->update.words[1], &c->powerState, &c->useLcn,
        &c->restartCount,      &c->setting92,    &c->renumber,    &c->setting104,      &c->level108,   &c->level112,
        &c->parentalLimit,     &c->marginBefore, &c->marginAfter, &c->pipCorner,       &c->diskOption, &c->nitCrcSum,
        &c->setting156,        &c->video168,     &c->setting176})
    *w = next() * 1000 + 7;
  // The 130 set here is the value the check at record offset 72 reads back as the update
  // satellite.
  c->update = {12, {1, 2, 3}, 130, 1004};
  c->clockDay = 24, c->clockMonth = 12, c->clockYear = 2031, c->clockHour = 23, c->clockMinute = 59;
  c->clockSecond = 58, c->nitVersion = 17, c->daylightOffset = -100;
  // The last check uses the all-ones transport id, so a narrowing of the 32-bit value would show.
  c->patChecks = {{1001, 0xDEADBEEF}, {1002, 0x01020304}, {0xFFFFFFFF, 0}};
  ASSERT_EQ(configStore(c), 1);
  std::string file = read("data/Configuration.dat");
  // A 16-byte header, the 184-byte fixed record, then 8 bytes for each of the three PAT checks:
  // 224 bytes.
  ASSERT_EQ(file.size(), 16u + 184u + 3u * 8u);
  // header(14) is all zero bytes except the version, stored little-endian in bytes 12 to 15.
  EXPECT_EQ(file.substr(0, 16), header(14));
  // Fixed places of the layout: PIN at 36, update satellite at 72, PAT count at 160, daylight at 180.
  EXPECT_EQ(u32At(file, 16 + 36), 4711u);
  EXPECT_EQ(u32At(file, 16 + 72), 130u);
  EXPECT_EQ(u32At(file, 16 + 160), 3u);
  EXPECT_EQ(u32At(file, 16 + 164), 0u) << "no pointer written";
  EXPECT_EQ(static_cast<int32_t>(u32At(file, 16 + 180)), -100);
  // The first PAT check starts right after the fixed part, at 16 + 184, with its transport id
  // first.
  EXPECT_EQ(u32At(file, 16 + 184), 1001u);

  // reload closes the repositories, so this record comes from the file. Comparing the serialised
  // bytes checks every field at once.
  RecordRef<Configuration> back = reload();
  ASSERT_TRUE(back);
  EXPECT_NE(back.get(), c);
  EXPECT_EQ(recordBytes(back.get()), recordBytes(c));
  object_delete(c);
}

// Storing a copy installs a new record, while handles taken earlier still see the old one. The
// channel bar mode 3 is stored as 2, both in memory and in the file.
TEST_F(ConfigTest, StoringReplacesTheRecordAndForcesTheChannelBarMode) {
  RecordRef<Configuration> before = configGet();
  Configuration* copy = configCopy();
  copy->menuLanguage = 1;
  copy->channelBarMode = 3;
  ASSERT_EQ(configStore(copy), 1);
  object_delete(copy);
  EXPECT_EQ(before->menuLanguage, 0) << "a handle taken before keeps its values";
  RecordRef<Configuration> after = configGet();
  EXPECT_EQ(after->menuLanguage, 1);
  EXPECT_EQ(after->channelBarMode, 2u);
  EXPECT_EQ(reload()->channelBarMode, 2u);
  // Storing the stored record itself saves its changes in place.
  after->osdTime = 9;
  ASSERT_EQ(configStore(after.get()), 1);
  EXPECT_EQ(reload()->osdTime, 9);
}

// A save that cannot replace the file keeps the old values in the file and in memory.
TEST_F(ConfigTest, AFailedSaveKeepsTheOldValuesInMemory) {
  Configuration* c = configCopy();
  c->osdTime = 5;
  ASSERT_EQ(configStore(c), 1);
  // A folder where the file goes: the new file cannot take its place.
  const std::filesystem::path file = root() / "data/Configuration.dat", aside = root() / "aside.dat";
  std::filesystem::rename(file, aside);
  std::filesystem::create_directories(file / "blocked");
  c->osdTime = 9;
  c->menuLanguage = 2;
  // The store reports 0, and configGet still shows osdTime 5 and language 0, so the record in
  // memory is left as it was.
  EXPECT_EQ(configStore(c), 0);
  EXPECT_EQ(configGet()->osdTime, 5);
  EXPECT_EQ(configGet()->menuLanguage, 0);
  // Once the file can be written again, the next store goes through.
  std::filesystem::remove_all(file);
  std::filesystem::rename(aside, file);
  EXPECT_EQ(configStore(c), 1);
  EXPECT_EQ(reload()->osdTime, 9);
  object_delete(c);
}

TEST_F(ConfigTest, RestoreFromAnArchiveAndCloseAndDelete) {
  Configuration* c = configCopy();
  c->menuLanguage = 1;
  ASSERT_EQ(configStore(c), 1);
  object_delete(c);
  std::string german = read("data/Configuration.dat");
  ZipWriteMember member{"Configuration.dat", german.data(), static_cast<int32_t>(german.size()), 0};
  ASSERT_EQ(zip_writeArchive("data/backup.zip", &member, 1), 1);
  // After the file and the record are removed, the next configGet falls back to the defaults, with
  // menu language 0.
  ASSERT_EQ(configCloseAndDelete(), 1);
  EXPECT_FALSE(exists("data/Configuration.dat"));
  EXPECT_EQ(configGet()->menuLanguage, 0) << "the defaults again";
  // The archive member carries the same name as the configuration file.
  ASSERT_EQ(configRestore("data/backup.zip"), 1);
  EXPECT_EQ(configGet()->menuLanguage, 1);
  // Closing and reopening reads the file again, so language 1 after the reopen shows the restore
  // also wrote the file.
  EXPECT_EQ(configClose(), 1);
  EXPECT_EQ(configReopen(), 1);
  EXPECT_EQ(configGet()->menuLanguage, 1);
}

// Menu codes have two letters and audio codes three. Indexes 11 and 65535 give empty strings, as
// does a null configuration.
TEST_F(ConfigTest, LanguageCodes) {
  struct Row {
    int32_t index;
    const char *menu, *audio;
  };
  for (const Row& r : {Row{0, "en", "eng"}, Row{1, "ge", "deu"}, Row{6, "tk", "tur"}, Row{9, "cs", "cze"},
                       Row{10, "sk", "slo"}, Row{11, "", ""}, Row{65535, "", ""}}) {
    Configuration* c = configDefaults();
    c->menuLanguage = c->audioLanguage = static_cast<uint16_t>(r.index);
    EXPECT_STREQ(menuLanguageCode(c), r.menu) << r.index;
    EXPECT_STREQ(audioLanguageCode(c), r.audio) << r.index;
    object_delete(c);
  }
  EXPECT_STREQ(menuLanguageCode(nullptr), "");
}

// Both offsets count in units of 36 seconds: 100 + 100 units is 7200 seconds.
TEST_F(ConfigTest, LocalTime) {
  Configuration* c = configCopy();
  c->timeOffset = 100;
  c->daylightOffset = 100;
  EXPECT_EQ(localOffsetSeconds(c), 7200);
  int64_t utc = clock_now();
  int64_t local = localNow(c);
  // clock_now is read before localNow, so the difference may cross a second boundary; one second
  // of slack allows for that.
  EXPECT_GE(local - utc, 7200);
  EXPECT_LE(local - utc, 7201);
  // Without a configuration no offset is added, and localNow is read before clock_now, so the
  // difference cannot be positive.
  EXPECT_LE(localNow(nullptr) - clock_now(), 0);
  ASSERT_EQ(configStore(c), 1);
  // toLocal uses the stored record, which is why configStore comes first: 1000 + 7200 = 8200.
  EXPECT_EQ(toLocal(1000), 8200);
  // Seconds are converted to units truncating toward zero: 3599 / 36 = 99.97 becomes 99, -3599
  // becomes -99, 36 becomes 1 and 35 becomes 0.
  for (auto [seconds, units] : {std::pair{3599, 99}, {-3599, -99}, {36, 1}, {35, 0}}) {
    setTimeOffsetSeconds(c, seconds);
    EXPECT_EQ(c->timeOffset, units) << seconds;
  }
  object_delete(c);
}

// Slot 0 receives the output setting, slot 1 the tuner configuration and slot 2 the antenna
// supply. The hooks are captureless lambdas, so they report through these globals.
int g_applied[3];
int g_calls;

TEST_F(ConfigTest, SettingsAreAppliedOnlyWhenTheyChange) {
  g_calls = 0;
  ConfigHooks hooks;
  hooks.outputSetting = [](int v) { g_applied[0] = v, ++g_calls; };
  hooks.tunerConfiguration = [](int v) { g_applied[1] = v, ++g_calls; };
  hooks.antennaSupply = [](int v) { g_applied[2] = v, ++g_calls; };
  configSetHooks(hooks);
  // Two default copies are equal, so none of the three apply calls reaches a hook.
  Configuration* old = configDefaults();
  Configuration* now = configDefaults();
  applyOutputSetting(now, old);
  applyTunerConfiguration(now, old);
  applyAntennaSupply(now, old);
  EXPECT_EQ(g_calls, 0);
  now->outputSetting = 2, now->tunerConfiguration = 7, now->antennaSupply = 1;
  applyOutputSetting(now, old);
  applyTunerConfiguration(now, old);
  applyAntennaSupply(now, old);
  EXPECT_EQ(g_calls, 3);
  EXPECT_EQ(g_applied[0], 2);
  EXPECT_EQ(g_applied[1], 7);
  EXPECT_EQ(g_applied[2], 1);
  // old still holds the defaults, so the hook receives tuner configuration 2, the default the
  // first test expects.
  applyTunerConfiguration(old, nullptr);  // without an old copy: always
  EXPECT_EQ(g_applied[1], 2);
  object_delete(old);
  object_delete(now);
}

// The fixture sets no profile, so these are the values used without one. Input index 2 is outside
// the two inputs and gives type 0.
TEST_F(ConfigTest, BuildConstants) {
  EXPECT_EQ(productVariant(), 5);
  EXPECT_EQ(tunerInputCount(), 2);
  EXPECT_EQ(tunerInputType(0), 1);
  EXPECT_EQ(tunerInputType(2), 0);
  EXPECT_EQ(countInputsOfType(1), 2);
  EXPECT_EQ(masterCode(), kMasterCode);
  EXPECT_LE(masterCode(), 9999u);
}

}  // namespace
