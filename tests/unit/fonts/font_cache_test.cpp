// Opening fonts: the cache and its reference counts, system fonts, where font files are found,
// and the metrics of what was opened.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "font_fixture.h"
#include "graphics/draw/gc.h"
#include "graphics/draw/gc_text.h"
#include "host/root.h"
#include "runtime/pool.h"

namespace {

class FontCache : public FontTest {};

TEST_F(FontCache, SameNameAndSizeShareOneCountedFont) {
  int64_t before = pool_stats(POOL_FONT).bytesInUse;
  std::vector<uint8_t> bytes = pfr_write(smallStrike());
  Font* a = font_openFromMemory("Small.pfr", 25, bytes.data(), int32_t(bytes.size()));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->referenceCount, 1);
  Font* b = font_openFromMemory("small.PFR", 25, nullptr, 0);  // found in the cache: the data is not read
  EXPECT_EQ(b, a);
  EXPECT_EQ(a->referenceCount, 2);
  EXPECT_STREQ(a->name, "Small.pfr");
  Font* other = font_openFromMemory("small.pfr", 26, bytes.data(), int32_t(bytes.size()));
  EXPECT_NE(other, a);
  font_release(a);
  EXPECT_EQ(a->referenceCount, 1);
  font_release(a);
  font_release(other);
  EXPECT_EQ(pool_stats(POOL_FONT).bytesInUse, before);
}

TEST_F(FontCache, RefusesEmptyAndOverlongNames) {
  std::vector<uint8_t> bytes = pfr_write(smallStrike());
  EXPECT_EQ(font_openFromMemory("", 24, bytes.data(), int32_t(bytes.size())), nullptr);
  EXPECT_EQ(font_openFromMemory(nullptr, 24, bytes.data(), int32_t(bytes.size())), nullptr);
  EXPECT_EQ(font_open("", 24, nullptr), nullptr);
  std::string longName(256, 'a');
  EXPECT_EQ(font_openFromMemory(longName.c_str(), 24, bytes.data(), int32_t(bytes.size())), nullptr);
  longName.pop_back();
  EXPECT_NE(font_openFromMemory(longName.c_str(), 24, bytes.data(), int32_t(bytes.size())), nullptr);
}

TEST_F(FontCache, SystemFontsAnswerForTheirSizes) {
  EXPECT_EQ(font_systemFont(24), nullptr);
  EXPECT_EQ(font_loadSystemFonts(), 3);
  Font* system24 = font_systemFont(24);
  ASSERT_NE(system24, nullptr);
  EXPECT_EQ(font_open("any name at all", 24, nullptr), system24);
  EXPECT_EQ(font_open("default", 24, nullptr), system24);
  std::vector<uint8_t> bytes = pfr_write(smallStrike());
  EXPECT_EQ(openBytes(bytes, 24), system24);
  font_release(system24);  // system fonts stay
  EXPECT_EQ(font_systemFont(24), system24);
  EXPECT_EQ(font_systemFont(18)->strikeSize, 36);
  EXPECT_EQ(font_systemFont(13), nullptr);  // loaded by nobody
  GraphicsContext* gc = gc_new(0, 0, 10, 10);
  EXPECT_EQ(gc->font, system24);
  gc_free(gc);
}

TEST_F(FontCache, FindsFilesLooseThenInTheArchiveThenByTheSizeTable) {
  struct Case {
    const char* name;
    int32_t size;
    int32_t strike, render, ascent, descent, gap, baseline;
  } cases[] = {
      {"default", 20, 36, 18, 21, 5, 0, 19},                       // the size table, drawn at half size
      {"default", 24, 24, 24, 25, 6, 0, 25},                       // full size: the baseline offset is the ascent
      {"data/fonts/tires-b31_803.pfr", 31, 31, 31, 32, 7, 1, 32},  // the archive member named within
      {"data/fonts/tires-b31_803.pfr", 12, 31, 31, 13, 3, 0, 32},  // another strike than the table's: full size
      {"Default", 44, 0, 41, 45, 11, 1, 42},                       // the outline font above 40
      // the outline font by its own name: drawn at the outline size for every size, not at 1 px
      {"data/fonts/tires-o_803.pfr", 30, 0, 28, 31, 7, 1, 29},
      {"data/fonts/tires-o_803.pfr", 12, 0, 11, 13, 3, 0, 12},
  };
  for (const Case& c : cases) {
    Font* font = font_open(c.name, c.size, nullptr);
    ASSERT_NE(font, nullptr) << c.name << " " << c.size;
    EXPECT_EQ((std::vector<int32_t>{font->strikeSize, font->renderSize, font->lineAscent, font->lineDescent,
                                    font->lineGap, font_baselineOffset(font)}),
              (std::vector<int32_t>{c.strike, c.render, c.ascent, c.descent, c.gap, c.baseline}))
        << c.name << " " << c.size;
    EXPECT_EQ(font_lineHeight(font), c.ascent + c.descent + c.gap);
    EXPECT_EQ(font_descent(font), c.descent);
    EXPECT_EQ(font_gap(font), c.gap);
    ASSERT_NE(font->glyphs['A'], nullptr);
    EXPECT_GE(font->glyphs['A']->advance, c.render / 3) << c.name << " " << c.size;
  }
  EXPECT_EQ(font_lineHeight(nullptr), 0);

  // A loose file wins over the archive; a file that cannot be parsed gives no font.
  std::filesystem::path root = std::filesystem::temp_directory_path() / "orb-font-root";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "data");
  std::vector<uint8_t> small = pfr_write(smallStrike(26));
  std::ofstream(root / "mine.pfr", std::ios::binary).write(reinterpret_cast<const char*>(small.data()), small.size());
  std::ofstream(root / "broken.pfr") << "PFR0 but nothing else";
  host_setRoot(root.string());
  Font* mine = font_open("mine.pfr", 26, nullptr);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->glyphs['B'], nullptr);  // the small font, not a built one
  EXPECT_EQ(font_open("broken.pfr", 26, nullptr), nullptr);
  EXPECT_EQ(font_open("default", 26, nullptr), nullptr);  // no archive, no table file
  std::filesystem::remove_all(root);
}

