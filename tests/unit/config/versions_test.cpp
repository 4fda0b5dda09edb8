// Loading the configuration file: older layouts, the values each load forces by product variant,
// records no reader accepts, and damaged PAT check counts.
#include <gtest/gtest.h>

#include "config_fixture.h"

namespace {

// A record whose every field differs from its default.
Configuration* customRecord() {
  // Begins from the defaults and then changes fields spread across the layout, so a field read
  // from a wrong offset or left at its default shows.
  Configuration* c = configDefaults();
  c->menuLanguage = 2;
  c->tunerConfiguration = 5;
  c->pin = 1234;
  c->useLcn = 0;
  c->channelBarMode = 4;
  c->colourTheme = 3;
  c->parentalLimit = 3;
  c->nitVersion = 5;
  c->nitCrcSum = 77;
  c->setting156 = 78;
  c->video168 = 79;
  c->platformFlag = 80;
  c->setting176 = 81;
  c->daylightOffset = 100;
  c->patChecks = {{1001, 42}};
  return c;
}

class ConfigVersions : public ConfigTest {
 protected:
  // Writes a header with the given version followed by the record bytes exactly as given,
  // including any PAT entries the caller appends.
  void writeFile(uint32_t version, const std::string& record) {
    write("data/Configuration.dat", header(version) + record);
  }
};

TEST_F(ConfigVersions, AVersion9FileLoadsWithTheLaterFieldsDefaultAndIsSavedAs14) {
  Configuration* c = customRecord();
  std::string bytes = recordBytes(c);
  object_delete(c);
  ASSERT_EQ(configLayoutSize(9), 160);
  // The first 160 bytes of a current record make a valid version 9 record. The PAT count at offset
  // 160 falls outside it, so no checks are loaded.
  writeFile(9, bytes.substr(0, 160));
  RecordRef<Configuration> loaded = configGet();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->menuLanguage, 2);
  EXPECT_EQ(loaded->pin, 1234u);
  EXPECT_EQ(loaded->nitVersion, 5);
  EXPECT_EQ(loaded->nitCrcSum, 77u) << "offset 152 is part of version 9";
  EXPECT_EQ(loaded->setting156, 78u);
  EXPECT_EQ(loaded->video168, 0u) << "added after version 9";
  EXPECT_EQ(loaded->setting176, 0u);
  EXPECT_EQ(loaded->daylightOffset, 0);
  EXPECT_TRUE(loaded->patChecks.empty());
  // Storing the loaded record writes the current header, and the field at offset 152 survives the
  // reload.
  ASSERT_EQ(configStore(loaded.get()), 1);
  EXPECT_EQ(read("data/Configuration.dat").substr(0, 16), header(14));
  EXPECT_EQ(reload()->nitCrcSum, 77u);
}

TEST_F(ConfigVersions, EveryOlderLayoutIsAPrefixOfTheCurrentOne) {
  Configuration* c = customRecord();
  std::string bytes = recordBytes(c);
  object_delete(c);
  for (uint32_t version = 0; version <= kConfigVersion; ++version) {
    SCOPED_TRACE(version);
    int size = configLayoutSize(version);
    // Sizes grow by 8 bytes per version up to 12: version 0 is 88, version 9 is 160 and version 12
    // is 184. Later versions keep 184.
    EXPECT_EQ(size, version <= 12 ? 88 + 8 * static_cast<int>(version) : 184);
    writeFile(version, bytes.substr(0, static_cast<size_t>(size)) +
                           (version == kConfigVersion ? bytes.substr(184) : std::string()));
    RecordRef<Configuration> loaded = reload();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->menuLanguage, 2) << "read from the file";
    EXPECT_EQ(loaded->level108, 127u);
    // The limit is missing at size 112 (version 3) and present at size 120 (version 4), so it lies
    // in bytes 112 to 119.
    EXPECT_EQ(loaded->parentalLimit, version >= 4 ? 3u : 0u);
    EXPECT_EQ(loaded->patChecks.size(), version == kConfigVersion ? 1u : 0u);
    EXPECT_FALSE(exists("data/Configuration.dat.bad"));
  }
}

TEST_F(ConfigVersions, EachLoadForcesTheValuesOfTheVariant) {
  Configuration* c = customRecord();
  std::string bytes = recordBytes(c);
  object_delete(c);
  struct Row {
    int variant;
    int inputTypes[2];
    int16_t tuner;
    uint32_t lcn;
  };
  const Row rows[] = {
      {5, {1, 1}, 5, 0},  {1, {1, 1}, 0, 0},  {2, {1, 1}, 3, 0},  {3, {1, 1}, 5, 1},  {4, {1, 1}, 5, 0},
      {6, {1, 1}, 2, 0},  {7, {1, 1}, 7, 0},  {9, {1, 1}, 5, 0},  {9, {1, 4}, 7, 0},  {12, {4, 4}, 7, 0},
      {11, {4, 4}, 4, 0}, {13, {1, 4}, 7, 0}, {14, {1, 1}, 7, 0}, {15, {4, 4}, 5, 0}, {17, {1, 1}, 5, 0},
  };
  // Rows expecting tuner 5 and lcn 0 match what customRecord wrote. The other rows show the
  // variant overriding the file. Channel bar mode, colour theme and platform flag are forced on
  // every load.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "variant " << r.variant << " inputs " << r.inputTypes[0] << r.inputTypes[1]);
    ConfigProfile profile;
    profile.variant = r.variant;
    profile.inputTypes[0] = r.inputTypes[0];
    profile.inputTypes[1] = r.inputTypes[1];
    profile.colourTheme = 6;
    profile.platformFlag = 9;
    configSetProfile(&profile);
    writeFile(14, bytes);
    RecordRef<Configuration> loaded = reload();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->tunerConfiguration, r.tuner);
    EXPECT_EQ(loaded->useLcn, r.lcn);
    EXPECT_EQ(loaded->channelBarMode, 2u);
    EXPECT_EQ(loaded->colourTheme, 6);
    EXPECT_EQ(loaded->platformFlag, 9u);
    loaded.reset();
    configSetProfile(nullptr);
  }
}

