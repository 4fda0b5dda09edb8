// A channel change on the stream set, from the request to TV control until the decoders start on the
// new channel's PIDs (simulated tuning, real stream files, one run over many channels), against the
// time the demultiplexer needs to deliver the PAT and then the PMT of the same file after it is opened.
// The change starts the decoders from the PIDs the channel database holds, so it need not wait for the
// tables; the target is to stay under 20 ms above the table time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/tv/tv_control.h"
#include "common/ratio_main.h"
#include "devices/demux/demux.h"
#include "host/root.h"
#include "runtime/time/clock.h"
#include "store/channels/channel_db.h"
#include "store/channels/database.h"
#include "store/config/config.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The decoders of the device layer, noting when video starts on the PID a change waits for.
class TimingDecoders : public DeviceDecoderControl {
 public:
  int avStartChannel(int output, int input, const Channel& c, int track) override {
    int result = DeviceDecoderControl::avStartChannel(output, input, c, track);
    std::lock_guard guard(lock);
    if (c.videoPid == expectedPid) {
      startedAt = Clock::now();
      started = true;
      done.notify_all();
    }
    return result;
  }
  std::mutex lock;
  std::condition_variable done;
  int expectedPid = -1;
  bool started = false;
  Clock::time_point startedAt;
};

struct Sample {
  uint32_t channelId;
  uint16_t serviceId;
  std::string file;
  double ours = -1, tables = -1;
};

// A receiver root with the default database, the preloaded channels and the built stream set; the TV
// channels with video on the satellite multiplexes, ordered so that each change moves to another one.
struct World {
  std::string root;
  std::vector<Sample> samples;
  TimingDecoders decoders;

  World() {
    char pattern[] = "/tmp/orbiscope-bench-tv-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    fs::path built = fs::path(ORB_BINARY_DIR) / "root";
    fs::create_directories(fs::path(root) / "data");
    fs::create_directory_symlink(built / "streams", fs::path(root) / "streams");
    host_setRoot(root);
    fs::copy_file(built / "data/default.zip", fs::path(root) / "data/default.zip");
    fs::copy_file(built / "data/preload.zip", fs::path(root) / "data/preload.zip");
    if (!databaseRestoreAll("data/default.zip") || !repositoryRestore("data/preload.zip", "Channel")) std::abort();
    repositoryCloseAll();
    configGet();
    // The scheduler, which listens to clock changes, is not part of this program: a listener that
    // does nothing stands in, so that setting the clock from a stream does not wait for one.
    clock_setListener([](int) {});
    avSetControl(&decoders);
    if (!tvControl()) std::abort();
    std::map<uint32_t, std::vector<uint32_t>> byTransport;
    for (int i = 0; i < tvListSize(0); ++i) {
      RecordRef<Channel> c = tvListAt(0, i);
      RecordRef<Transport> t = transportById(c->transportId);
      if (c->videoPid && t && deliveryOf(t->satelliteId) == DeliverySystem::satellite)
        byTransport[c->transportId].push_back(c->serial);
    }
    for (size_t round = 0; samples.size() < 24; ++round) {
      size_t before = samples.size();
      for (auto& [transport, ids] : byTransport)
        if (round < ids.size()) samples.push_back({ids[round], channelById(ids[round])->serviceId, "", -1, -1});
      if (samples.size() == before) break;
    }
  }
  ~World() {
    tvShutdown();
    avSetControl(nullptr);
    repositoryCloseAll();
    fs::remove_all(root);
  }
};

World& world() {
  static World w;
  return w;
}

// Selects the channel and waits until its decoders start and then until the change is over.
double changeTo(World& w, Sample& s) {
  RecordRef<Channel> c = channelById(s.channelId);
  {
    std::lock_guard guard(w.decoders.lock);
    w.decoders.expectedPid = c->videoPid;
    w.decoders.started = false;
  }
  Clock::time_point t0 = Clock::now();
  tvSelectChannel(c.get(), 1, 0, false);
  double ms;
  {
    std::unique_lock guard(w.decoders.lock);
    w.decoders.done.wait(guard, [&] { return w.decoders.started; });
    ms = std::chrono::duration<double, std::milli>(w.decoders.startedAt - t0).count();
  }
  while (tvChanging() || !tvMainPath() || tvMainPath()->channelId != s.channelId)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return ms;
}

