// A table of 5,000 channel rows over the Channel repository: opening it, paging down 100 times and a
// quick search by multi-tap ("OR", one row), each step drawn by the table's look, against drawing the
// same pages' texts (fill, number, name) straight from an array. One page down and its drawing is
// also measured alone against drawing one page of texts.
#include <filesystem>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/ratio_main.h"
#include "common/themed_root.h"
#include "graphics/draw/gc.h"
#include "graphics/files/charset_loader.h"
#include "gui/tables/channel_rows.h"
#include "gui/tables/table.h"
#include "gui/tables/table_look.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "host/root.h"
#include "runtime/text/charset_tables.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

constexpr int32_t kRows = 5000, kPerPage = 11, kRowHeight = 34, kPages = 100;
const TableColumn kColumns[] = {{80, kAlignEnd, kAlignCentre, kCellNumber, kChannelColumnNumber},
                                {420, kAlignStart, kAlignCentre, kCellText, kChannelColumnName}};
const Rect kArea{98, 84, 524, kPerPage* kRowHeight};

std::u16string rowName(int32_t i) {
  static const char* const words[] = {"Alpha", "Bravo", "Delta", "Echo",  "Golf",   "Hotel", "Kilo",   "Lima",
                                      "Mike",  "Oscar", "Papa",  "Romeo", "Sierra", "Tango", "Victor", "Zulu"};
  const std::string name = i == 4000 ? "Orbit News" : std::string(words[i % 16]) + " " + std::to_string(i + 1);
  return std::u16string(name.begin(), name.end());
}

// The screen, the theme and texts of the build's root, the folding table of the search, and a
// Channel repository of 5,000 records in a scratch root; made once.
struct World {
  HeadlessScreen screen;
  GraphicsContext* gc = nullptr;
  std::filesystem::path scratch;
  std::vector<std::u16string> names;
  World() {
    useBuiltTheme();
    charset_useResourceArchive();
    charset_loadTables();
    gc = gc_newScreen();
    scratch = useScratchRoot("orbiscope-bench-tables");
    kindOpen(kindOf<Channel>());
    for (int32_t i = 0; i < kRows; i++) {
      Channel* c = recordNew<Channel>(uint32_t(i + 1));
      c->number = uint16_t(i + 1);
      c->name = rowName(i).c_str();
      repositoryAdd("Channel", c);
      names.push_back(rowName(i));
    }
  }
};
World& world() {
  static World w;
  return w;
}

struct BenchTable {
  ChannelRowsProvider* provider = channelRowsNew();
  Table* table = tableNew(2, kColumns, kPerPage, kRowHeight);
  BenchTable() {
    widgetSetBounds(table, kArea.x, kArea.y, kArea.width, kArea.height);
    tableSetSearch(table, 1, 8, kSearchPrefix);
  }
  ~BenchTable() {
    widgetDestroy(table);
    object_delete(provider);
  }
  void draw() { lookInstance<TableLook>()->draw(table, world().gc); }
};

// Drawing one page of rows straight from the names: alternate fills, the column separator, the
// number and the name (rows past `count` are filled only, as the table leaves them empty).
void drawTexts(int32_t first, int32_t count) {
  GraphicsContext* gc = world().gc;
  GcFontScope font(gc, themeFont(kFontNormal));
  for (int32_t row = 0; row < kPerPage; row++) {
    const int32_t y = kArea.y + row * kRowHeight;
    gc_fillRect(gc, kArea.x + 12, y, kArea.width - 24, kRowHeight, themeColour(8, 1 + row % 2));
    if (row >= count || first + row >= kRows) continue;
    gc_fillRect(gc, kArea.x + 92, y, 1, kRowHeight, themeColour(8, 5));
    drawNumber(gc, uint32_t(first + row + 1), {kArea.x + 14, y + 2, 76, kRowHeight - 4}, kAlignEnd, kAlignCentre,
               themeColour(8, 0));
    drawText(gc, world().names[size_t(first + row)].c_str(), {kArea.x + 94, y + 2, 416, kRowHeight - 4}, kAlignStart,
             kAlignCentre, themeColour(8, 0));
  }
}

// "OR" by multi-tap (6 three times, then 7 three times after the multi-tap time) and the page drawn;
// then, untimed, the search text taken away again.
void searchAndBack(BenchTable& b, benchmark::State& state) {
  for (int64_t ms : {0, 100, 200}) tableSearchKey(b.table, '6', ms);
  for (int64_t ms : {2000, 2100, 2200}) tableSearchKey(b.table, '7', ms);
  b.draw();
  state.PauseTiming();
  tableSearchKey(b.table, 403, 0);
  tableSearchKey(b.table, 403, 0);
  state.ResumeTiming();
}

void BM_TableOpenPageSearch(benchmark::State& state) {
  world();
  BenchTable b;
  for (auto _ : state) {
    tableSetProvider(b.table, b.provider);
    b.draw();
    for (int i = 0; i < kPages; i++) {
      tablePageDown(b.table);
      b.draw();
    }
    searchAndBack(b, state);
  }
}

void BM_TextsOpenPageSearch(benchmark::State& state) {
  world();
  for (auto _ : state) {
    drawTexts(0, kPerPage);
    for (int i = 1; i <= kPages; i++) drawTexts(i * kPerPage, kPerPage);
    drawTexts(4000, 1);
  }
}

void BM_TablePageDown(benchmark::State& state) {
  world();
  BenchTable b;
  tableSetProvider(b.table, b.provider);
  for (auto _ : state) {
    tablePageDown(b.table);
    b.draw();
  }
}

void BM_TextsPage(benchmark::State& state) {
  world();
  int32_t first = 0;
  for (auto _ : state) {
    first = (first + kPerPage) % (kRows - kPerPage);
    drawTexts(first, kPerPage);
  }
}

void BM_TableSearch(benchmark::State& state) {
  world();
  BenchTable b;
  tableSetProvider(b.table, b.provider);
  for (auto _ : state) searchAndBack(b, state);
}

}  // namespace

BENCHMARK(BM_TableOpenPageSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsOpenPageSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablePageDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSearch)->Unit(benchmark::kMillisecond);
ORB_BENCH_RATIO(BM_TableOpenPageSearch, BM_TextsOpenPageSearch);
ORB_BENCH_RATIO(BM_TablePageDown, BM_TextsPage);
ORB_BENCH_RATIO(BM_TableSearch, BM_TextsPage);
ORB_BENCH_RATIO_MAIN()
