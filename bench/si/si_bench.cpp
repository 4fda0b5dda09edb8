// The SI path on the real captures: every packet of a capture through our demultiplexer and SI
// manager (tables stored, then handed out) against libdvbpsi decoding the same tables from the same
// file; and the demultiplexer's packets per second on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "broadcast/si/si_manager.h"
#include "common/ratio_main.h"
#include "devices/demux/demux.h"
#include "dvbpsi_ref.h"
#include "runtime/process.h"
#include "runtime/time/clock.h"

namespace {

const char* const kCaptures[] = {"rai-dtt-italy.ts", "france2-dtt.ts", "animal-planet-hd.ts"};

// The captures' folder: $ORB_CAPTURES_DIR when set, else the one the build was configured with.
std::string capturesDir() {
  const char* dir = std::getenv("ORB_CAPTURES_DIR");
  return dir && *dir ? dir : ORB_CAPTURES_DIR;
}

std::string capturePath(int index) { return capturesDir() + "/" + kCaptures[index]; }

const std::vector<uint8_t>& capture(int index) {
  static std::vector<uint8_t> files[3];
  std::vector<uint8_t>& data = files[index];
  if (data.empty()) {
    std::string path = capturePath(index);
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      uint8_t buffer[65536];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
      std::fclose(f);
    }
  }
  return data;
}

void notFound(benchmark::State& state, int index) {
  std::string message = "capture not found: " + capturePath(index) + " (set ORB_CAPTURES_DIR to its folder)";
  state.SkipWithError(message.c_str());
}

void quietClock(int) {}

void setUp() {
  static bool ready = [] {
    process_init();
    clock_setListener(quietClock);
    return true;
  }();
  (void)ready;
}

void feed(const std::vector<uint8_t>& data) { demux_processPackets(0, data.data(), data.size() / 188); }

void BM_SiCapture_Ours(benchmark::State& state) {
  setUp();
  const auto& data = capture(static_cast<int>(state.range(0)));
  if (data.empty()) return notFound(state, static_cast<int>(state.range(0)));
  state.SetLabel(kCaptures[state.range(0)]);
  for (auto _ : state) {
    siStartInput(0, true);
    siSetScheduleWanted(true, 0, true);
    feed(data);
    siFreeTable(siGetPat(0));
    siFreeTable(siGetSdt(0));
    siFreeTable(siGetNit(0));
  }
  siStartInput(0, false);
}

void BM_SiCapture_Libdvbpsi(benchmark::State& state) {
  const auto& data = capture(static_cast<int>(state.range(0)));
  if (data.empty()) return notFound(state, static_cast<int>(state.range(0)));
  state.SetLabel(kCaptures[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(dvbpsi_ref_decode(data.data(), data.size()));
}

// Packets per second through the filter walk with the filters of a tuning (PAT, SDT, NIT, CAT, EIT).
void BM_Demux_Packets(benchmark::State& state) {
  setUp();
  const auto& data = capture(0);
  if (data.empty()) return notFound(state, 0);
  siStartInput(0, true);
  for (auto _ : state) feed(data);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.size() / 188));
  siStartInput(0, false);
}

}  // namespace

BENCHMARK(BM_SiCapture_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiCapture_Libdvbpsi)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demux_Packets)->Unit(benchmark::kMillisecond);
ORB_BENCH_RATIO(BM_SiCapture_Ours / 0, BM_SiCapture_Libdvbpsi / 0);
ORB_BENCH_RATIO(BM_SiCapture_Ours / 1, BM_SiCapture_Libdvbpsi / 1);
ORB_BENCH_RATIO(BM_SiCapture_Ours / 2, BM_SiCapture_Libdvbpsi / 2);
ORB_BENCH_RATIO_MAIN()
