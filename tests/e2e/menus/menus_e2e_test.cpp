// The main menu in the headless receiver, reached with MENU from watching TV: every item of this build
// opens its screen and EXIT comes back, items whose screen the build lacks open nothing; the OSD
// time-out set on its page and the menu language set on the language page are kept across a restart
// and in effect (German texts, the channel bar's time-out), and the picture format of the TV settings
// is the decoders' at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/root.h"
#include "store/config/config.h"
#include "store/records/repository.h"
#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class MainMenuJourney : public RemoteTest {
 protected:
  uint8_t storedOsdTime() {
    host_setRoot(root.string());
    RecordRef<Configuration> c = configGet();
    const uint8_t time = c ? c->osdTime : 0;
    c = RecordRef<Configuration>();
    repositoryCloseAll();
    host_setRoot(".");
    return time;
  }
  // With ORB_KEEP_SCREENS set, the screenshots of a run are copied there, named with `suffix`.
  void keepScreens(const std::string& suffix) {
    const char* keep = std::getenv("ORB_KEEP_SCREENS");
    if (!keep) return;
    std::filesystem::create_directories(keep);
    for (const auto& entry : std::filesystem::directory_iterator(work))
      if (entry.path().extension() == ".png")
        std::filesystem::copy_file(entry.path(),
                                   std::filesystem::path(keep) / (entry.path().stem().string() + suffix + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
  }
  // `barTicks`: the channel bar's time-out in 100 ms ticks, from the OSD time-out stored before the run.
  // `aspectAfter`: the aspect ratio the TV settings page stores (one step left of the stored one).
  void journey(const char* mainMenuText, int barTicks, uint8_t osdTimeAfter, int aspectAfter,
               const std::string& suffix) {
    std::string output;
    ASSERT_EQ(run("menus.script", &output, 180), 0) << output;
    keepScreens(suffix);
    const std::string bar = read("bar.json");
    EXPECT_TRUE(has(bar, "\"timeout\": " + std::to_string(barTicks) + ",")) << bar;
    const std::string menu = read("main-menu.json");
    EXPECT_TRUE(has(menu, R"("class": "MainMenu", )")) << menu;
    EXPECT_TRUE(has(menu, mainMenuText)) << menu;
    const std::string after = read("after-items.json");
    // Each screen opened from the menu is gone again.
    for (const char* closed : {"ChManager", "TimerManager", "PVRManagerExt"})
      EXPECT_FALSE(has(after, std::string("\"class\": \"") + closed + "\"")) << after;
    EXPECT_EQ(storedOsdTime(), osdTimeAfter);
    const std::string format = read("tv-format.json");
    EXPECT_TRUE(has(format, "\"format\": {\"standard\": 0, \"aspect\": " + std::to_string(aspectAfter) + ","))
        << format;
    const std::string barAfter = read("bar-after.json");
    EXPECT_TRUE(has(barAfter, "\"timeout\": " + std::to_string(osdTimeAfter * 10) + ",")) << barAfter;
  }
};

TEST_F(MainMenuJourney, EveryItemTheOsdTimeoutAndTheLanguageKeptAcrossRestarts) {
  addBuiltChannelsAndStreams();
  saveMenuLanguage(root, 0);
  // The OSD time-out goes from 3 s four steps on to 7 s.
  journey(
      R"("text": "Channel manager | Recordings | Timers | Tools | System settings | Parental control | Installation")",
      30, 7, 1, "_en");
  // German chosen on the language page is stored and its texts are in use at once.
  std::string output;
  ASSERT_EQ(run("language.script", &output, 60), 0) << output;
  keepScreens("_en");
  std::filesystem::remove(work / "language.png");  // an English page: not kept again with the German ones
  const std::string language = read("language.json");
  EXPECT_TRUE(has(language, R"("menuLanguage": 1, "code": "ge", "bundle": "ge")")) << language;
  // Restarted: German texts, the bar hides after the 7 s kept, and the same four steps start from 7 s
  // and wrap past 10 s to 1 s.
  journey(
      R"("text": "Kanalverwaltung | Aufnahmen | Timer | Werkzeuge | Systemeinstellungen | Jugendschutz | Installation")",
      70, 1, 0, "_ge");
}

// A locked channel and a rating limit set in the menus: zapping to the channel holds it and asks the
// PIN, a wrong PIN keeps it held, zapping away ends the hold, and the right PIN lets it play.
class ParentalJourney : public MainMenuJourney {
 protected:
  void journey(uint16_t language, const std::string& suffix) {
    addBuiltChannelsAndStreams();
    saveMenuLanguage(root, language);
    std::string output;
    ASSERT_EQ(run("parental.script", &output, 180), 0) << output;
    keepScreens(suffix);
    for (const char* name : {"before-zap.json", "away.json", "granted.json"})
      EXPECT_TRUE(has(read(name), R"("held": 0,)")) << name << read(name);
    const std::string held = read("held.json");
    EXPECT_FALSE(has(held, R"("held": 0,)")) << held;
    EXPECT_TRUE(has(held, R"("number": 2,)")) << held;
    // Held: the main picture's decoder does not run; granted, it does.
    EXPECT_TRUE(has(held, R"({"output": 0, "started": 0,)")) << held;
    EXPECT_TRUE(has(read("granted.json"), R"({"output": 0, "started": 1,)")) << read("granted.json");
    EXPECT_TRUE(has(read("audio.json"), R"("class": "AudioSettings", )")) << read("audio.json");
    host_setRoot(root.string());
    RecordRef<Configuration> c = configGet();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->channelLock, 1);
    EXPECT_EQ(c->parentalLimit, 4u);
    c = RecordRef<Configuration>();
    repositoryCloseAll();
    host_setRoot(".");
  }
};

TEST_F(ParentalJourney, ALockedChannelAsksThePinWhenZappedTo) { journey(0, "_en"); }
TEST_F(ParentalJourney, ALockedChannelAsksThePinWhenZappedToInGerman) { journey(1, "_ge"); }

}  // namespace
