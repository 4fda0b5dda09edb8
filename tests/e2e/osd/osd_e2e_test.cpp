// The on-screen manager in the headless receiver on the stream set, with the channels restored from
// the preload archive: it is the root, it carries the receiver into standby and back, and it tells a
// lost signal after its debounce.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/root.h"
#include "store/config/config.h"
#include "store/records/repository.h"
#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

// The bytes a pool has in use in a dump.
long long inUse(const std::string& dump, const std::string& pool) {
  const std::string key = "\"" + pool + "\": {\"inUse\": ";
  const size_t at = dump.find(key);
  return at == std::string::npos ? -1 : std::stoll(dump.substr(at + key.size()));
}

class OsdJourney : public RemoteTest {
 protected:
  // Keeps a screenshot of the work folder in the build tree (osd_screens/) for a look at it.
  void keepScreen(const std::string& name, const std::string& as) const {
    const fs::path shots = fs::path(ORB_BINARY_DIR) / "osd_screens";
    fs::create_directories(shots);
    std::error_code ignored;
    fs::copy_file(work / name, shots / as, fs::copy_options::overwrite_existing, ignored);
  }

  // The stream set linked file by file, so that a journey can take one of its files away.
  void SetUp() override {
    RemoteTest::SetUp();
    addBuiltChannelsAndStreams();
    fs::path built = fs::read_symlink(root / "streams");
    fs::remove(root / "streams");
    for (const auto& entry : fs::recursive_directory_iterator(built)) {
      fs::path relative = fs::relative(entry.path(), built);
      if (entry.is_directory())
        fs::create_directories(root / "streams" / relative);
      else
        fs::create_symlink(entry.path(), root / "streams" / relative);
    }
  }
};

TEST_F(OsdJourney, PowerPutsTheReceiverInStandbyAndWakesItOnTheStartUpChannel) {
  // Updates come from the USB store here, so waking runs no broadcast check: the pools compared below
  // are about standby and wake alone (the update journey covers the start-up check).
  host_setRoot(root.string());
  Configuration* config = configCopy();
  ASSERT_NE(config, nullptr);
  config->update.mode = 9;
  ASSERT_EQ(configStore(config), 1);
  object_delete(config);
  repositoryCloseAll();
  host_setRoot(".");
  std::string output;
  ASSERT_EQ(run("standby.script", &output), 0) << output;
  const std::string on = read("on.json"), standby = read("standby.json"), woken = read("woken.json");
  keepScreen("indicator.png", "indicator.png");
  keepScreen("standby.png", "standby.png");
  EXPECT_NE(on.find("\"osd\": {\"root\": true, \"power\": 1, \"state\": 0"), std::string::npos) << on;
  EXPECT_NE(on.find("\"OSDManager\""), std::string::npos) << on;  // in the widget tree
  // Standby: nothing tuned, the front panel shows the time.
  EXPECT_NE(standby.find("\"power\": 0"), std::string::npos) << standby;
  EXPECT_NE(standby.find("{\"input\": 0, \"channel\": 0, \"transport\": 0, \"file\": \"\""), std::string::npos)
      << standby;
  EXPECT_NE(output.find("fp_set_time_on_lcd("), std::string::npos) << output;
  EXPECT_NE(output.find("fp_led_disable(4)"), std::string::npos) << output;
  EXPECT_NE(woken.find("\"power\": 1, \"state\": 0"), std::string::npos) << woken;
  EXPECT_NE(woken.find("\"startupFinished\": true"), std::string::npos) << woken;
  EXPECT_NE(woken.find("astra_10744.ts"), std::string::npos) << woken;
  // The screens' pools are back where they were: texts as before standby, and no pool grows in a second
  // round (the first wake starts the front-panel clock's ticks and runs the first-installation wizard,
  // which the second does not). The application pool also holds what the moment's traffic needs (it
  // was seen 48 bytes lower after the second round now and then): it may stand lower, never higher.
  const std::string again = read("again.json");
  EXPECT_EQ(inUse(woken, "FTA APPLICATION RESOURCES"), inUse(on, "FTA APPLICATION RESOURCES"));
  for (const char* pool : {"FTA APPLICATION OBJECT", "FTA APPLICATION RESOURCES"})
    EXPECT_EQ(inUse(again, pool), inUse(woken, pool)) << pool;
  EXPECT_LE(inUse(again, "FTA APPLICATION"), inUse(woken, "FTA APPLICATION"));
}

TEST_F(OsdJourney, ALostSignalShowsItsNoticeAfterTheDebounceAndItGoesWhenTheSignalReturns) {
  // In the menu language: English first, then German.
  const std::pair<uint16_t, const char*> languages[] = {{0, "No signal"}, {1, "Kein Signal"}};
  for (auto [language, text] : languages) {
    SCOPED_TRACE(text);
    saveMenuLanguage(root, language);
    fs::remove(root / "data/Tunning.dat");  // each round starts on channel 1
    std::string output;
    ASSERT_EQ(run("no_signal.script", &output), 0) << output;
    const std::string lost = read("no_signal.json"), back = read("back.json");
    EXPECT_NE(lost.find(std::string("\"notice\": {\"shown\": 24, \"text\": \"") + text + "\""), std::string::npos)
        << lost;
    EXPECT_NE(back.find("\"notice\": {\"shown\": -1"), std::string::npos) << back;
    EXPECT_NE(back.find("\"number\": 9"), std::string::npos) << back;
    keepScreen("no_signal.png", std::string("no_signal_") + (language ? "ge" : "en") + ".png");
  }
}

}  // namespace
