// The timer and recording managers in the headless receiver: a timer made in the editor reaches the
// timer file and fires; a recording made earlier is listed, copied to the USB store, played and
// deleted; the recording and pictures preview and the pictures play one after the other; the screens
// photographed in English and German.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/jpeg_encode.h"
#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

class ManagersJourney : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
  }
  fs::path pvr(const char* store) { return root / "pqn/kelvo/app/kelvo/flash" / store / "PVR"; }
  // A picture of width x height put on the store from elsewhere (no metadata record).
  void putJpeg(const char* store, const char* name, int width, int height) {
    const std::vector<uint8_t> bytes = jpegCompress(
        width, height, 3, JCS_RGB, 85, [](jpeg_compress_struct&) {},
        [width](int y, uint8_t* row) {
          for (int x = 0; x < width; x++) {
            row[3 * x] = uint8_t(x * 255 / width);
            row[3 * x + 1] = uint8_t(y & 0xFF);
            row[3 * x + 2] = 160;
          }
        });
    fs::create_directories(pvr(store));
    std::ofstream(pvr(store) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The files with the extension in a store's PVR folder (and its METADATA folder).
  size_t count(const char* store, const std::string& extension) {
    size_t n = 0;
    const fs::path pvr = root / "pqn/kelvo/app/kelvo/flash" / store / "PVR";
    if (!fs::exists(pvr)) return 0;
    for (const auto& e : fs::recursive_directory_iterator(pvr))
      if (e.is_regular_file() && e.path().extension() == extension) n++;
    return n;
  }
};

TEST_F(ManagersJourney, ATimerMadeInTheEditorIsSavedAndFires) {
  std::string output;
  ASSERT_EQ(run("timer_made.script", &output, 120), 0) << output;
  // Listed before the save: one timer; after it the file holds it, fired once and moved to the
  // next day (2026-12-15 20:00 UTC), switch only, daily.
  EXPECT_NE(read("list.json").find("1 timers"), std::string::npos) << read("list.json");
  const std::string fired = read("fired.json");
  EXPECT_NE(fired.find("\"start\": 1797364800"), std::string::npos) << fired;
  EXPECT_NE(fired.find("\"repeat\": 6, \"target\": 0"), std::string::npos) << fired;
  EXPECT_NE(fired.find("\"fired\": 1"), std::string::npos) << fired;
  std::ifstream in(root / "data/Timer.dat", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  EXPECT_GT(file.size(), 16u) << "the header and the timer";
  for (const char* png : {"editor.png", "list.png"}) EXPECT_TRUE(fs::exists(work / png)) << png;
}

TEST_F(ManagersJourney, ARecordingIsListedCopiedPlayedAndDeleted) {
  std::string output;
  ASSERT_EQ(run("recordings.script", &output, 180), 0) << output;
  EXPECT_NE(read("listed.json").find("1 entries"), std::string::npos) << read("listed.json");
  // The copy on the USB store: media, index and metadata; the delete took all three from the disk.
  EXPECT_EQ(count("usb", ".TS"), 1u);
  EXPECT_EQ(count("usb", ".MET"), 1u);
  EXPECT_EQ(count("usb", ".ind"), 1u);
  EXPECT_EQ(count("usb", ".part"), 0u);
  EXPECT_NE(read("playing.json").find("\"player\": {\"mode\": 2"), std::string::npos) << read("playing.json");
  EXPECT_EQ(count("hdd", ".TS"), 0u);
  EXPECT_EQ(count("hdd", ".MET"), 0u);
  EXPECT_EQ(count("hdd", ".ind"), 0u);
}

TEST_F(ManagersJourney, PreviewsAndTheListPlayer) {
  putJpeg("hdd", "lake.jpg", 800, 600);  // larger than the screen: reduced and fitted
  putJpeg("hdd", "sky.jpg", 120, 90);
  std::string output;
  ASSERT_EQ(run("list_player.script", &output, 180), 0) << output;
  // The video preview plays the recording in the preview area; the list ends back on the screen.
  EXPECT_NE(read("preview_video.json").find("preview video"), std::string::npos) << read("preview_video.json");
  EXPECT_NE(read("ended.json").find("3 entries"), std::string::npos) << read("ended.json");
  EXPECT_EQ(read("ended.json").find("ListPlayer"), std::string::npos) << read("ended.json");
  for (const char* png : {"preview_video.png", "preview_picture.png", "list_lake.png", "list_sky.png"}) {
    EXPECT_TRUE(fs::exists(work / png)) << png;
    const fs::path kept = fs::path(ORB_BINARY_DIR) / "managers-pictures" / "list";
    fs::create_directories(kept);
    if (fs::exists(work / png)) fs::copy_file(work / png, kept / png, fs::copy_options::overwrite_existing);
  }
}

// The pictures of the screens, in English and in German (kept in the build's folder for review).
TEST_F(ManagersJourney, PicturesInEnglishAndGerman) {
  for (uint16_t language : {0, 1}) {
    SCOPED_TRACE(language);
    if (language) saveMenuLanguage(root, language);
    putJpeg("hdd", "lake.jpg", 160, 120);
    std::string output;
    ASSERT_EQ(run("shots.script", &output, 120), 0) << output;
    const fs::path kept = fs::path(ORB_BINARY_DIR) / "managers-pictures" / (language ? "ge" : "en");
    fs::create_directories(kept);
    for (const char* png : {"shot_editor.png", "shot_timers.png", "shot_recordings.png", "shot_disk.png"}) {
      ASSERT_TRUE(fs::exists(work / png)) << png;
      fs::copy_file(work / png, kept / png, fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
