// The receiver program: the receiver's window (or, without a display, a headless demonstration that
// starts, saves a picture of the screen and ends), run in the current folder as the receiver root.
// Its only option is --help. Ctrl+C and SIGTERM end it in order, as closing the window does, but
// without asking about the resource image.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/app_register.h"
#include "app/system/shell.h"
#include "graphics/files/file.h"
#include "host/display.h"
#include "host/process_end.h"
#include "host/root.h"
#include "host/termination.h"

namespace {

constexpr const char* kDemoFolder = "screenshots";
constexpr const char* kDemoPicture = "screenshots/startup.png";

void headlessDemo() {
  Display* display = display_current();
  if (!display || display->isWindow()) return;
  file_makeDirectory(kDemoFolder);
  std::string path = host_mapPath(kDemoPicture);
  if (display->savePng(path))
    std::printf("No display: ran headless. The screen after start-up is in %s\n",
                std::filesystem::absolute(path).lexically_normal().c_str());
  else
    std::printf("No display: ran headless; the screen could not be saved to %s\n", path.c_str());
  shell_requestClose();
}

constexpr const char* kUsage =
    "usage: orbiscope [--help]\n"
    "Runs the receiver in the current folder, its receiver root (data/ holds the resource, font and\n"
    "logo archives, the channel databases and the configuration; mhp/fs_flash the flash store).\n"
    "The window's keyboard is the remote control; the key map is printed at start. Without a display\n"
    "the receiver starts headless, saves the screen to screenshots/startup.png and ends.\n"
    "Closing the window asks about the resource image; Ctrl+C or SIGTERM shut down in order without\n"
    "asking.\n"
    "  --help  prints this and ends without starting the receiver\n";

void quit(int signal) {
  std::printf("%s: shutting down\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
  std::fflush(stdout);
  shell_requestQuit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 && argc == 2;
    if (!help) std::fprintf(stderr, "orbiscope: unknown argument \"%s\"\n", argv[1]);
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
  }
  app_register();
  host_watchTermination(quit);
  shell_setStartedHook(headlessDemo);
  int code = shell_run(DisplayKind::Auto);
  host_stopWatchingTermination();
  host_endProcess(code);
}
