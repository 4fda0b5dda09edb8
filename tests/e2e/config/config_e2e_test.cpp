// The headless receiver starts in the language its configuration names, and keeps it across restarts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/root.h"
#include "store/config/config.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

class ConfiguredReceiver : public RemoteTest {
 protected:
  ConfiguredReceiver() : RemoteTest({"resources.zip", "fonts.zip", "logo.zip"}) {}
  std::string dump() const { return read("config.json"); }
  // Saves the menu language in the root's configuration, as the language setting does.
  void saveMenuLanguage(uint16_t index) {
    host_setRoot(root.string());
    Configuration* c = configCopy();
    ASSERT_NE(c, nullptr);
    c->menuLanguage = index;
    ASSERT_EQ(configStore(c), 1);
    object_delete(c);
    repositoryCloseAll();
    host_setRoot(".");
  }
};

TEST_F(ConfiguredReceiver, AConfigurationSavedInGermanIsStillGermanAfterARestart) {
  std::string output;
  ASSERT_EQ(run("english.script", &output), 0) << output;
  EXPECT_NE(dump().find("\"configuration\": {\"menuLanguage\": 0, \"code\": \"en\", \"bundle\": \"en\", "
                        "\"cancel\": \"Cancel\"}"),
            std::string::npos)
      << dump();
  ASSERT_TRUE(fs::exists(root / "data/Configuration.dat")) << "made on the first start";

  saveMenuLanguage(1);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    output.clear();
    ASSERT_EQ(run("german.script", &output), 0) << output;
    EXPECT_NE(dump().find("\"configuration\": {\"menuLanguage\": 1, \"code\": \"ge\", \"bundle\": \"ge\", "
                          "\"cancel\": \"Abbrechen\"}"),
              std::string::npos)
        << dump();
  }
  EXPECT_FALSE(fs::exists(root / "data/Configuration.dat.bad"));
}

}  // namespace