// A root holding the table's 24-pixel strike as a loose file and no archive.
class LooseTableRoot {
 public:
  LooseTableRoot()
      : root_(std::filesystem::temp_directory_path() / ("orb-font-loose-root-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "data" / "fonts");
    std::filesystem::copy_file(builtFontFile("tires-b24_803.pfr"), root_ / "data" / "fonts" / "tires-b24_803.pfr");
    host_setRoot(root_.string());
  }
  ~LooseTableRoot() { std::filesystem::remove_all(root_); }

 private:
  std::filesystem::path root_;
};

TEST_F(FontCache, TableFontFromALooseFileLeavesThePoolCountsAsTheyWere) {
  LooseTableRoot root;
  PoolStats font = pool_stats(POOL_FONT), zip = pool_stats(POOL_ZIPFILE);
  Font* table = font_open("no such font", 24, nullptr);  // not a file, no archive: the table's loose file
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->strikeSize, 24);
  font_release(table);
  EXPECT_EQ(pool_stats(POOL_FONT).bytesInUse, font.bytesInUse);
  EXPECT_EQ(pool_stats(POOL_FONT).allocCount - font.allocCount, pool_stats(POOL_FONT).freeCount - font.freeCount);
  EXPECT_EQ(pool_stats(POOL_ZIPFILE).bytesInUse, zip.bytesInUse);
  EXPECT_EQ(pool_stats(POOL_ZIPFILE).freeCount, zip.freeCount);
}

// A context holds one reference on its font: gc_new's own font is given back by gc_free, and a font
// its opener released stays alive while a context draws with it.
TEST_F(FontCache, ContextsHoldAReferenceOnTheirFont) {
  int64_t before = pool_stats(POOL_FONT).bytesInUse;
  GraphicsContext* fromNew = gc_new(0, 0, 10, 10);  // "default" 24 from the archive: no system fonts yet
  ASSERT_NE(fromNew->font, nullptr);
  EXPECT_EQ(fromNew->font->referenceCount, 1);
  gc_free(fromNew);
  EXPECT_EQ(pool_stats(POOL_FONT).bytesInUse, before);

  std::vector<uint8_t> bytes = pfr_write(smallStrike());
  Font* font = openBytes(bytes, 25);
  Font* other = openBytes(bytes, 26);
  GraphicsContext* gc = gc_newOffscreen(20, 12);
  gc_setFont(gc, font);
  gc_setFont(gc, font);  // setting the same font again keeps one reference
  font_release(font);
  EXPECT_EQ(font->referenceCount, 1);  // the context's: the font is still there to draw with
  EXPECT_EQ(gc_drawText(gc, "AV", 0, 9, 0xFF102030), 1);
  int64_t withBoth = pool_stats(POOL_FONT).bytesInUse;
  gc_setFont(gc, other);  // the first font's last holder lets go
  EXPECT_LT(pool_stats(POOL_FONT).bytesInUse, withBoth);
  font_release(other);
  gc_setFont(gc, nullptr);
  EXPECT_EQ(pool_stats(POOL_FONT).bytesInUse, before);
  font_loadSystemFonts();
  gc_setFont(gc, font_systemFont(24));  // system fonts are pinned: holding them counts nothing
  fb_freeSurface(gc->surface);
  gc_free(gc);
  EXPECT_EQ(font_systemFont(24)->referenceCount, 1);
}

}  // namespace
