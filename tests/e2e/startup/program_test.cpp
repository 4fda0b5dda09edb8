// The receiver program itself, headless in an empty folder: --help starts nothing, and SIGTERM during
// start-up ends it in order (the flash store written back) without the resource-image question.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs the program in `folder` without a display; `whenSeen`, once that text has been printed, is
// where the signal is sent (none: it runs to its end).
ProgramRun runProgram(const fs::path& folder, const char* argument, const std::string& whenSeen = "", int signal = 0) {
  int pipeFds[2];
  ProgramRun run;
  if (pipe(pipeFds) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    if (chdir(folder.c_str()) != 0) _exit(126);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execl(ORB_PROGRAM, ORB_PROGRAM, argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  bool sent = whenSeen.empty();
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    run.output.append(buffer, size_t(n));
    if (!sent && run.output.find(whenSeen) != std::string::npos) {
      kill(pid, signal);
      sent = true;
    }
  }
  close(pipeFds[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("orbiscope-program-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(Program, HelpTellsHowToRunItAndStartsNothing) {
  ProgramRun run = runProgram(folder, "--help");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.output.rfind("usage: orbiscope", 0), 0u) << run.output;
  EXPECT_TRUE(fs::is_empty(folder)) << "a receiver was started in the current folder";
  run = runProgram(folder, "--verbose");
  EXPECT_EQ(WEXITSTATUS(run.status), 2) << run.output;
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(Program, SigtermShutsDownInOrderWithoutTheQuestion) {
  fs::create_directories(folder / "mhp");
  std::ofstream(folder / "mhp/fs_flash").close();  // an empty file: a fresh store, written back at the end
  // The key map is printed once the signals are watched, before start-up runs.
  ProgramRun run = runProgram(folder, nullptr, "Keys (PC key", SIGTERM);
  ASSERT_TRUE(WIFEXITED(run.status)) << "killed by a signal:\n" << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("SIGTERM: shutting down"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("[MESSAGE BOX]"), std::string::npos) << run.output;
  EXPECT_EQ(fs::file_size(folder / "mhp/fs_flash"), 1024u * 1024u);
  // A missing graphics archive is reported like the others.
  EXPECT_NE(run.output.find("resources: data/graphics.zip is missing"), std::string::npos) << run.output;
}

}  // namespace
