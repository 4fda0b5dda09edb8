// The channel bar after a tune shows the channel and the present and following events that si_dump
// decodes from the same stream; the channel list previews the channel under its cursor and EXIT
// returns to the first; the volume display shows and hides. The screens are also kept as pictures
// in English and German.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/menu_language.h"
#include "support/remote_test.h"
#include "support/si_events.h"

namespace {

using namespace si_events;

namespace fs = std::filesystem;

class ChannelBarJourney : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
};

TEST_F(ChannelBarJourney, BarListAndVolumeOnTheStreamSet) {
  std::string output;
  ASSERT_EQ(run("journey.script", &output), 0) << output;

  const std::string si = siDump(root / "streams/sat/astra_10744.ts");
  const std::vector<std::string> ids = presentFollowingIds(si, 257);
  ASSERT_EQ(ids.size(), 2u) << si.substr(0, 2000);
  const std::string present = titleOf(si, 257, ids[0]), following = titleOf(si, 257, ids[1]);
  ASSERT_FALSE(present.empty());
  ASSERT_FALSE(following.empty());
  const std::string first = read("present.json");
  EXPECT_NE(first.find("\"text\": \"0001 Erstes Testprogramm | "), std::string::npos) << first;
  EXPECT_NE(first.find("; " + present + " | "), std::string::npos) << present << "\n" << first;
  EXPECT_NE(read("following.json").find("; " + following + " | "), std::string::npos) << following;

  // The list previewed channel 3 and still remembers channel 1, which EXIT put back on air.
  const std::string preview = read("preview.json");
  EXPECT_NE(preview.find("\"number\": 3,"), std::string::npos) << preview;
  EXPECT_NE(preview.find("\"list\": {\"original\": "), std::string::npos) << preview;
  EXPECT_NE(read("volume.json").find("\"volume\": {\"shown\": 1, \"text\": \"volume 42/64\"}"), std::string::npos)
      << read("volume.json");
}

// The pictures of every screen, in English and in German (kept in the build's folder for review).
TEST_F(ChannelBarJourney, PicturesInEnglishAndGerman) {
  for (uint16_t language : {0, 1}) {
    // Each run starts as the first one did: on channel 1 with the stored volume of a first start.
    if (language) saveMenuLanguage(root, language), fs::remove(root / "data/Tunning.dat");
    std::string output;
    ASSERT_EQ(run("shots.script", &output), 0) << output;
    const fs::path kept = fs::path(ORB_BINARY_DIR) / "channelbar-pictures" / (language ? "ge" : "en");
    fs::create_directories(kept);
    for (const char* name : {"bar1", "bar2", "bar2-extended", "bar3", "bar4", "volume", "signal", "list"}) {
      const fs::path picture = work / (std::string(name) + ".png");
      ASSERT_TRUE(fs::exists(picture)) << name;
      fs::copy_file(picture, kept / picture.filename(), fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
