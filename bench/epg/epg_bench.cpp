// A week of EIT schedule for a 12-service multiplex (made here, one section per three-hour segment)
// as transport-stream packets: through our demultiplexer and SI manager into the section store and
// on into the event tables (events with their texts decoded), against libdvbpsi decoding the same
// packets into EIT tables with the same descriptors. The memory benchmark prints the peak pool bytes
// of holding that week.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "broadcast/epg/epg_table.h"
#include "broadcast/si/si_manager.h"
#include "common/ratio_main.h"
#include "devices/demux/demux.h"
#include "dvbpsi_eit_ref.h"
#include "runtime/pool.h"
#include "runtime/process.h"
#include "runtime/text/charset_tables.h"
#include "runtime/time/clock.h"
#include "support/eit_week.h"

namespace {

constexpr uint32_t kMidnight = 1700006400;
constexpr int kServices = 12;

// Latin-1 code pages without the resource archive: the texts are ASCII anyway.
int32_t latinTables(const char* member, void* dst, int32_t capacity) {
  auto* out = static_cast<uint8_t*>(dst);
  for (int32_t i = 0; i < capacity / 2; ++i) {
    int u = std::string(member) == kCharsetIsoMember ? 0xA0 + i % kCharsetIsoBlock : i;
    out[2 * i] = static_cast<uint8_t>(u), out[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
  return capacity;
}

void quietClock(int) {}

// Each section starts a packet of PID 0x0012 (pointer field 0); the rest of the last packet is stuffing.
// The loop is sent twice, as a broadcast repeats it: libdvbpsi hands on a table when its sections come
// round again, the SI store keeps the first copy of each section.
const std::vector<uint8_t>& weekStream() {
  static std::vector<uint8_t> ts = [] {
    std::vector<uint8_t> out;
    uint8_t cc = 0;
    std::vector<eit::Bytes> sections = eit::weekSchedule(kServices, kMidnight);
    for (size_t i = 0, n = sections.size(); i < n; ++i) sections.push_back(sections[i]);
    for (const eit::Bytes& s : sections)
      for (size_t at = 0, first = 1; at < s.size(); first = 0) {
        uint8_t p[188];
        p[0] = 0x47, p[1] = static_cast<uint8_t>((first ? 0x40 : 0) | 0x00), p[2] = 0x12;
        p[3] = static_cast<uint8_t>(0x10 | (cc++ & 15));
        size_t head = first ? 5 : 4;
        if (first) p[4] = 0;
        size_t n = std::min(s.size() - at, 188 - head);
        std::copy(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + n), p + head);
        std::fill(p + head + n, p + 188, 0xFF);
        out.insert(out.end(), p, p + 188);
        at += n;
      }
    return out;
  }();
  return ts;
}

void setUp() {
  static bool ready = [] {
    process_init();
    clock_setListener(quietClock);
    charset_setTableLoader(latinTables);
    return true;
  }();
  (void)ready;
}

// The week through the demultiplexer into the store, then into an event table; the events held.
int parseWeek(EpgTable* table) {
  siStartInput(0, true);
  siSetScheduleWanted(true, 0, true);
  const auto& ts = weekStream();
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) demux_processPacket(0, ts.data() + at);
  int events = 0;
  for (int s = 0; s < kServices; ++s) {
    SiTable* sections = siGetScheduleOfService(0x100 + s, 0);
    events += epgTable_addSections(table, sections);
    siFreeTable(sections);
  }
  return events;
}

void BM_EpgWeek_Ours(benchmark::State& state) {
  setUp();
  int events = 0;
  for (auto _ : state) {
    EpgTable* table = epgTable_new();
    events = parseWeek(table);
    epgTable_delete(table);
  }
  siStartInput(0, false);
  state.counters["events"] = events;
  if (events != kServices * 7 * 48) state.SkipWithError("events missing");
}

void BM_EpgWeek_Libdvbpsi(benchmark::State& state) {
  const auto& ts = weekStream();
  int events = 0;
  for (auto _ : state) events = dvbpsi_eit_ref_decode(ts.data(), ts.size());
  state.counters["events"] = events;
  if (events != kServices * 7 * 48) state.SkipWithError("events missing");
}

// Holds the week (sections in the store, events in the table) and reports the pools' peak.
void BM_EpgWeek_Memory(benchmark::State& state) {
  setUp();
  weekStream();
  int64_t peak = 0, siman = 0, epg = 0;
  for (auto _ : state) {
    for (int pool = 0; pool < kPoolCount; ++pool) pool_clearStats(pool);
    EpgTable* table = epgTable_new();
    parseWeek(table);
    peak = 0;
    for (int pool = 0; pool < kPoolCount; ++pool) peak += pool_stats(pool).bytesPeak;
    siman = pool_stats(POOL_SIMAN).bytesInUse, epg = pool_stats(POOL_SIMAN_EPG).bytesInUse;
    epgTable_delete(table);
    siStartInput(0, false);
  }
  state.counters["peak_pool_bytes"] = static_cast<double>(peak);
  state.counters["store_bytes"] = static_cast<double>(siman);
  state.counters["event_bytes"] = static_cast<double>(epg);
  std::printf(
      "week of %d services: peak pool bytes %lld (%.1f MiB; sections %.1f MiB, events %.1f MiB), "
      "budget 32 MiB\n",
      kServices, static_cast<long long>(peak), peak / 1048576.0, siman / 1048576.0, epg / 1048576.0);
}

}  // namespace

BENCHMARK(BM_EpgWeek_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EpgWeek_Libdvbpsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EpgWeek_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);
ORB_BENCH_RATIO(BM_EpgWeek_Ours, BM_EpgWeek_Libdvbpsi);
ORB_BENCH_RATIO_MAIN()
