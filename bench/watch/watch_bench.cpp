// bench_watch: boots the receiver headless on the stream set (the build's receiver root with its
// channel list and streams, copied into a fresh folder), puts a channel on air, waits until its
// picture runs, then measures the CPU time of the whole process while watching and how far the sound
// is from the picture. Channel 1 is an SD service (MPEG-2 with MPEG audio), channel 2 an HD one
// (H.264 with AC-3). Goals: under 25 % of a core for SD, under 60 % for HD, sound within 40 ms.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/system/shell.h"
#include "broadcast/tv/tv_control.h"
#include "devices/decoder/audio_live.h"
#include "devices/decoder/video_live.h"
#include "host/message_box.h"
#include "host/root.h"

namespace {

// The run's settings, filled by parse before the shell starts and read by the measuring thread
// afterwards; channels holds channel numbers, not list positions, and a --channel flag replaces
// both defaults with one.
struct Options {
  std::vector<int> channels = {1, 2};
  double seconds = 10;
  int settleMs = 2000;
};
Options g_options;
// Exit status of the measurements: stays 0 unless some channel shows no picture, misses its CPU
// goal, drifts past 40 ms or gives no offset sample; main returns it only when the shell itself
// exits with 0.
int g_result = 0;

// User plus system time of the whole process, so the decoding and shell threads count along with
// this one; the difference of two calls gives the CPU spent in between.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Polls every 50 ms until the condition holds or the deadline passes; the condition is tested
// before the deadline each round, so a success found just after a slow sleep still counts.
template <class F>
bool waitFor(F condition, int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Scans TV list 0 for the first channel with that number and tunes it on the main input; false
// when no channel has the number or the selection is refused.
bool tune(int number) {
  for (int i = 0; i < tvListSize(0); ++i) {
    RecordRef<Channel> c = tvListAt(0, i);
    if (c && c->number == number) return bool(tvSelectChannel(c.get(), kTvMain, 0, true));
  }
  return false;
}

void watch(int number) {
  // 25 shown pictures within 30 s count as a running picture; only then do the settle and the
  // measuring window start.
  if (!tune(number) || !waitFor([] { return video_liveStats(0).shown >= 25; }, 30)) {
    std::printf("channel %d: no picture\n", number);
    g_result = 1;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(g_options.settleMs));
  // Counters are taken after the settle, so the shown, dropped and played figures below cover only
  // the window, not the start-up.
  const VideoLiveStats v0 = video_liveStats(0);
  const AudioLiveStats a0 = audio_liveStats();
  const double cpu0 = cpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  int64_t worst = 0, sum = 0, samples = 0;
  while (std::chrono::steady_clock::now() - wall0 < std::chrono::duration<double>(g_options.seconds)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int64_t offset = 0;
    // Samples where no offset is available are skipped; they neither count nor widen the worst
    // value.
    if (!audio_liveOffsetMs(&offset)) continue;
    // The worst is taken on the magnitude, sound early or late, while sum keeps the sign so the
    // mean shows the direction.
    worst = std::max(worst, offset < 0 ? -offset : offset);
    sum += offset, ++samples;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  // CPU seconds per wall second: 2.4 s of CPU over a 10 s window gives 0.24, that is 24 % of a
  // core.
  const double load = (cpuSeconds() - cpu0) / wall;
  const VideoLiveStats v = video_liveStats(0);
  const AudioLiveStats a = audio_liveStats();
  // A picture wider than 720 pixels is judged HD: 1920 wide gets the 60 % goal, 720 wide the 25 %
  // goal.
  const bool hd = v.width > 720;
  const double goal = hd ? 0.60 : 0.25;
  std::printf("\nchannel %d: %s %dx%d, sound %s, over %.1f s after a %d ms settle:\n", number, v.codec, v.width,
              v.height, a.codec, wall, g_options.settleMs);
  std::printf("  CPU seconds per wall second   %8.3f  (%.1f %% of a core; goal under %.0f %%)\n", load, load * 100,
              goal * 100);
  std::printf("  pictures shown / dropped      %8lld / %lld  (%.1f a second)\n",
              static_cast<long long>(v.shown - v0.shown), static_cast<long long>(v.dropped - v0.dropped),
              double(v.shown - v0.shown) / wall);
  std::printf("  sound blocks played           %8lld\n", static_cast<long long>(a.played - a0.played));
  if (samples)
    std::printf("  A/V offset (sound late)       mean %lld ms, worst %lld ms of %lld samples (goal within 40 ms)\n",
                static_cast<long long>(sum / samples), static_cast<long long>(worst), static_cast<long long>(samples));
  else
    std::printf("  A/V offset                    not measured (no sound on the picture's clock)\n");
  // Each ratio is measured over goal, so values above 1 miss it: a load of 0.24 against 0.25 gives
  // 0.96.
  std::printf("ratios (ours / goal, lower is better):\n  %-40s / %-40s = %8.4f\n", "watching CPU per wall second",
              hd ? "60 % of a core" : "25 % of a core", load / goal);
  if (samples) std::printf("  %-40s / %-40s = %8.4f\n", "worst A/V offset", "40 ms", double(worst) / 40.0);
  // A window with no offset sample fails too, since the sound goal could not be checked.
  if (load > goal || (samples && worst > 40) || !samples) g_result = 1;
}

// Runs on its own thread so the shell keeps serving the receiver while it watches; the close
// request at the end is what lets shell_run in main return.
void measure() {
  for (int number : g_options.channels) watch(number);
  std::fflush(stdout);
  shell_requestClose();
}

// Called by the shell once it has started; detached, since main waits on shell_run, not on this
// thread.
void started() { std::thread(measure).detach(); }

// Stands in for a user at every message box: yes/no questions get No, any other box gets Ok, so no
// dialog blocks the headless run.
BoxAnswer answerNo(const char*, const char*, BoxButtons buttons, void*) {
  return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

// Each option takes the next argument as its value; an unknown word or a flag without a value
// rejects the whole line, and non-numeric values parse to 0 and then fail the range check at the
// end.
bool parse(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      g_options.seconds = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--settle") && i + 1 < argc) {
      g_options.settleMs = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--channel") && i + 1 < argc) {
      g_options.channels = {std::atoi(argv[++i])};
    } else {
      return false;
    }
  }
  return g_options.seconds > 0 && g_options.settleMs >= 0 && g_options.channels[0] > 0;
}

// A fresh receiver root with the build's archives, channel list and streams.
std::filesystem::path makeRoot() {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/orbiscope-watch-XXXXXX";
  if (!mkdtemp(pattern)) return {};
  const fs::path root = pattern, built = fs::path(ORB_BINARY_DIR) / "root";
  fs::create_directories(root / "data");
  for (const fs::directory_entry& e : fs::directory_iterator(built / "data"))
    fs::copy_file(e.path(), root / "data" / e.path().filename());
  // Both archives are unpacked into data beside the copied files, quietly overwriting; a failing
  // unzip gives the empty path, which main reports.
  for (const char* archive : {"default.zip", "preload.zip"}) {
    const std::string command =
        "unzip -qo '" + (built / "data" / archive).string() + "' -d '" + (root / "data").string() + "'";
    if (std::system(command.c_str()) != 0) return {};
  }
  // The streams are linked, not copied, from the build's root.
  fs::create_directory_symlink(built / "streams", root / "streams");
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  if (!parse(argc, argv)) {
    std::printf(
        "usage: bench_watch [--channel N] [--seconds S] [--settle MS]\n"
        "Boots the receiver headless on the stream set, puts channel N (default: 1, the SD service,\n"
        "then 2, the HD one) on air, waits MS (default 2000) once its picture runs, then reports the\n"
        "CPU use and the sound's offset from the picture over S seconds (default 10).\n");
    return 2;
  }
  const std::filesystem::path root = makeRoot();
  if (root.empty()) {
    std::printf("cannot make a receiver root from %s/root\n", ORB_BINARY_DIR);
    return 1;
  }
  // The root, the box answerer and the start hook are all in place before shell_run, which blocks
  // until the shell closes.
  host_setRoot(root.string());
  host_setMessageBoxAnswerer(answerNo, nullptr);
  shell_setStartedHook(started);
  int code = shell_run(DisplayKind::Headless);
  std::filesystem::remove_all(root);
  // A non-zero shell status wins over the measurements' result; bad arguments have already exited
  // with 2.
  return code != 0 ? code : g_result;
}
