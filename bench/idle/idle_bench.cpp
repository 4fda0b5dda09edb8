// bench_idle: boots the receiver headless (or in its window, under a display such as xvfb-run) in a
// receiver root, lets it settle once the message loop runs, then measures the CPU time of the whole
// process over an idle stretch (no key, nothing drawn). Prints CPU seconds per wall second and
// context switches per second against the goal of 1 % of one core.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/system/shell.h"
#include "host/message_box.h"
#include "host/root.h"

namespace {

constexpr double kGoal = 0.01;  // CPU seconds per wall second

struct Options {
  std::string root = ORB_BINARY_DIR "/root";
  double seconds = 10;
  int settleMs = 1000;
  bool window = false;
};
Options g_options;

struct Sample {
  std::chrono::steady_clock::time_point wall;
  double cpuSeconds;
  long switches;  // voluntary and involuntary: each one is the process going to sleep or being put aside
};

Sample sample() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return {std::chrono::steady_clock::now(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
          usage.ru_nvcsw + usage.ru_nivcsw};
}

void measure() {
  std::this_thread::sleep_for(std::chrono::milliseconds(g_options.settleMs));
  Sample before = sample();
  std::this_thread::sleep_for(std::chrono::duration<double>(g_options.seconds));
  Sample after = sample();
  double wall = std::chrono::duration<double>(after.wall - before.wall).count();
  double load = (after.cpuSeconds - before.cpuSeconds) / wall;
  std::printf("\nidle receiver (%s, root %s), %.1f s after a %d ms settle:\n", g_options.window ? "window" : "headless",
              g_options.root.c_str(), wall, g_options.settleMs);
  std::printf("  CPU seconds per wall second   %8.5f  (%.3f %% of a core)\n", load, load * 100);
  std::printf("  context switches per second   %8.1f\n", double(after.switches - before.switches) / wall);
  std::printf("ratios (ours / goal, lower is better):\n  %-40s / %-40s = %8.4f\n", "idle CPU per wall second",
              "1 % of a core", load / kGoal);
  std::fflush(stdout);
  shell_requestClose();
}

void started() { std::thread(measure).detach(); }

// The close question would wait for a click in the window: answer it here.
BoxAnswer answerNo(const char*, const char*, BoxButtons buttons, void*) {
  return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

bool parse(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--root") && i + 1 < argc)
      g_options.root = argv[++i];
    else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
      g_options.seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--settle") && i + 1 < argc)
      g_options.settleMs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--window"))
      g_options.window = true;
    else
      return false;
  }
  return g_options.seconds > 0 && g_options.settleMs >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!parse(argc, argv)) {
    std::printf(
        "usage: bench_idle [--root DIR] [--seconds S] [--settle MS]\n"
        "Boots the receiver headless in DIR (default: this build's receiver root), waits MS\n"
        "(default 1000) once it idles, then reports its CPU use over S seconds (default 10).\n");
    return 2;
  }
  host_setRoot(g_options.root);
  host_setMessageBoxAnswerer(answerNo, nullptr);
  shell_setStartedHook(started);
  return shell_run(g_options.window ? DisplayKind::Window : DisplayKind::Headless);
}
