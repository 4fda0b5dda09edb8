// The scripted remote against a fresh receiver root made from the build's resource archives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/remote_test.h"

namespace {

namespace fs = std::filesystem;

using Remote = RemoteTest;

TEST_F(Remote, BootShowsTheLoadingScreenOverTheLogo) {
  ASSERT_TRUE(fs::exists(root / "data/logo.zip")) << "the build's root has no logo";
  std::string output;
  EXPECT_EQ(run("boot.script", &output), 0) << output;
  EXPECT_GT(fs::file_size(work / "startup.png"), 1000u);
  std::string json = read("startup.json");
  EXPECT_NE(json.find("\"inputEnabled\": true"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"name\": \"key input\""), std::string::npos) << json;
  // Broadcast text decodes in the running receiver: a field in ISO/IEC 8859-5, and case folding.
  EXPECT_NE(json.find("\"text\": {\"decoded\": \"Москва\", \"foldsCase\": true, \"tellsApart\": true}"),
            std::string::npos)
      << json;
  EXPECT_NE(output.find("input enabled "), std::string::npos) << output;

  // Every named pool and the total report bytes in use and peak; the two planes are held.
  std::map<std::string, std::pair<long long, long long>> pools;
  size_t at = json.find("\"pools\": {");
  ASSERT_NE(at, std::string::npos) << json;
  for (at += 10; json[at] == '"';) {
    size_t close = json.find('"', at + 1);
    long long inUse = -1, peak = -1;
    if (close == std::string::npos ||
        std::sscanf(json.c_str() + close + 1, ": {\"inUse\": %lld, \"peak\": %lld}", &inUse, &peak) != 2)
      break;
    pools[json.substr(at + 1, close - at - 1)] = {inUse, peak};
    at = json.find('}', close) + 1;
    at += json.compare(at, 2, ", ") == 0 ? 2 : 0;
  }
  EXPECT_EQ(pools.size(), 60u) << json;
  for (const auto& [name, usage] : pools) EXPECT_LE(usage.first, usage.second) << name;
  EXPECT_GE(pools["CORE_GRAPHICS"].first, 2 * 720 * 576 * 4);
  EXPECT_GE(pools["TOTAL"].first, pools["CORE_GRAPHICS"].first);
  EXPECT_GE(pools["TOTAL"].second, pools["CORE_GRAPHICS"].second);
}

TEST_F(Remote, LoadingTexts) {
  if (!fs::exists(root / "data/fonts.zip")) GTEST_SKIP() << "the build's root has no fonts.zip yet";
  std::string output;
  // Without the application, whose screens cover the loading screen once it is shown.
  EXPECT_EQ(run("loading_texts.script", &output, 60, "--no-root"), 0) << output;
}

// Archives that are there but cannot be read: one line for each, and one per system font.
TEST_F(Remote, DamagedArchivesAreNamedAtStartUp) {
  for (const char* archive : {"resources.zip", "logo.zip", "fonts.zip"})
    std::ofstream(root / "data" / archive, std::ios::trunc) << "PK\x03\x04 not an archive";
  std::string output;
  EXPECT_EQ(run("damaged_resources.script", &output), 0) << output;
  for (const char* line :
       {"resources: data/resources.zip is damaged: broadcast text cannot be decoded\n",
        "resources: data/fonts.zip is damaged: no system fonts from it, texts stay blank\n",
        "resources: system font of 36 pixels not loaded\n", "resources: system font of 24 pixels not loaded\n",
        "resources: system font of 18 pixels not loaded\n", "resources: data/logo.zip is damaged: no boot logo\n"})
    EXPECT_NE(output.find(line), std::string::npos) << line << output;
}

TEST_F(Remote, KeysBeforeInputIsEnabledProduceNothing) {
  std::string output;
  EXPECT_EQ(run("early_keys.script", &output), 0) << output;
}

TEST_F(Remote, CloseWithYesRunsTheBuilder) {
  fs::path builder = root / "buildResImg";
  std::ofstream(builder) << "#!/bin/sh\necho image > image.done\n";
  ::chmod(builder.c_str(), 0755);
  std::string output;
  EXPECT_EQ(run("close.script", &output), 0) << output;
  EXPECT_TRUE(fs::exists(root / "image.done"));
  EXPECT_NE(output.find("[MESSAGE BOX] Information: Process build image was completed"), std::string::npos) << output;
}

// A builder that cannot be started: the error box, then a normal shutdown that writes the flash image
// back, and the error number as the receiver's exit code.
TEST_F(Remote, ABuilderThatCannotStartStillShutsDownNormally) {
  fs::path builder = root / "buildResImg";
  std::ofstream(builder) << "#!/bin/sh\necho image > image.done\n";
  ::chmod(builder.c_str(), 0644);
  fs::create_directories(root / "mhp");
  std::ofstream(root / "mhp/fs_flash").flush();
  std::string output;
  EXPECT_EQ(run("close.script", &output), 0) << output;
  EXPECT_NE(output.find("[MESSAGE BOX] Error: Build resource image failed with error 13: Permission denied"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("receiver exit code 13"), std::string::npos) << output;
  EXPECT_EQ(fs::file_size(root / "mhp/fs_flash"), 1024u * 1024u);
  EXPECT_FALSE(fs::exists(root / "image.done"));
}

// A failing step fails the run (status 1); a malformed script is refused before the receiver boots
// (status 2).
TEST_F(Remote, FailingAndMalformedScripts) {
  struct Case {
    const char* script;
    int status;
    const char* says;
  } cases[] = {
      {"wait-until started timeout 30000\nexpect keys 5\n", 1, "2: FAILED: does not hold"},
      {"wait-until keys 1 timeout 100\n", 1, "1: FAILED: timed out after 100 ms"},
      {"wait 10\nfly away\n", 2, "line 2: unknown step \"fly\""},
      {"press NoSuchKey\n", 2, "line 1: unknown key \"NoSuchKey\""},
      {"expect keys\n", 2, "line 1: keys N"},
      {"clock 2024-13-01 00:00:00\n", 2, "line 1: usage: clock"},
      {"close\nexpect keys 0\n", 2, "line 2: no step may follow close"},
  };
  for (const Case& c : cases) {
    std::ofstream(work / "case.script") << c.script;
    std::string command =
        "cd '" + work.string() + "' && '" ORB_REMOTE "' --root root --script case.script --timeout 60 > out.txt 2>&1";
    int status = std::system(command.c_str());
    std::string output = read("out.txt");
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.script << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.script << output;
  }
}

}  // namespace
