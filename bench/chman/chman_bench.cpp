// The channel manager on 5,000 channels (4,500 TV, 500 radio): opening it (provider, table, first page
// drawn) and sorting by name (both lists renumbered through private copies), against sorting and
// numbering the same names in a plain array.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/channelbar/chman_provider.h"
#include "app/chman/chman_manager.h"
#include "app/chman/chman_numbers.h"
#include "app/chman/chman_save.h"
#include "app/chman/chman_table.h"
#include "common/headless_screen.h"
#include "common/ratio_main.h"
#include "common/themed_root.h"
#include "graphics/draw/gc.h"
#include "gui/tables/table_look.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "host/root.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

// The last kRadio of the kChannels records are radio, so the channels split into 4,500 TV and 500
// radio.
constexpr int32_t kChannels = 5000, kRadio = 500;

// The word index (i*7)%8 runs through all eight words, and (i*7919)%5000 is a permutation of
// 0..4999 because 7919 and 5000 share no factor. Every name is therefore distinct: i=0 gives "Zulu
// 0" and i=1 gives "Lima 2919". The conversion widens each ASCII byte to one UTF-16 unit.
std::u16string nameOf(int32_t i) {
  static const char* const words[] = {"Zulu", "Alpha", "Kilo", "Echo", "Golf", "Bravo", "Tango", "Lima"};
  const std::string name = std::string(words[(i * 7) % 8]) + " " + std::to_string((i * 7919) % kChannels);
  return std::u16string(name.begin(), name.end());
}

// Built once, this holds a themed root, a screen context and 5,000 Channel records with ids
// 1..5000. It also keeps their names for the array baseline.
struct World {
  HeadlessScreen screen;
  GraphicsContext* gc = nullptr;
  std::vector<std::u16string> names;
  World() {
    useBuiltTheme();
    gc = gc_newScreen();
    useScratchRoot("orbiscope-bench-chman");
    for (int32_t i = 0; i < kChannels; i++) {
      Channel* c = recordNew<Channel>(uint32_t(i + 1));
      c->radio = i >= kChannels - kRadio;
      // Each list is numbered from 1 in id order. i=4499 gives TV 4500, i=4500 gives radio 1 and
      // i=4999 gives radio 500.
      c->number = c->firstNumber = uint16_t(c->radio ? i - (kChannels - kRadio) + 1 : i + 1);
      c->name = nameOf(i).c_str();
      Records<Channel>::add(c);
      names.push_back(nameOf(i));
    }
  }
};
// This is a function-local static, so the records are made on the first call only. Every benchmark
// calls it before its timed loop to keep set-up out of the measurement.
World& world() {
  static World w;
  return w;
}

// Each iteration times constructing the manager plus drawing its table once. Destroying the
// manager is left untimed.
void BM_OpenManager(benchmark::State& state) {
  world();
  for (auto _ : state) {
    auto* m = object_create<ChManager>();
    lookInstance<TableLook>()->draw(m->table, world().gc);
    state.PauseTiming();
    widgetDestroy(m);
    state.ResumeTiming();
  }
}

// One provider serves every iteration. Only the renumbering is timed, and chmanDiscard runs with
// the timer paused.
void BM_SortByName(benchmark::State& state) {
  world();
  ChManProviderRecord r;
  ChManTableProvider* p = chmanProviderNew(r);
  for (auto _ : state) {
    chmanRenumberBy(p, kSortByName, kSortByName);
    state.PauseTiming();
    chmanDiscard(p);
    state.ResumeTiming();
  }
  object_delete(p);
}

// The same work on an array: both lists sorted by name (ties by id) and numbered from 1.
void BM_ArraySortByName(benchmark::State& state) {
  world();
  struct Row {
    std::u16string name;
    uint32_t id;
    bool radio;
    int32_t number;
  };
  for (auto _ : state) {
    std::vector<Row> rows;
    rows.reserve(kChannels);
    for (int32_t i = 0; i < kChannels; i++)
      rows.push_back({world().names[size_t(i)], uint32_t(i + 1), i >= kChannels - kRadio, 0});
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      // When the radio flags differ, a sorts first only if b is radio, so TV comes first. After
      // that come name and then id.
      return a.radio != b.radio ? b.radio : a.name != b.name ? a.name < b.name : a.id < b.id;
    });
    int32_t n[2] = {0, 0};
    // Each list has its own counter, indexed by the bool. TV rows get 1..4500 and radio rows
    // 1..500.
    for (Row& row : rows) row.number = ++n[row.radio];
    benchmark::DoNotOptimize(rows.data());
  }
}

}  // namespace

BENCHMARK(BM_OpenManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySortByName)->Unit(benchmark::kMillisecond);
// The printed ratio is the CPU time per iteration of the manager's sort over the array sort.
ORB_BENCH_RATIO(BM_SortByName, BM_ArraySortByName);
ORB_BENCH_RATIO_MAIN()
