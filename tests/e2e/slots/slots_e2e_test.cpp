// The headless receiver on the stream set: the radio background still comes and goes with radio and TV
// channels, and a recording on the second tuner leaves the channel watched on the first alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

// Each journey gets the built channels and stream set, plus an empty PVR folder under the root,
// which is where the recording test looks for its media file.
class SlotsJourney : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
    fs::create_directories(root / "pqn/kelvo/app/kelvo/flash/hdd/PVR");
  }
};

TEST_F(SlotsJourney, RadioChannelsShowTheRadioStillAndTvChannelsClearIt) {
  std::string output;
  ASSERT_EQ(run("radio.script", &output), 0) << output;
  std::string radio = read("radio.json"), tv = read("tv.json");
  EXPECT_NE(radio.find("\"mode\": 1"), std::string::npos) << radio;
  EXPECT_NE(radio.find("\"background\": 1, \"stillPixels\": "), std::string::npos) << radio;
  // The radio still must really hold pixels: a dump whose stillPixels reads zero fails even when
  // the background flag is set.
  EXPECT_EQ(radio.find("\"stillPixels\": 0,"), std::string::npos) << radio;
  EXPECT_NE(radio.find("\"nonVideo\": 1"), std::string::npos) << radio;
  EXPECT_NE(tv.find("\"mode\": 0"), std::string::npos) << tv;
  EXPECT_NE(tv.find("\"background\": 0, \"stillPixels\": 0"), std::string::npos) << tv;
  EXPECT_TRUE(fs::exists(work / "radio.png"));
  // The receiver's output must carry no API ERROR line while it switches between radio and TV.
  EXPECT_EQ(output.find("API ERROR"), std::string::npos) << output;
}

TEST_F(SlotsJourney, ARecordingOnTheSecondTunerLeavesTheWatchedChannelAlone) {
  std::string output;
  ASSERT_EQ(run("record.script", &output), 0) << output;
  std::string recording = read("recording.json"), stopped = read("stopped.json");
  // While recording, one slot is of kind 3 on device 0 with its recording flag set.
  EXPECT_NE(recording.find("{\"kind\": 3, \"device\": 0, \"recording\": 1"), std::string::npos) << recording;
  // Once stopped, the first three slots all read empty again: kind 0, device -1, no recording and
  // channel 0.
  EXPECT_NE(stopped.find("\"slots\": [{\"kind\": 0, \"device\": -1, \"recording\": 0, \"channel\": 0}, "
                         "{\"kind\": 0, \"device\": -1, \"recording\": 0, \"channel\": 0}, "
                         "{\"kind\": 0, \"device\": -1, \"recording\": 0, \"channel\": 0}"),
            std::string::npos)
      << stopped;
  // The stopped recording's media file stays in the PVR folder.
  EXPECT_TRUE(fs::exists(root / "pqn/kelvo/app/kelvo/flash/hdd/PVR/00000001.ts"));
  EXPECT_EQ(output.find("API ERROR"), std::string::npos) << output;
}

}  // namespace
