// The on-screen manager in the headless receiver on the stream set, with the channels restored from
// the preload archive: it is the root, it carries the receiver into standby and back, and it tells a
// lost signal after its debounce.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  std::string output;
  ASSERT_EQ(run("standby.script", &output), 0) << output;
  const std::string on = read("on.json"), standby = read("standby.json"), woken = read("woken.json");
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
  // The screens' pools are back where they were: objects and texts as before standby, and every pool
  // after a second round as after the first (the first wake starts the front-panel clock's ticks).
  const std::string again = read("again.json");
  for (const char* pool : {"FTA APPLICATION OBJECT", "FTA APPLICATION RESOURCES"})
    EXPECT_EQ(inUse(woken, pool), inUse(on, pool)) << pool;
  for (const char* pool : {"FTA APPLICATION", "FTA APPLICATION OBJECT", "FTA APPLICATION RESOURCES"})
    EXPECT_EQ(inUse(again, pool), inUse(woken, pool)) << pool;
}

TEST_F(OsdJourney, ALostSignalShowsItsNoticeAfterTheDebounceAndItGoesWhenTheSignalReturns) {
  std::string output;
  ASSERT_EQ(run("no_signal.script", &output), 0) << output;
  const std::string lost = read("no_signal.json"), back = read("back.json");
  EXPECT_NE(lost.find("\"notice\": {\"shown\": 24, \"text\": \"No signal\""), std::string::npos) << lost;
  EXPECT_NE(back.find("\"notice\": {\"shown\": -1"), std::string::npos) << back;
  EXPECT_NE(back.find("\"number\": 9"), std::string::npos) << back;
}

}  // namespace
