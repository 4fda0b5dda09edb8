// The headless receiver zaps through the preloaded channel list of the stream set: every change tunes
// the channel's stream file and collects its multiplex's SI, and volume, mute and the last channel
// survive a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

class Zapping : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
};

TEST_F(Zapping, ChannelsTuneTheirStreamsAndTheStateSurvivesARestart) {
  std::string output;
  ASSERT_EQ(run("zap_up.script", &output), 0) << output;
  std::string dump = read("up.json");
  EXPECT_NE(dump.find("\"volume\": 48, \"mute\": 1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"file\": \"\\\\streams\\\\sat\\\\astra_12604.ts\", \"si\": {\"patTransportStreamId\": 2563"),
            std::string::npos)
      << dump;
  EXPECT_NE(output.find("Volume: 0060"), std::string::npos) << output;  // 48: the band 48-53
  ASSERT_TRUE(fs::exists(root / "data/Tunning.dat"));

  output.clear();
  ASSERT_EQ(run("zap_down.script", &output), 0) << output;
  EXPECT_NE(read("restart.json").find("\"number\": 20, \"name\": \"Software Update\""), std::string::npos)
      << read("restart.json");
  dump = read("down.json");
  EXPECT_NE(dump.find("\"number\": 7, \"name\": \" Leading Blank\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"patTransportStreamId\": 2561"), std::string::npos) << dump;
  EXPECT_FALSE(fs::exists(root / "data/Tunning.dat.bad"));
}

}  // namespace
