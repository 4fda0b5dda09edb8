// remote: boots the receiver in a receiver root (headless unless --window), plays a script against it
// and exits non-zero when a step fails.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "app/app_register.h"
#include "app/system/shell.h"
#include "app/system/system_init.h"
#include "ci_probe.h"
#include "config_probe.h"
#include "gui/theme/resources.h"
#include "guide_probe.h"
#include "host/process_end.h"
#include "host/root.h"
#include "monkey.h"
#include "observer.h"
#include "osd_probe.h"
#include "pvr_probe.h"
#include "script.h"
#include "search_probe.h"
#include "slots_probe.h"
#include "store/config/config.h"
#include "store/config/configuration.h"
#include "store/records/repository.h"
#include "test_table.h"
#include "text_fit.h"
#include "text_probe.h"
#include "timers_probe.h"
#include "tv_probe.h"
#include "video_probe.h"
#include "viewing_steps.h"
#include "widget_probe.h"

namespace {

// Initialised during static initialisation, before main runs, so the input-enabled report measures
// from about the process start.
const auto kProcessStart = std::chrono::steady_clock::now();

void usage() {
  std::printf(
      "usage: remote --root DIR --script FILE [--window] [--timeout SECONDS] [--no-root] [--inputs T,T]\n"
      "              [--language CODE] [--skin N] [--text-fit FILE]\n"
      "Boots the receiver in the receiver root DIR, runs the script (FILE, or - for standard input) and\n"
      "closes the window when the script ends (answering No unless the script queued an answer).\n"
      "Exit status: 0 when every step succeeded, 1 when a step failed, 2 on bad usage or time-out.\n"
      "--window shows the receiver's window (needs a display); --timeout ends a hung run (default 120).\n"
      "--no-root boots the system without the application (start-up alone: loading screen and logo stay).\n"
      "--inputs gives the tuner inputs the types of another build (1 satellite, 2 cable, 4 terrestrial).\n"
      "--language stores the menu language CODE (en, ge, fr, es, it, ...) in the root's configuration\n"
      "before the receiver starts. --skin starts with skin N of the build (0 the dark default, 1 the light\n"
      "Daylight skin, 2-8 the other colour sets) instead of the platform's. --text-fit writes the\n"
      "text-fit report to FILE: every text drawn cut (\"...\") or outside its widget, by screenshot.\n"
      "--monkey SEED --keys FIRST END --report FILE [--answer-limit MS] plays keys FIRST..END-1 of the seed's\n"
      "random sequence instead of a script (tools/monkey runs it); a key not answered within MS (1000)\n"
      "fails the run; exit status 3 when the program left before the end.\n\n%s",
      script_help().c_str());
}

// "-" reads the whole of standard input. Any other path fails only when the file cannot be opened.
bool readSource(const std::string& path, std::string* source) {
  std::stringstream buffer;
  if (path == "-") {
    buffer << std::cin.rdbuf();
  } else {
    std::ifstream file(path);
    if (!file) return false;
    buffer << file.rdbuf();
  }
  *source = buffer.str();
  return true;
}

// The platform profile the receiver starts with, changed by the options before it starts.
ConfigProfile& startProfile() {
  // Built from buildProfile on first use and then shared. --inputs and --skin both edit this one
  // profile and each hands the whole of it to configSetProfile, so when both are given, both
  // changes reach the receiver.
  static ConfigProfile profile = buildProfile();
  return profile;
}

// Writes the menu language into the root's configuration, as the language setting does.
bool storeMenuLanguage(const std::string& code) {
  int32_t index = 0;
  while (index < kMenuLanguageCount && code != resLanguageCode(index)) index++;
  if (index == kMenuLanguageCount) return false;
  Configuration* c = configCopy();
  if (!c) return false;
  c->menuLanguage = uint16_t(index);
  // Only a return of 1 from configStore counts as stored; the copy is deleted either way.
  const bool stored = configStore(c) == 1;
  object_delete(c);
  // Runs before the receiver boots, so the repositories this write used are closed again first.
  repositoryCloseAll();
  return stored;
}

}  // namespace

