// The headless receiver decodes the live picture of the channel on air: zapping starts the new
// channel's pictures, which reach the screen under the channel bar, and its sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/remote_test.h"

namespace {

class LivePicture : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
};

TEST_F(LivePicture, ZappingShowsEachChannelsPictures) {
  std::string output;
  ASSERT_EQ(run("zap_pictures.script", &output), 0) << output;
  for (const char* dump : {"channel1.json", "channel8.json"}) {
    std::string text = read(dump);
    SCOPED_TRACE(dump);
    EXPECT_NE(text.find("\"video\": {\"outputs\": [{\"output\": 0, \"started\": 1"), std::string::npos) << text;
    // The stream set's test cards: 352 x 288 MPEG-2, scaled to the screen.
    EXPECT_NE(text.find("\"codec\": \"mpeg2video\", \"width\": 352, \"height\": 288"), std::string::npos) << text;
    // Its tone, decoded and counted by the null sink of the headless receiver.
    EXPECT_NE(text.find("\"audio\": {\"started\": 1, \"paused\": 0, \"sink\": \"null\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"codec\": \"mp2\""), std::string::npos) << text;
  }
}

// The stream files loop every few seconds and their time stamps start over: the sound keeps to the
// picture's clock through every loop and after a zap (the script waits for the offset to settle).
TEST_F(LivePicture, SoundKeepsToThePictureThroughTheLoops) {
  std::string output;
  ASSERT_EQ(run("av_sync.script", &output, 240), 0) << output;
  for (const char* dump : {"sync1.json", "sync2.json", "sync3.json"}) {
    std::string text = read(dump);
    SCOPED_TRACE(dump);
    EXPECT_NE(text.find("\"onMainClock\": 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"avOffsetMs\": null"), std::string::npos) << text;
  }
}

}  // namespace