// The defaults depend on the input types as well as the variant: variant 9 gives tuner 2 with
// inputs {1, 1} and 7 with {1, 4}. Variants 0 and 18 give -1.
TEST_F(ConfigVersions, DefaultsOfTheVariants) {
  struct Row {
    int variant;
    int inputTypes[2];
    int16_t tuner;
    uint8_t output;
  };
  const Row rows[] = {
      {1, {1, 1}, 0, 0},  {2, {1, 1}, 3, 1},  {3, {1, 1}, 5, 2},   {4, {1, 1}, 5, 2},  {5, {1, 1}, 2, 0},
      {6, {1, 1}, 4, 1},  {7, {1, 1}, 7, 2},  {8, {1, 1}, 7, 2},   {9, {1, 1}, 2, 0},  {9, {1, 4}, 7, 0},
      {11, {4, 4}, 4, 1}, {11, {1, 4}, 7, 1}, {13, {4, 4}, 4, 1},  {14, {1, 1}, 7, 2}, {16, {1, 1}, 2, 0},
      {17, {4, 1}, 7, 1}, {0, {1, 1}, -1, 0}, {18, {1, 1}, -1, 0},
  };
  for (const Row& r : rows) {
    ConfigProfile profile;
    profile.variant = r.variant;
    profile.inputTypes[0] = r.inputTypes[0];
    profile.inputTypes[1] = r.inputTypes[1];
    ConfigValues v;
    configSetDefaults(v, profile);
    EXPECT_EQ(v.tunerConfiguration, r.tuner) << r.variant;
    EXPECT_EQ(v.outputSetting, r.output) << r.variant;
  }
  // A profile that sets only output kind 2 moves both video outputs to 3, where the first test
  // sees 0 and 21.
  ConfigProfile output2;
  output2.outputKind = 2;
  ConfigValues v;
  configSetDefaults(v, output2);
  EXPECT_EQ(v.videoOutput22, 3);
  EXPECT_EQ(v.videoOutput23, 3);
}

// Records no reader accepts, and PAT check counts the file cannot hold: the defaults, never a crash
// or a huge allocation, and the file is kept aside before anything overwrites it.
TEST_F(ConfigVersions, RefusedRecordsGiveTheDefaultsAndTheFileIsKeptAside) {
  Configuration* c = customRecord();
  std::string good = recordBytes(c);
  object_delete(c);
  // Overwrites four bytes, little-endian, at an offset inside the record. The header is not
  // counted.
  auto withWord = [&](size_t at, uint32_t value) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(value >> (8 * i));
    return b;
  };
  std::string otherClass = good;
  otherClass[0] = 24;
  struct Case {
    const char* what;
    uint32_t version;
    std::string record;
  };
  // "A count above the bound" supplies every entry's bytes, so only the bound can refuse it. "A
  // count beyond the file" claims 2 entries where the bytes hold 1. The short record has 100 bytes
  // under a version 14 header, which needs 184.
  const Case cases[] = {
      {"another class", 14, otherClass},
      {"another id", 14, withWord(4, 2)},
      {"a huge PAT check count", 14, withWord(160, 0xFFFFFFFF)},
      {"a count above the bound", 14, withWord(160, kMaxPatChecks + 1) + std::string(8 * (kMaxPatChecks + 1), '\1')},
      {"a count beyond the file", 14, withWord(160, 2)},
      {"a short record", 14, good.substr(0, 100)},
      {"an unknown version", 99, good},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The previous case's copy is deleted, so each case checks its own saved file.
    std::filesystem::remove(host("data/Configuration.dat.bad"));
    std::string file = header(k.version) + k.record;
    write("data/Configuration.dat", file);
    RecordRef<Configuration> loaded = reload();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->menuLanguage, 0) << "the defaults";
    EXPECT_TRUE(loaded->patChecks.empty());
    ASSERT_EQ(configStore(loaded.get()), 1);
    // The kept copy is the whole original file, header included. The new file then carries the
    // current header.
    EXPECT_EQ(read("data/Configuration.dat.bad"), file) << "the damaged file is kept";
    EXPECT_EQ(read("data/Configuration.dat").substr(0, 16), header(14));
  }
}

}  // namespace
