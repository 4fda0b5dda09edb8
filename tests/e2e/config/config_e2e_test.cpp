// The headless receiver starts in the language its configuration names, and keeps it across restarts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/menu_language.h"
#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the configuration test; it hands the three archives to RemoteTest and reads the dump
// that each script run leaves.
class ConfiguredReceiver : public RemoteTest {
 protected:
  ConfiguredReceiver() : RemoteTest({"resources.zip", "fonts.zip", "logo.zip"}) {}
  // Reread on every call, so the message after a failed check shows the file from the latest run.
  std::string dump() const { return read("config.json"); }
};

TEST_F(ConfiguredReceiver, AConfigurationSavedInGermanIsStillGermanAfterARestart) {
  std::string output;
  ASSERT_EQ(run("english.script", &output), 0) << output;
  EXPECT_NE(dump().find("\"configuration\": {\"menuLanguage\": 0, \"code\": \"en\", \"bundle\": \"en\", "
                        "\"cancel\": \"Cancel\"}"),
            std::string::npos)
      << dump();
  // The English run must leave the configuration file behind before the language is changed in it.
  ASSERT_TRUE(fs::exists(root / "data/Configuration.dat")) << "made on the first start";

  saveMenuLanguage(root, 1);
  // Two German starts in a row: the second shows that the stored language survives a restart.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    output.clear();
    ASSERT_EQ(run("german.script", &output), 0) << output;
    EXPECT_NE(dump().find("\"configuration\": {\"menuLanguage\": 1, \"code\": \"ge\", \"bundle\": \"ge\", "
                          "\"cancel\": \"Abbrechen\"}"),
              std::string::npos)
        << dump();
  }
  // Checked once, after both German starts.
  EXPECT_FALSE(fs::exists(root / "data/Configuration.dat.bad"));
}

}  // namespace