int main(int argc, char** argv) {
  // Every probe registers its sections and conditions here, before any argument is read or the
  // receiver runs.
  app_register();
  textProbe_register();
  widgetProbe_register();
  configProbe_register();
  tvProbe_register();
  timersProbe_register();
  slotsProbe_register();
  pvrProbe_register();
  testTable_register();
  viewing_register();
  videoProbe_register();
  osdProbe_register();
  searchProbe_register();
  guideProbe_register();
  ciProbe_register();
  std::string root, scriptPath, language, textFitPath;
  bool window = false;
  bool monkey = false;
  MonkeyRun monkeyRun;
  long timeoutSeconds = 120;
  // An option missing its value fails its own test and falls through to the unknown-argument
  // branch, which exits with status 2.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg == "--root" && i + 1 < argc) {
      root = argv[++i];
    } else if (arg == "--script" && i + 1 < argc) {
      scriptPath = argv[++i];
    } else if (arg == "--no-root") {
      // Takes effect at once: with no root builder the shell boots the system without the
      // application.
      shell_setRootBuilder(nullptr);
    } else if (arg == "--window") {
      window = true;
    } else if (arg == "--inputs" && i + 1 < argc) {
      // The tuner inputs' types of another build (1 satellite, 2 cable, 4 terrestrial), e.g. "1,2".
      ConfigProfile& profile = startProfile();
      std::istringstream types(argv[++i]);
      std::string type;
      // The count restarts at 0 and at most four types are kept. For example, "1,2" gives two
      // inputs of types 1 and 2, and a fifth entry is ignored. Text that strtol cannot read
      // becomes type 0.
      for (profile.inputCount = 0; profile.inputCount < 4 && std::getline(types, type, ',');)
        profile.inputTypes[profile.inputCount++] = int(std::strtol(type.c_str(), nullptr, 10));
      configSetProfile(&profile);
    } else if (arg == "--skin" && i + 1 < argc) {
      const long skin = std::strtol(argv[++i], nullptr, 10);
      // Text that is not a number reads as 0 and so passes as skin 0.
      if (skin < 0 || skin > 8) {
        std::fprintf(stderr, "remote: --skin takes 0 to 8\n");
        return 2;
      }
      startProfile().colourTheme = uint8_t(skin);
      configSetProfile(&startProfile());
    } else if (arg == "--language" && i + 1 < argc) {
      language = argv[++i];
    } else if (arg == "--text-fit" && i + 1 < argc) {
      textFitPath = argv[++i];
    } else if (arg == "--monkey" && i + 1 < argc) {
      monkey = true;
      monkeyRun.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--keys" && i + 2 < argc) {
      monkeyRun.first = std::strtoull(argv[++i], nullptr, 10);
      monkeyRun.end = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--answer-limit" && i + 1 < argc) {
      monkeyRun.answerLimitMs = int(std::strtol(argv[++i], nullptr, 10));
    } else if (arg == "--report" && i + 1 < argc) {
      monkeyRun.report = argv[++i];
    } else if (arg == "--timeout" && i + 1 < argc) {
      timeoutSeconds = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "remote: unknown argument %s (see --help)\n", arg.c_str());
      return 2;
    }
  }
  std::string source;
  if (monkey) {
    if (root.empty() || monkeyRun.report.empty()) {
      std::fprintf(stderr, "remote: --monkey needs --root and --report (see --help)\n");
      return 2;
    }
    // The monkey plays no script: the parsed source is empty, and "-" only names it in messages.
    scriptPath = "-";
    source = "";
  } else if (root.empty() || scriptPath.empty()) {
    std::fprintf(stderr, "remote: --root and --script are required (see --help)\n");
    return 2;
  }
  if (!monkey && !readSource(scriptPath, &source)) {
    std::fprintf(stderr, "remote: cannot read %s\n", scriptPath.c_str());
    return 2;
  }
  // The script is parsed and checked before the root is set or written, so a faulty script exits
  // with status 2 and leaves the root untouched.
  std::vector<ScriptLine> lines = script_parse(source);
  std::string error;
  if (!script_check(lines, &error)) {
    std::fprintf(stderr, "remote: %s: %s\n", scriptPath.c_str(), error.c_str());
    return 2;
  }
  host_setRoot(root);
  // The language goes into the root's configuration, so it needs host_setRoot first and must be
  // stored before shell_run boots the receiver.
  if (!language.empty() && !storeMenuLanguage(language)) {
    std::fprintf(stderr, "remote: cannot store the menu language %s (codes: en ge fr es it pt tk ar sv cs sk)\n",
                 language.c_str());
    return 2;
  }
  if (!textFitPath.empty() && !textFit_start(textFitPath)) {
    std::fprintf(stderr, "remote: cannot write %s\n", textFitPath.c_str());
    return 2;
  }
  // Installed before the player thread starts, so the keys and message boxes are recorded from the
  // first step on.
  observer().install();

  bool passed = false;
  int monkeyResult = 0;
  // The script plays on its own thread while shell_run drives the receiver on this one. passed and
  // monkeyResult are read only after join.
  std::thread player([&] {
    bool closed = false;
    if (monkey) {
      monkeyResult = monkey_play(monkeyRun);
      passed = monkeyResult == 0;
    } else {
      passed = script_run(lines, &closed);
    }
    // When the script did not close the window itself, a Close event is injected so shell_run
    // returns and join can finish.
    if (!closed) shell_inject(HostEvent{HostEvent::Close});
  });
  // A hung run is ended from a detached thread. After the time-out it prints the failure and
  // leaves with status 2 through _Exit, with no further cleanup.
  std::thread([timeoutSeconds] {
    std::this_thread::sleep_for(std::chrono::seconds(timeoutSeconds));
    std::printf("[remote] FAILED: no end after %ld s\n", timeoutSeconds);
    std::fflush(stdout);
    std::_Exit(2);
  }).detach();

  int code = shell_run(window ? DisplayKind::Window : DisplayKind::Headless);
  player.join();
  textFit_finish();
  auto enabled = system_inputEnabledAt();
  // A default time_point means input was never enabled, and then no line is printed.
  if (enabled != std::chrono::steady_clock::time_point{})
    std::printf(
        "[remote] input enabled %lld ms after process start\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(enabled - kProcessStart).count()));
  std::printf("[remote] %s (receiver exit code %d)\n", passed ? "passed" : "FAILED", code);
  // Status 3 when the monkey reported that the program left; otherwise 0 for a pass and 1 for a
  // failure. For example, a monkey result of 1 gives 1.
  host_endProcess(monkeyResult == 3 ? 3 : passed ? 0 : 1);
}
