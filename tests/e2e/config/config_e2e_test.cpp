// The headless receiver starts in the language its configuration names, and keeps it across restarts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/root.h"
#include "store/config/config.h"

namespace {

namespace fs = std::filesystem;

class ConfiguredReceiver : public ::testing::Test {
 protected:
  void SetUp() override {
    work = fs::temp_directory_path() / ("config-e2e-" + std::to_string(::getpid()));
    root = work / "root";
    fs::remove_all(work);
    fs::create_directories(root / "data");
    fs::path built = fs::path(ORB_BINARY_DIR) / "root/data";
    for (const char* archive : {"resources.zip", "fonts.zip", "logo.zip"})
      if (fs::exists(built / archive)) fs::copy_file(built / archive, root / "data" / archive);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(work);
  }
  // Runs the remote in the work folder; its exit status, with its output in *output.
  int run(const char* script, std::string* output) {
    std::string command = "cd '" + work.string() + "' && '" ORB_REMOTE "' --root root --script '" ORB_SCRIPTS "/" +
                          script + "' --timeout 60 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output->append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string dump() const {
    std::ifstream in(work / "config.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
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
  fs::path work, root;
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
