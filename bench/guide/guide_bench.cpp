// A guide of 200 channels with eight days of half-hour events (76,800 events): taking all of them into
// the grid, opening the grid and drawing its first page, and paging forward by 90 minutes with the
// page drawn by the grid's look, against drawing the same page's texts (channel names and event
// titles) straight from arrays. The peak of the memory pools with that guide in memory is reported
// as the counter pool_peak_MiB.
#include <filesystem>
#include <string>
#include <vector>

#include "app/guide/epg_grid.h"
#include "app/guide/epg_grid_look.h"
#include "broadcast/epg/dvb_event.h"
#include "common/headless_screen.h"
#include "common/ratio_main.h"
#include "common/themed_root.h"
#include "graphics/draw/gc.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "host/root.h"
#include "runtime/pool.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

constexpr int32_t kChannels = 200, kDays = 8, kSlot = 1800, kGridX = 72, kGridY = 96, kGridHeight = 370;
constexpr int64_t kStart = 1'800'000'000;  // a half hour
constexpr int32_t kPerChannel = kDays * 86400 / kSlot;

const char16_t* const kTitles[] = {u"Journal",        u"Magazin am Abend",   u"Serie: Die Küstenwache",
                                   u"Quiz der Woche", u"Wetter und Verkehr", u"Dokumentation"};

std::vector<RecordRef<Channel>> benchChannels() {
  std::vector<RecordRef<Channel>> out;
  for (uint32_t id = 1; id <= kChannels; ++id) out.push_back(channelById(id));
  return out;
}

struct World {
  HeadlessScreen screen;
  GraphicsContext* gc = nullptr;
  EPGGridLook* look = nullptr;
  std::vector<std::u16string> names;
  World() {
    useBuiltTheme();
    gc = gc_newScreen();
    useScratchRoot("orbiscope-bench-guide");
    kindOpen(kindOf<Channel>());
    for (uint32_t i = 1; i <= kChannels; i++) {
      Channel* c = recordNew<Channel>(i);
      c->number = uint16_t(i);
      const std::string name = "Kanal " + std::to_string(i);
      names.emplace_back(name.begin(), name.end());
      c->name = names.back().c_str();
      repositoryAdd("Channel", c);
    }
    gridSetChannelSource(benchChannels);
    look = object_create<EPGGridLook>();
  }
};
World& world() {
  static World w;
  return w;
}

// Every event of the guide handed to the grid, as the collector does.
void fill(EPGGrid* grid) {
  DVBEvent* e = eventNew();
  for (uint32_t c = 1; c <= kChannels; ++c)
    for (int32_t k = 0; k < kPerChannel; ++k) {
      e->channel = c;
      e->eventId = uint16_t(k + 1);
      e->start = uint32_t(kStart + int64_t{k} * kSlot);
      e->duration = kSlot;
      e->title = const_cast<char16_t*>(kTitles[(c + uint32_t(k)) % 6]);  // copied by the intake
      gridInsert(grid, e);
    }
  e->title = nullptr;
  eventDelete(e);
}

EPGGrid* openGrid() {
  EPGGrid* grid = gridNew(kStart + 600);
  widgetSetBounds(grid, kGridX, kGridY, kGridWidth, kGridHeight);
  grid->resize(kGridWidth, kGridHeight);
  widgetSetLook(grid, world().look);
  return grid;
}

// The page's texts straight from arrays: names and the titles of the three events of each row.
void drawTexts(int32_t first, int32_t rows) {
  GraphicsContext* gc = world().gc;
  GcFontScope font(gc, themeFont(kFontNormal));
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t y = kGridY + kGridScaleHeight + r * kGridRowHeight;
    gc_fillRect(gc, kGridX, y, kGridWidth, kGridRowHeight, themeColour(8, 1 + r % 2));
    drawText(gc, world().names[size_t((first + r) % kChannels)].c_str(), {kGridX + 4, y, 120, kGridRowHeight},
             kAlignStart, kAlignCentre, themeColour(8, 0));
    for (int32_t k = 0; k < 3; ++k)
      drawText(gc, kTitles[(first + r + k) % 6], {kGridX + 132 + k * 149, y, 145, kGridRowHeight}, kAlignStart,
               kAlignCentre, themeColour(8, 0));
  }
}

void BM_GuideIntake(benchmark::State& state) {
  world();
  for (auto _ : state) {
    state.PauseTiming();
    pool_clearStats(POOL_FTA_APPLICATION_ARRAY);
    EPGGrid* grid = openGrid();
    state.ResumeTiming();
    fill(grid);
    state.PauseTiming();
    state.counters["pool_peak_MiB"] = double(pool_totals().bytesPeak) / (1024.0 * 1024.0);
    object_delete(grid);
    state.ResumeTiming();
  }
}

// Opening with the whole guide in memory: the grid, its rows and the first page drawn.
void BM_GuideOpen(benchmark::State& state) {
  world();
  EPGGrid* full = openGrid();
  fill(full);
  for (auto _ : state) {
    EPGGrid* grid = openGrid();
    // The events already collected are the full grid's: hand the rows over, as a group change does.
    grid->rows.swap(full->rows);
    gridSelectAtCursorTime(grid);
    world().look->draw(grid, world().gc);
    grid->rows.swap(full->rows);
    object_delete(grid);
  }
  object_delete(full);
}

void BM_TextsOpen(benchmark::State& state) {
  world();
  for (auto _ : state) drawTexts(0, 8);
}

void BM_GuidePage(benchmark::State& state) {
  world();
  EPGGrid* grid = openGrid();
  fill(grid);
  int32_t pages = 0;
  for (auto _ : state) {
    if (++pages == kDays * 16) {
      grid->windowStart = kStart;  // back to the first day
      pages = 0;
    }
    gridPage(grid, 1);
    world().look->draw(grid, world().gc);
  }
  object_delete(grid);
}

void BM_TextsPage(benchmark::State& state) {
  world();
  int32_t first = 0;
  for (auto _ : state) drawTexts(first++ % kChannels, 8);
}

}  // namespace

BENCHMARK(BM_GuideIntake)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GuideOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuidePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsPage)->Unit(benchmark::kMillisecond);
ORB_BENCH_RATIO(BM_GuideOpen, BM_TextsOpen);
ORB_BENCH_RATIO(BM_GuidePage, BM_TextsPage);
ORB_BENCH_RATIO_MAIN()