// The table reference: the PAT, then the PMT of the service, read from the file as it opens.
struct TableRead {
  std::mutex lock;
  std::condition_variable done;
  uint16_t serviceId = 0;
  int pmtPid = -1;
  bool pmt = false;
} g_read;

int g_patFilter = -1, g_pmtFilter = -1;

int startFilter(uint16_t pid, uint8_t table, int extension, DemuxCallback callback) {
  int f = demux_allocSectionFilter(0);
  SectionFilterSettings s;
  s.pid = pid;
  s.tableSelector = table;
  if (extension >= 0) {
    s.match[3] = static_cast<uint8_t>(extension >> 8), s.match[4] = static_cast<uint8_t>(extension);
    s.mask[3] = s.mask[4] = 0xFF;
  }
  demux_setFilter(f, &s);
  demux_setCallback(f, callback);
  demux_start(f);
  return f;
}

void onPmt(int, const uint8_t* section, int) {
  if (!section) return;
  std::lock_guard guard(g_read.lock);
  g_read.pmt = true;
  g_read.done.notify_all();
}

void onPat(int, const uint8_t* s, int) {
  if (!s) return;
  std::lock_guard guard(g_read.lock);
  if (g_read.pmtPid >= 0) return;
  int length = ((s[1] & 0x0F) << 8 | s[2]) + 3;
  for (int at = 8; at + 4 <= length - 4; at += 4)
    if ((s[at] << 8 | s[at + 1]) == g_read.serviceId) g_read.pmtPid = (s[at + 2] & 0x1F) << 8 | s[at + 3];
  g_read.done.notify_all();
}

double readTables(const Sample& s) {
  {
    std::lock_guard guard(g_read.lock);
    g_read.serviceId = s.serviceId;
    g_read.pmtPid = -1;
    g_read.pmt = false;
  }
  demux_setStreamOf(0, nullptr);
  g_patFilter = startFilter(0, 0x00, -1, onPat);
  Clock::time_point t0 = Clock::now();
  demux_setStreamOf(0, host_mapPath(s.file).c_str());
  int pmtPid;
  {
    std::unique_lock guard(g_read.lock);
    g_read.done.wait(guard, [] { return g_read.pmtPid >= 0; });
    pmtPid = g_read.pmtPid;
  }
  g_pmtFilter = startFilter(static_cast<uint16_t>(pmtPid), 0x02, s.serviceId, onPmt);
  double ms;
  {
    std::unique_lock guard(g_read.lock);
    g_read.done.wait(guard, [] { return g_read.pmt; });
    ms = msSince(t0);
  }
  demux_releaseOwner(0);
  demux_setStreamOf(0, nullptr);
  return ms;
}

void BM_ChannelChange_Ours(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    double total = 0;
    for (Sample& s : w.samples) {
      s.ours = changeTo(w, s);
      s.file = tvTunedFile(tvMainInput());
      total += s.ours;
    }
    state.SetIterationTime(total / 1000.0 / static_cast<double>(w.samples.size()));
  }
  state.counters["channels"] = static_cast<double>(w.samples.size());
}

void BM_ChannelChange_PatPmtDelivered(benchmark::State& state) {
  World& w = world();
  tvStop();  // the SI manager lets go of the input's filters
  for (auto _ : state) {
    double total = 0;
    for (Sample& s : w.samples) total += s.tables = readTables(s);
    state.SetIterationTime(total / 1000.0 / static_cast<double>(w.samples.size()));
  }
  double worst = -1e9;
  std::printf("\n%-8s %-34s %10s %12s %10s\n", "channel", "stream file", "ours ms", "PAT+PMT ms", "above ms");
  for (const Sample& s : w.samples) {
    worst = std::max(worst, s.ours - s.tables);
    std::printf("%-8u %-34s %10.2f %12.2f %10.2f\n", s.channelId, s.file.c_str(), s.ours, s.tables, s.ours - s.tables);
  }
  std::printf("largest time above the tables: %.2f ms (target: under 20 ms)\n\n", worst);
  state.counters["worst_above_ms"] = worst;
}

}  // namespace

BENCHMARK(BM_ChannelChange_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelChange_PatPmtDelivered)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
ORB_BENCH_RATIO(BM_ChannelChange_Ours / iterations : 1 / manual_time,
                BM_ChannelChange_PatPmtDelivered / iterations : 1 / manual_time);
ORB_BENCH_RATIO_MAIN()
