// A channel key while watching, on the stream set: from the key press until the channel bar of the
// next channel is drawn and flushed to the screen, against a memcpy of the whole screen. The change of
// channel itself goes on in TV control's task after the bar shows (bench_tv measures it); the target
// here is one frame (20 ms) for the key to the flushed bar. Both sides are reported in nanoseconds.
#include <filesystem>
#include <thread>

#include "app/channelbar/channelbar_register.h"
#include "app/osd/osd_manager.h"
#include "app/viewing/view_states_register.h"
#include "broadcast/tv/tv_control.h"
#include "common/headless_screen.h"
#include "common/ratio_main.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "gui/core/key_hook.h"
#include "gui/core/keys.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "host/root.h"
#include "runtime/input/input.h"
#include "runtime/time/clock.h"
#include "store/channels/database.h"
#include "store/config/config.h"
#include "store/records/repository.h"

namespace {

namespace fs = std::filesystem;

// A receiver root with the built resources, the default database, the preloaded channels and the
// stream set; the on-screen manager on a headless screen, watching the first channel.
struct World {
  std::string root;
  HeadlessScreen screen;

  World() {
    char pattern[] = "/tmp/orbiscope-bench-viewing-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    const fs::path built = fs::path(ORB_BINARY_DIR) / "root";
    fs::create_directories(fs::path(root) / "data");
    fs::create_directory_symlink(built / "streams", fs::path(root) / "streams");
    for (const fs::directory_entry& e : fs::directory_iterator(built / "data"))
      if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(root) / "data" / e.path().filename());
    host_setRoot(root);
    if (!databaseRestoreAll("data/default.zip") || !repositoryRestore("data/preload.zip", "Channel")) std::abort();
    repositoryCloseAll();
    configGet();
    clock_setListener([](int) {});
    resInit();
    themeStart(0);
    channelBar_register();
    viewStates_register();
    power_setOn(1);
    if (!tvControl() || !appGetOSDManager()) std::abort();
    GuiLockGuard lock;
    desktopShowAndFocus(desktopGet(), appGetOSDManager());
  }
  ~World() {
    osdManagerDestroy();
    tvShutdown();
    looksShutdown();
    themeShutdown();
    resShutdown();
    repositoryCloseAll();
    fs::remove_all(root);
  }
};

void waitChange() {
  while (tvChanging()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BM_ChannelKeyToFlushedBar(benchmark::State& state) {
  static World world;
  KeyEvent press{KEY_PRESSED, 0, uint16_t(kKeyChUp)}, release{KEY_RELEASED, 0, uint16_t(kKeyChUp)};
  for (auto _ : state) {
    // The key is taken and the bar of the next channel painted and flushed before the hook returns.
    if (!keyHook(&press)) state.SkipWithError("key not taken");
    state.PauseTiming();
    keyHook(&release);
    waitChange();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_ChannelKeyToFlushedBar)->Iterations(40)->UseRealTime();
BENCHMARK(BM_Memcpy)->UseRealTime();
ORB_BENCH_RATIO(BM_ChannelKeyToFlushedBar / iterations : 40 / real_time, BM_Memcpy / real_time);
ORB_BENCH_RATIO_MAIN()
