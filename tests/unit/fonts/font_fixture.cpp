/*
 * Builds the inputs the font tests share: PFR font content assembled in memory from rows of '#'
 * and '.', outline paths, the paths of the build's font files, and a way to open bytes under a
 * fresh cache name. imageOf and rowsOf convert in opposite directions between those rows and 1-bit
 * images packed most significant bit first, so a test writes glyphs and reads drawn bitmaps in the
 * same notation. FontTest runs process_init once per process, points the receiver root at the
 * build's root before each test, and closes every font and resets the root to "." after it, so
 * cached fonts do not carry over between tests.
 */
#include "font_fixture.h"

#include <fstream>
#include <iterator>

#include "host/root.h"
#include "runtime/process.h"

std::string builtFontFile(const char* name) { return std::string(ORB_BINARY_DIR) + "/tools/fontbuild/pfr/" + name; }

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as nothing, giving an empty vector; the {} is the
  // end-of-stream iterator.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

PfrImage imageOf(const std::vector<std::string>& rows, int32_t left, int32_t bottom) {
  PfrImage image;
  image.left = left;
  image.bottom = bottom;
  image.height = int32_t(rows.size());
  image.width = rows.empty() ? 0 : int32_t(rows[0].size());
  // Every row is zeroed to pitch() bytes before any bit is set, so '.' cells and padding bits stay
  // off.
  image.rows.assign(size_t(image.pitch()) * image.height, 0);
  // Column c sets bit 0x80 >> (c % 8) of byte c / 8 in its row: in "..#..", column 2 sets 0x20 in
  // byte 0.
  for (int32_t r = 0; r < image.height; r++)
    for (int32_t c = 0; c < image.width; c++)
      if (rows[size_t(r)][size_t(c)] == '#') image.rows[size_t(r) * image.pitch() + c / 8] |= uint8_t(0x80 >> (c % 8));
  return image;
}

std::vector<std::string> rowsOf(const FontBitmap& bitmap) {
  std::vector<std::string> rows;
  for (int32_t r = 0; r < bitmap.height; r++) {
    std::string row;
    // Reads back the same most-significant-first packing, using the bitmap's own pitch rather than
    // one derived from its width.
    for (int32_t c = 0; c < bitmap.width; c++)
      row += (bitmap.bits[size_t(r) * bitmap.pitch + c / 8] & (0x80 >> (c % 8))) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

PfrFontContent smallStrike(int32_t strike) {
  PfrFontContent content;
  content.strikeSize = strike;
  // Resolution and advances share the factor 256, so an advance of 6 becomes 1536 of 6144 units at
  // strike 24, which is 6 pixels.
  content.metricsResolution = strike * 256;
  auto glyph = [](uint32_t code, int32_t advance, std::optional<PfrImage> image) {
    return PfrGlyph{code, advance * 256, std::move(image), {}};
  };
  content.glyphs = {
      glyph('A', 6, imageOf({"..#..", ".#.#.", "#...#", "#####", "#...#", "#...#"}, 0, 0)),
      glyph('V', 6, imageOf({"#...#", "#...#", ".#.#.", ".#.#.", "..#.."}, 0, 0)),
      glyph('o', 5, imageOf({".##.", "#..#", "#..#", ".##."}, 0, -1)),
      glyph(' ', 4, PfrImage{}),
      glyph(0xE9, 5, imageOf({"..#", ".#.", "...", "##.", "#.#"}, 1, 0)),
      glyph(0x20AC, 7, imageOf({"..####...", ".#.......", "#####....", ".#.......", "..####..."}, -1, 0)),
  };
  // The kerning value uses the same scale: -512 units is -2 pixels.
  content.kerning = {{'A', 'V', -2 * 256}};
  return content;
}

Font* openBytes(const std::vector<uint8_t>& bytes, int32_t size) {
  // The counter is never reset, so names run "memory-1.pfr", "memory-2.pfr" and onward, and no
  // call finds an earlier font in the cache.
  static int serial = 0;
  std::string name = "memory-" + std::to_string(++serial) + ".pfr";
  return font_openFromMemory(name.c_str(), size, bytes.data(), int32_t(bytes.size()));
}

void FontTest::SetUpTestSuite() {
  // The static initializer calls process_init only on the first call, whichever suite derived from
  // FontTest runs first.
  static bool ready = (process_init(), true);
  (void)ready;
}

void FontTest::SetUp() { host_setRoot(builtRoot()); }

void FontTest::TearDown() {
  // Fonts are closed while the test's root is still set, and only then is the root reset.
  font_closeAll();
  host_setRoot(".");
}

std::vector<PfrPathOp> squarePath(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // A move to (x0, y0) and three lines around the corners; no operation leads back to the start.
  return {{PfrPathOp::Move, {x0}, {y0}},
          {PfrPathOp::Line, {x1}, {y0}},
          {PfrPathOp::Line, {x1}, {y1}},
          {PfrPathOp::Line, {x0}, {y1}}};
}

std::vector<PfrPathOp> ringPath() {
  std::vector<PfrPathOp> ring = squarePath(0, 0, 20, 20);
  // Both squares run the same way round, so the hole in the ring comes from even-odd filling, not
  // from opposite winding.
  for (const PfrPathOp& op : squarePath(5, 5, 15, 15)) ring.push_back(op);
  return ring;
}
