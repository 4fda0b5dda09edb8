/*
 * Keeps the state of up to kTunerMax simulated tuners in one table guarded by a single mutex.
 * tuner_open sets the count and front-end types, and tuner_setConnection must follow before any
 * tune succeeds. Tuning looks the stream up, maps its path with host_mapPath and hands it to the
 * demultiplexer stream of the same index; the tuner is locked when that open succeeds. Status
 * callbacks run after the mutex is released. tuner_acquire and tuner_release share one busy flag
 * across all tuners.
 */
#include "devices/tuner/tuner.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "devices/demux/demux.h"
#include "devices/tuner/stream_table.h"
#include "host/root.h"

namespace {

// lowBand is 1 when the last tuned frequency was below kTunerLowBandLimit.
struct Tuner {
  uint32_t frequency = 0;
  TunerStatusCallback callback = nullptr;
  int frontEndType = kFrontEndSatellite;
  int status = kTunerNotLocked;
  int lowBand = 0;
};

std::mutex g_lock;
Tuner g_tuners[kTunerMax];
int g_count = 0;
bool g_connectionSet = false;
int g_connectionType = 0;
bool g_busy = false;

// Index check against the open count; after tuner_close every index fails.
bool isOpen(int tuner) { return tuner >= 0 && tuner < g_count; }

}  // namespace

int tuner_open(int count, const int* frontEndTypes) {
  if (count < 1 || count > kTunerMax || !frontEndTypes) return -1;
  std::lock_guard lock(g_lock);
  g_count = count;
  // Resets each opened tuner, which clears its callback. frontEndTypes must hold count entries.
  for (int i = 0; i < count; ++i) g_tuners[i] = Tuner{0, nullptr, frontEndTypes[i], kTunerNotLocked, 0};
  return 0;
}

void tuner_close() {
  std::lock_guard lock(g_lock);
  g_count = 0;
  g_connectionSet = false;
  g_busy = false;
}

int tuner_setConnection(int type) {
  std::lock_guard lock(g_lock);
  if (g_count == 0) return -1;
  g_connectionSet = true;
  g_connectionType = type;
  return 0;
}

int tuner_tune(int tuner, const TuneParams* params) {
  TunerStatusCallback callback;
  int status;
  {
    std::lock_guard lock(g_lock);
    if (!isOpen(tuner) || !params) return -1;
    if (!g_connectionSet) {
      std::printf("\n\n\n\tSET CONNECTION WASN'T CALLED  !!!!!!!!!!!!\n\n\n");
      return -1;
    }
    Tuner& t = g_tuners[tuner];
    // Example: 10719000 gives 0 and 10600000 gives 1. The test ignores the front-end type, so a
    // cable frequency such as 459000000 gives 0.
    t.lowBand = params->frequency < kTunerLowBandLimit ? 1 : 0;
    t.frequency = params->frequency;
    // Detaches the previous stream first, so a failed lookup or open leaves no stale stream
    // attached.
    demux_setStreamOf(tuner, nullptr);
    const char* file = tuner_streamFile(params->frequency, t.frontEndType, params->selector);
    std::string path = file ? host_mapPath(file) : std::string();
    bool opened = !path.empty() && demux_setStreamOf(tuner, path.c_str()) >= 0;
    if (!opened) demux_setStreamOf(tuner, nullptr);
    t.status = opened ? kTunerLocked : kTunerNotLocked;
    status = t.status;
    callback = t.callback;
  }
  // Called outside the lock, so the callback may call tuner functions again without deadlocking on
  // the non-recursive mutex.
  if (callback) callback(tuner, status);
  return 0;
}

int tuner_frequency(int tuner, uint32_t* value) {
  std::lock_guard lock(g_lock);
  if (!isOpen(tuner) || !value) return -1;
  *value = g_tuners[tuner].frequency / 1000;
  return 0;
}

int tuner_status(int tuner) {
  std::lock_guard lock(g_lock);
  return isOpen(tuner) ? g_tuners[tuner].status : -1;
}

int tuner_lowBand(int tuner) {
  std::lock_guard lock(g_lock);
  return isOpen(tuner) ? g_tuners[tuner].lowBand : -1;
}

int tuner_setStatusCallback(int tuner, TunerStatusCallback callback) {
  std::lock_guard lock(g_lock);
  if (!isOpen(tuner)) return -1;
  g_tuners[tuner].callback = callback;
  return 0;
}

// Delivers a caller-given status without storing it, so tuner_status does not change.
int tuner_notify(int tuner, int status) {
  TunerStatusCallback callback;
  {
    std::lock_guard lock(g_lock);
    if (!isOpen(tuner)) return -1;
    callback = g_tuners[tuner].callback;
  }
  if (callback) callback(tuner, status);
  return 0;
}

int tuner_acquire() {
  std::lock_guard lock(g_lock);
  // A second acquire fails instead of counting. tuner_close also clears the flag.
  if (g_busy) return -1;
  g_busy = true;
  return 0;
}

int tuner_release() {
  std::lock_guard lock(g_lock);
  if (!g_busy) return -1;
  g_busy = false;
  return 0;
}
