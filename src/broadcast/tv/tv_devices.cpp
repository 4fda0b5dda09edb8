/*
 * Implements TvDevices over the simulated tuner, SI manager and front panel, chooses which devices
 * and hooks are in use, and implements TvMutex with its deferred hook calls. tvDevices returns the
 * devices given to tvSetDevices, or else the single DeviceTv built on first use. Hooks are copied
 * in and out under g_hooksLock. TvMutex::lock takes the store lock before its recursive mutex and
 * counts holds per thread. When a thread's count falls back to zero, unlock runs the calls that
 * tvAfterUnlock queued meanwhile, so those calls never run with a TV lock held.
 */
#include "broadcast/tv/tv_devices.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "broadcast/si/si_manager.h"
#include "broadcast/tv/tv_internal.h"
#include "devices/demux/demux.h"
#include "devices/panel/front_panel.h"
#include "devices/tuner/stream_table.h"
#include "devices/tuner/tuner.h"
#include "store/config/config.h"
#include "store/records/repository.h"

namespace {

// Over the simulated tuner (one stream file per input), the SI manager and the front panel. A
// locked tuner reports level 200, quality 90 and no errors; the read-back keeps the requested FEC.
class DeviceTv : public TvDevices {
 public:
  // Opens the tuners once and converts the request into tuner parameters. For an input in range it
  // records the stream file the simulated tuner serves for that frequency and selector. A tune
  // that does not lock stores "" and returns -1.
  int tune(int input, const TuneRequest& request) override {
    openTuners();
    TuneParams params;
    tuneToParams(request, 0, &params);
    if (tuner_tune(input, &params) != 0) return -1;
    bool locked = tuner_status(input) == kTunerLocked;
    if (input >= 0 && input < kTunerMax) {
      const char* file = locked ? tuner_streamFile(params.frequency, tunerInputType(input), params.selector) : nullptr;
      std::lock_guard guard(filesLock_);
      files_[input] = file ? file : "";
    }
    return locked ? 0 : -1;
  }
  int moveDish(int, const TuneRequest&) override { return 0; }
  TvSignal signal(int input) override { return locked(input) ? TvSignal{200, 90, 0} : TvSignal{}; }
  bool locked(int input) override { return tuner_status(input) == kTunerLocked; }
  int lockedFec(int) override { return -1; }
  // The recorded file is cleared for inputs in range only, but SI acquisition is stopped and the
  // demux stream is detached for any input.
  void release(int input) override {
    if (input >= 0 && input < kTunerMax) {
      std::lock_guard guard(filesLock_);
      files_[input].clear();
    }
    siStartInput(input, false);
    demux_setStreamOf(input, nullptr);
  }
  void siStart(int input) override { siStartInput(input, true); }
  int siMonitor(int serviceId, int input) override {
    return siMonitorService(serviceId, tvMonitoredTableChanged, input);
  }
  // The table is freed at once, because only whether siGetPmt returned one matters.
  bool pmtSeen(int serviceId, int input) override {
    SiTable* pmt = siGetPmt(serviceId, input);
    siFreeTable(pmt);
    return pmt != nullptr;
  }
  void frontPanelChannel(int number, const char* name) override { fp_showChannel(number, name); }
  void frontPanelText(const char* text) override { fp_showText(text); }
  void frontPanelStop() override { fp_showStandby(0); }
  void avCommand(int command) override { std::printf("\n\t[AV] command %d\n", command); }
  void powerDown() override { std::printf("fp_power_down()\n"); }
  void setTunerConfiguration(int value) override { tuner_setConnection(value); }
  void setAntennaSupply(int) override {}
  void pipPosition(int, int) override {}

  // Copied under filesLock_ because tune and release rewrite files_ from other threads.
  std::string file(int input) {
    std::lock_guard guard(filesLock_);
    return input >= 0 && input < kTunerMax ? files_[input] : std::string();
  }

 private:
  std::once_flag opened_;
  std::mutex filesLock_;
  std::string files_[kTunerMax];
  void openTuners() {
    // call_once runs this only once per process, even when tunes run at the same time. Inputs
    // whose type is 0 open as satellite, and the count is capped at kTunerMax so it fits types.
    std::call_once(opened_, [] {
      if (tuner_status(0) >= 0) return;  // someone else opened them
      int types[kTunerMax];
      int count = std::min(tunerInputCount(), kTunerMax);
      for (int i = 0; i < count; ++i) types[i] = tunerInputType(i) ? tunerInputType(i) : kFrontEndSatellite;
      tuner_open(count, types);
      RecordRef<Configuration> c = configGet();
      tuner_setConnection(c ? c->tunerConfiguration : 0);
    });
  }
};

std::atomic<TvDevices*> g_devices{nullptr};
std::mutex g_hooksLock;
TvHooks g_hooks;

// How many TvMutex locks this thread holds, and the hook calls waiting for the last to go.
thread_local int t_held = 0;
thread_local std::vector<std::function<void()>> t_deferred;

DeviceTv& deviceTv() {
  static DeviceTv devices;
  return devices;
}

}  // namespace

TvDevices* tvDefaultDevices() { return &deviceTv(); }

std::string tvTunedFile(int input) { return deviceTv().file(input); }

void tvSetDevices(TvDevices* devices) { g_devices = devices; }

TvDevices* tvDevices() {
  TvDevices* d = g_devices.load();
  return d ? d : tvDefaultDevices();
}

void tvSetHooks(const TvHooks& hooks) {
  std::lock_guard guard(g_hooksLock);
  g_hooks = hooks;
}

TvHooks tvHooks() {
  std::lock_guard guard(g_hooksLock);
  return g_hooks;
}

// The store lock comes first: the channel database calls TV control (a transport leaving the live
// lists) with it held, and TV control reads the database with its own lock held.
void TvMutex::lock() {
  storeLock();
  lock_.lock();
  ++t_held;
}

bool TvMutex::try_lock() {
  // When the recursive mutex is busy, the store lock is given back, so a failed try leaves nothing
  // held.
  if (!storeTryLock()) return false;
  if (!lock_.try_lock()) {
    storeUnlock();
    return false;
  }
  ++t_held;
  return true;
}

void TvMutex::unlock() {
  lock_.unlock();
  storeUnlock();
  // Deferred calls run only at the outermost unlock, after both locks are released. A call may
  // queue further calls through tvAfterUnlock; moving the vector out first lets those land in a
  // fresh t_deferred, and the loop repeats until none remain.
  if (--t_held > 0) return;
  while (!t_deferred.empty()) {
    std::vector<std::function<void()>> calls = std::move(t_deferred);
    t_deferred.clear();
    for (auto& call : calls) call();
  }
}

// For example, a call made while one lock is held (t_held 1) waits for the matching unlock; a call
// made with none held runs now.
void tvAfterUnlock(std::function<void()> fn) {
  if (t_held > 0)
    t_deferred.push_back(std::move(fn));
  else
    fn();
}

// The hook is read when the deferred call runs, not when it is queued.
void tvNotice(int notice, int argument) {
  tvAfterUnlock([=] {
    if (auto post = tvHooks().notice) post(notice, argument);
  });
}
