#pragma once
// A fixture for the end-to-end journeys: a fresh work folder for every test, holding a receiver root
// ("root") with the build's resource archives, and the scripted remote run in it. A passing test
// removes its folder; a failing one leaves it for a look and names it.
// The test target defines ORB_REMOTE (the remote program) and ORB_SCRIPTS (the scripts' folder).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

class RemoteTest : public ::testing::Test {
 protected:
  // The build's archives copied into root/data (those the build has made).
  explicit RemoteTest(std::initializer_list<const char*> archives = {"resources.zip", "graphics.zip", "logo.zip",
                                                                     "fonts.zip"})
      : archives_(archives) {}

  void SetUp() override {
    // A new folder each time: a folder left by an earlier failing test is never reused.
    std::string pattern = (std::filesystem::temp_directory_path() / "orbiscope-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
    work = pattern;
    root = work / "root";
    std::filesystem::create_directories(root / "data");
    std::filesystem::path built = std::filesystem::path(ORB_BINARY_DIR) / "root/data";
    for (const char* archive : archives_)
      if (std::filesystem::exists(built / archive))
        std::filesystem::copy_file(built / archive, root / "data" / archive);
  }
  void TearDown() override {
    if (work.empty()) return;
    if (HasFailure()) {
      std::printf("work folder kept: %s\n", work.c_str());
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
  }

  // Runs the remote in the work folder on a script of ORB_SCRIPTS; its exit status, with its output
  // appended to *output. A run longer than `timeoutSeconds` fails. `options` are further remote options.
  int run(const char* script, std::string* output, int timeoutSeconds = 60, const char* options = "") const {
    std::string command = "cd '" + work.string() + "' && '" ORB_REMOTE "' --root root --script '" ORB_SCRIPTS "/" +
                          script + "' --timeout " + std::to_string(timeoutSeconds) + " " + options + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output->append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The build's default database and preloaded channels unpacked into root/data as record files, and
  // the stream set as it was built linked at root/streams.
  void addBuiltChannelsAndStreams() {
    std::filesystem::path built = std::filesystem::path(ORB_BINARY_DIR) / "root";
    for (const char* archive : {"default.zip", "preload.zip"}) {
      std::string command =
          "unzip -qo '" + (built / "data" / archive).string() + "' -d '" + (root / "data").string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::filesystem::create_directory_symlink(built / "streams", root / "streams");
  }
  // A file of the work folder, whole; empty when missing.
  std::string read(const std::filesystem::path& name) const {
    std::ifstream file(work / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  std::filesystem::path work, root;

 private:
  std::vector<const char*> archives_;
};
