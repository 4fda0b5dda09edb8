// The readers: one task per tuner loops over that tuner's stream file for ever, unpaced, with a short
// sleep every 256 packets so that it leaves the rest of the machine some room. The time sections of
// each loop after the first are moved on by the loop's length, so the stream's time never goes back.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "devices/demux/demux_internal.h"
#include "devices/demux/loop_clock.h"

namespace {

struct DemuxStream {
  std::mutex lock;
  FILE* file = nullptr;
  std::string path;
  bool changed = false;
  LoopClock clock;
};

// The readers run until the process ends: their state is never destroyed under them.
DemuxStream* const g_streams = new DemuxStream[kDemuxStreams];

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Skips to the next sync byte and reads the rest of that packet; false at the end of the file.
bool resync(FILE* file, uint8_t* packet) {
  int c;
  while ((c = std::fgetc(file)) != EOF && c != 0x47) {
  }
  if (c == EOF) return false;
  packet[0] = 0x47;
  return std::fread(packet + 1, 1, 187, file) == 187;
}

enum class Read { None, Packet, Wrapped };

// The next packet of the stream, handling a stream change and the wrap at the end of the file.
Read nextPacket(int tuner, uint8_t* packet) {
  DemuxStream& s = g_streams[tuner];
  std::lock_guard lock(s.lock);
  if (!s.file) return Read::None;
  if (s.changed) {
    std::printf("demux: New stream: %s\n", s.path.c_str());
    std::fflush(stdout);
    s.changed = false;
    demux_resetStreamFilters(tuner);
  }
  if (std::fread(packet, 1, 188, s.file) == 188) {
    if (packet[0] == 0x47 || (std::fseek(s.file, -187, SEEK_CUR), resync(s.file, packet))) {
      s.clock.onPacket(packet);
      return Read::Packet;
    }
  }
  // End of the file (or a torn last packet): start over. Sections in progress end here too, so no
  // section is ever completed with bytes from the start of the file.
  std::fseek(s.file, 0, SEEK_SET);
  demux_resetStreamFilters(tuner);
  if (!resync(s.file, packet)) return Read::None;
  s.clock.onWrap();
  s.clock.onPacket(packet);
  return Read::Wrapped;
}

void readerLoop(int tuner) {
  uint8_t packet[188];
  for (unsigned count = 1;; ++count) {
    Read r = nextPacket(tuner, packet);
    if (r == Read::None) {
      demux_checkTimeouts(tuner);
      sleepMs(100);
      continue;
    }
    if (demux_allocatedCount() == 0) {
      sleepMs(1);
      continue;
    }
    demux_processPacket(tuner, packet);
    if (count % 256 == 0) sleepMs(1);
  }
}

}  // namespace

// Called for every packet: the static's guard is one load once it is set up.
DemuxTable& demux_table() {
  static DemuxTable* const table = new DemuxTable;
  return *table;
}

namespace {

// The readers start with the first stream request: a program that only hands packets in itself
// (benchmarks, fuzzing) runs no thread besides its own.
void startReaders() {
  static const bool started = [] {
    demux_table();
    for (int i = 0; i < kDemuxStreams; ++i) std::thread(readerLoop, i).detach();
    return true;
  }();
  (void)started;
}

}  // namespace

std::atomic<DemuxClock> g_clock{nullptr};

void demux_setClock(DemuxClock clock) { g_clock = clock; }

// The coarse monotonic clock: millisecond time-outs need no more, and it costs a fraction of the
// precise one on every packet.
int64_t demux_elapsedMs() {
  if (DemuxClock clock = g_clock.load(std::memory_order_relaxed)) return clock();
  static const int64_t start = [] {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 - start;
}

int demux_streamOfOwner(int32_t owner) { return owner >= 0 && owner < kDemuxStreams ? owner : 0; }

int demux_setStream(const char* path) { return demux_setStreamOf(0, path); }

int demux_setStreamOf(int tuner, const char* path) {
  if (tuner < 0 || tuner >= kDemuxStreams) return -1;
  startReaders();
  DemuxStream& s = g_streams[tuner];
  std::lock_guard lock(s.lock);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (!path) return -1;
  s.file = std::fopen(path, "rb");
  if (!s.file) return -1;
  s.path = path;
  s.changed = true;
  s.clock = LoopClock{};
  return fileno(s.file);
}
