// The headless receiver decodes the live picture of the channel on air: zapping starts the new
// channel's pictures, which reach the screen under the channel bar, and its sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/menu_language.h"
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

// A 16:9 service (the H.264 test card with its AC-3 sound) on a 4:3 screen: letterboxed, then cut to
// the screen's shape, as each stored TV setting says (the pictures are kept in the build's folder).
TEST_F(LivePicture, TheTvFormatLetterboxesOrCutsAWidePicture) {
  std::string output;
  ASSERT_EQ(run("tv_format.script", &output), 0) << output;
  std::string hd = read("hd.json");
  EXPECT_NE(hd.find("\"codec\": \"h264\", \"width\": 1280, \"height\": 720"), std::string::npos) << hd;
  EXPECT_NE(hd.find("\"sink\": \"null\", \"pid\": 274, \"codec\": \"ac3\""), std::string::npos) << hd;
  struct Shot {
    const char* name;
    const char* format;
    const char* picture;
  } const shots[] = {
      {"letterbox", "\"aspect\": 0, \"display43\": 0",
       "\"picture\": {\"x\": 0, \"y\": 72, \"width\": 720, \"height\": 432}"},
      {"panscan", "\"aspect\": 0, \"display43\": 1",
       "\"picture\": {\"x\": 0, \"y\": 0, \"width\": 720, \"height\": 576}"},
  };
  const std::filesystem::path kept = std::filesystem::path(ORB_BINARY_DIR) / "video-pictures";
  std::filesystem::create_directories(kept);
  for (const Shot& s : shots) {
    std::string text = read(std::string(s.name) + ".json");
    EXPECT_NE(text.find(s.format), std::string::npos) << s.name << ": " << text;
    EXPECT_NE(text.find(s.picture), std::string::npos) << s.name << ": " << text;
    const std::filesystem::path picture = work / (std::string(s.name) + ".png");
    ASSERT_TRUE(std::filesystem::exists(picture)) << s.name;
    std::filesystem::copy_file(picture, kept / picture.filename(), std::filesystem::copy_options::overwrite_existing);
  }
}

// A 4:3 service (the MPEG-2 test card, 352 x 288) on a 16:9 screen in each screen format, in English
// and in German; the pictures and the settings page are kept in the build's folder.
TEST_F(LivePicture, EachScreenFormatPlacesTheCardOnAWideScreen) {
  struct Shot {
    const char* name;
    const char* format;
    const char* placed;  // where the picture went, and which part of it
  } const shots[] = {
      {"normal", "\"aspect\": 1, \"display43\": 0, \"screenFormat\": 2",
       "\"picture\": {\"x\": 90, \"y\": 0, \"width\": 540, \"height\": 576}, "
       "\"source\": {\"x\": 0, \"y\": 0, \"width\": 352, \"height\": 288}"},
      {"zoom", "\"screenFormat\": 0",
       "\"picture\": {\"x\": 0, \"y\": 0, \"width\": 720, \"height\": 576}, "
       "\"source\": {\"x\": 0, \"y\": 36, \"width\": 352, \"height\": 216}"},
      {"wide", "\"screenFormat\": 1",
       "\"picture\": {\"x\": 0, \"y\": 0, \"width\": 720, \"height\": 576}, "
       "\"source\": {\"x\": 0, \"y\": 0, \"width\": 352, \"height\": 288}"},
      {"fit", "\"screenFormat\": 3",
       "\"picture\": {\"x\": 90, \"y\": 0, \"width\": 540, \"height\": 576}, "
       "\"source\": {\"x\": 0, \"y\": 0, \"width\": 352, \"height\": 288}"},
  };
  for (uint16_t language : {0, 1}) {
    SCOPED_TRACE(language ? "German" : "English");
    if (language) {
      // The first start's settings again, in German.
      const std::string configuration = "unzip -qo '" + std::string(ORB_BINARY_DIR) +
                                        "/root/data/default.zip' Configuration.dat -d '" + (root / "data").string() +
                                        "'";
      ASSERT_EQ(std::system(configuration.c_str()), 0) << configuration;
      std::filesystem::remove(root / "data/Tunning.dat");
      saveMenuLanguage(root, language);
    }
    std::string output;
    ASSERT_EQ(run("screen_format.script", &output), 0) << output;
    for (const Shot& s : shots) {
      std::string text = read(std::string(s.name) + ".json");
      EXPECT_NE(text.find(s.format), std::string::npos) << s.name << ": " << text;
      EXPECT_NE(text.find(s.placed), std::string::npos) << s.name << ": " << text;
    }
    const std::filesystem::path kept =
        std::filesystem::path(ORB_BINARY_DIR) / "video-pictures" / "screen-format" / (language ? "ge" : "en");
    std::filesystem::create_directories(kept);
    for (const char* name : {"settings", "normal", "zoom", "wide", "fit"}) {
      const std::filesystem::path picture = work / (std::string(name) + ".png");
      ASSERT_TRUE(std::filesystem::exists(picture)) << name;
      std::filesystem::copy_file(picture, kept / picture.filename(), std::filesystem::copy_options::overwrite_existing);
    }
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
