// FreeType's own PFR driver reads the fonts we write, and what it loads equals what our reader
// loaded: every bitmap with its position and advance, the outline font's glyphs and advances, and
// the kerning pairs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "font_source.h"
#include "graphics/fonts/font.h"
#include "pfr_writer.h"
#include "runtime/process.h"

namespace {

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string builtFont(const std::string& name) { return std::string(ORB_BINARY_DIR) + "/tools/fontbuild/pfr/" + name; }

class FreeTypeOracle : public ::testing::Test {
 protected:
  // process_init runs once for the whole program, because the static local is initialised only at
  // the first suite set-up.
  static void SetUpTestSuite() {
    static bool ready = (process_init(), true);
    (void)ready;
  }
  // Each test gets its own FreeType library; TearDown frees it and closes every font that ours()
  // opened.
  void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library), 0); }
  void TearDown() override {
    FT_Done_FreeType(library);
    font_closeAll();
  }
  FT_Face open(const std::vector<uint8_t>& bytes) {
    FT_Face face = nullptr;
    // FreeType reads from the caller's buffer without owning it, so bytes must outlive the face;
    // every caller keeps the vector alive until FT_Done_Face.
    if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face)) return nullptr;
    EXPECT_STREQ(FT_Get_Font_Format(face), "PFR");
    return face;
  }
  // Our font from the same bytes, under a name of its own.
  Font* ours(const std::vector<uint8_t>& bytes, int32_t size) {
    std::string name = "oracle-" + std::to_string(++serial) + ".pfr";
    return font_openFromMemory(name.c_str(), size, bytes.data(), int32_t(bytes.size()));
  }
  // Every code FreeType maps against our glyph of its slot; returns the number compared.
  int compareStrike(FT_Face face, const Font* font, const std::vector<uint32_t>& codes, int32_t strike) {
    EXPECT_EQ(face->num_fixed_sizes, 1);
    // y_ppem is 26.6 fixed point, so the shift gives whole pixels: 1664 >> 6 = 26.
    EXPECT_EQ(face->available_sizes[0].y_ppem >> 6, strike);
    EXPECT_EQ(FT_Select_Size(face, 0), 0);
    int compared = 0;
    for (uint32_t code : codes) {
      FT_UInt index = FT_Get_Char_Index(face, code);
      const Glyph* glyph = font->glyphs[font_slotOf(code)];
      EXPECT_EQ(index != 0, glyph != nullptr) << std::hex << code;
      if (!index || !glyph) continue;
      EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_DEFAULT), 0);
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& b = slot->bitmap;
      // advance.x is 26.6 fixed point; adding 32 before the shift rounds to the nearest pixel, so
      // 1056 (16.5 pixels) gives 17.
      EXPECT_EQ(int32_t((slot->advance.x + 32) >> 6), glyph->advance) << std::hex << code;
      const FontBitmap* bitmap = glyph->bitmap;
      int32_t width = bitmap ? bitmap->width : 0, height = bitmap ? bitmap->height : 0;
      EXPECT_EQ(int32_t(b.width), width) << std::hex << code;
      EXPECT_EQ(int32_t(b.rows), height) << std::hex << code;
      // Bits are compared only when the sizes agree, which keeps the loops inside both buffers;
      // glyphs without ink are not counted.
      if (!bitmap || width == 0 || int32_t(b.width) != width || int32_t(b.rows) != height) continue;
      EXPECT_EQ(b.pixel_mode, FT_PIXEL_MODE_MONO);
      EXPECT_EQ(slot->bitmap_left, bitmap->x) << std::hex << code;
      // bitmap_top is the top row's height above the baseline while ours stores the bottom, so a
      // bitmap at y = -3 with 10 rows has its top at 7.
      EXPECT_EQ(slot->bitmap_top, bitmap->y + height) << std::hex << code;
      bool same = true;
      for (int32_t r = 0; r < height; r++)
        for (int32_t c = 0; c < width; c++) {
          // Mono rows are most significant bit first, so column 10 is in byte 1 under mask 0x20.
          bool theirs = b.buffer[r * b.pitch + c / 8] & (0x80 >> (c % 8));
          bool mine = bitmap->bits[r * bitmap->pitch + c / 8] & (0x80 >> (c % 8));
          same = same && theirs == mine;
        }
      EXPECT_TRUE(same) << "bitmap of " << std::hex << code;
      compared++;
    }
    return compared;
  }
  // Every kerning pair FreeType reports against ours, in pixels at `size` for units `resolution`. FreeType
  // answers in outline units: exact for the outline font (ours truncates), rounded for strikes.
  void compareKerning(FT_Face face, const Font* font, const std::vector<uint32_t>& codes, int32_t size,
                      int32_t resolution, bool exact, int& pairs) {
    for (uint32_t l : codes)
      for (uint32_t r : codes) {
        FT_UInt li = FT_Get_Char_Index(face, l), ri = FT_Get_Char_Index(face, r);
        FT_Vector v{0, 0};
        // FT_KERNING_UNSCALED answers in font units; a pair with a missing glyph or a FreeType
        // error is skipped.
        if (!li || !ri || FT_Get_Kerning(face, li, ri, FT_KERNING_UNSCALED, &v)) continue;
        // Take 1100 units at size 26 over 2048 units: the exact form truncates 13.96 to 13, while
        // the rounded form gives 14.
        EXPECT_EQ(font_kerning(font, font_slotOf(l), font_slotOf(r)),
                  exact ? int32_t(v.x * size / resolution) : int32_t(std::lround(double(v.x) * size / resolution)))
            << std::hex << l << " " << r;
        // Only non-zero pairs count, so a caller's pairs > 0 shows that some kerning was found.
        pairs += v.x != 0;
      }
  }
  FT_Library library = nullptr;
  int serial = 0;
};

TEST_F(FreeTypeOracle, BitmapStrikesLoadAlikeGlyphByGlyph) {
  std::vector<uint32_t> codes = fontsource_slotCodes();
  for (int32_t strike : {24, 26, 31, 36}) {
    SCOPED_TRACE(strike);
    std::vector<uint8_t> bytes = readBytes(builtFont("tires-b" + std::to_string(strike) + "_803.pfr"));
    FT_Face face = open(bytes);
    ASSERT_NE(face, nullptr);
    Font* font = ours(bytes, strike);
    ASSERT_NE(font, nullptr);
    // More than 300 glyphs with ink must match bit for bit in each strike.
    EXPECT_GT(compareStrike(face, font, codes, strike), 300);
    int pairs = 0;
    compareKerning(face, font, codes, strike, face->units_per_EM, false, pairs);
    EXPECT_GT(pairs, 0);
    FT_Done_Face(face);
  }
}

// The writer's other encodings (run-length images, narrow fields) read alike too.
TEST_F(FreeTypeOracle, EveryImageFormatAndFieldWidthLoadsAlike) {
  std::vector<uint8_t> source = readBytes(builtFont("tires-b26_803.pfr"));
  FT_Face sourceFace = open(source);
  ASSERT_NE(sourceFace, nullptr);
  // Selecting the only fixed size makes FT_Load_Char return the strike's bitmaps.
  FT_Select_Size(sourceFace, 0);
  // A strike made from FreeType's reading of the built one, written again in each encoding.
  PfrFontContent content;
  content.strikeSize = 26;
  // With 26 * 256 = 6656 units at 26 pixels, each advance written below as pixels * 256 comes back
  // as whole pixels.
  content.metricsResolution = 26 * 256;
  std::vector<uint32_t> codes = {'A', 'g', 'M', ' ', 0xC5, 0xE6, 0x20AC, 0x2026, 0x2713};
  for (uint32_t code : codes) {
    ASSERT_EQ(FT_Load_Char(sourceFace, code, FT_LOAD_DEFAULT), 0);
    const FT_Bitmap& b = sourceFace->glyph->bitmap;
    PfrImage image;
    image.left = sourceFace->glyph->bitmap_left;
    // Bottom is top minus rows, the same relation compareStrike checks from the other side.
    image.bottom = sourceFace->glyph->bitmap_top - int32_t(b.rows);
    image.width = int32_t(b.width);
    image.height = int32_t(b.rows);
    for (int32_t r = 0; r < image.height; r++)
      image.rows.insert(image.rows.end(), b.buffer + r * b.pitch, b.buffer + r * b.pitch + image.pitch());
    // A glyph without ink, such as the space, gets an empty image and keeps only its advance.
    if (image.width == 0) image = PfrImage{};
    // The shift truncates the 26.6 advance to whole pixels before it is scaled to metric units.
    content.glyphs.push_back({code, int32_t(sourceFace->glyph->advance.x >> 6) * 256, image, {}});
  }
  FT_Done_Face(sourceFace);
  // Three image formats, each with wide and with narrow fields, make six fonts from the same
  // content.
  for (PfrImageFormat format : {PfrImageFormat::Bits, PfrImageFormat::NibbleRuns, PfrImageFormat::ByteRuns}) {
    for (bool narrow : {false, true}) {
      SCOPED_TRACE(testing::Message() << "format " << int(format) << " narrow " << narrow);
      content.imageFormat = format;
      content.narrowFields = narrow;
      std::vector<uint8_t> bytes = pfr_write(content);
      FT_Face face = open(bytes);
      ASSERT_NE(face, nullptr);
      Font* font = ours(bytes, 26);
      ASSERT_NE(font, nullptr);
      int inked = 0;
      // compareStrike counts only inked glyphs that it compared, so equality means every inked
      // glyph matched.
      for (const PfrGlyph& g : content.glyphs) inked += g.image->width > 0;
      EXPECT_EQ(compareStrike(face, font, codes, 26), inked);
      FT_Done_Face(face);
    }
  }
}

TEST_F(FreeTypeOracle, OutlineFontHasTheSameGlyphsAndAdvances) {
  std::vector<uint8_t> bytes = readBytes(builtFont("tires-o_803.pfr"));
  FT_Face face = open(bytes);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(FT_IS_SCALABLE(face));
  std::vector<uint32_t> codes = fontsource_slotCodes();
  for (int32_t size : {41, 48, 100}) {
    SCOPED_TRACE(size);
    Font* font = ours(bytes, size);
    ASSERT_NE(font, nullptr);
    // FreeType is set to our font's render size rather than the requested size, so both readers
    // scale alike.
    int32_t render = font->renderSize;
    int32_t glyphs = 0;
    for (const Glyph* g : font->glyphs) glyphs += g != nullptr;
    EXPECT_EQ(glyphs, face->num_glyphs - 1);  // FreeType counts a glyph 0 of its own
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(render));
    for (uint32_t code : codes) {
      FT_UInt index = FT_Get_Char_Index(face, code);
      const Glyph* glyph = font->glyphs[font_slotOf(code)];
      EXPECT_EQ(index != 0, glyph != nullptr) << std::hex << code;
      if (!index || !glyph) continue;
      // FT_LOAD_NO_SCALE gives the advance in font units, which is scaled here by integer
      // division: 1100 * 48 / 2048 = 25.78 becomes 25.
      ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE), 0) << std::hex << code;
      EXPECT_EQ(glyph->advance, face->glyph->metrics.horiAdvance * render / face->units_per_EM) << std::hex << code;
      // The pixel contours span FreeType's outline box within a pixel.
      ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING), 0);
      // A glyph with no contour points, such as the space, has no box to compare.
      if (glyph->pointCount == 0) continue;
      FT_BBox box;
      FT_Outline_Get_CBox(&face->glyph->outline, &box);
      int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
      for (int32_t i = 0; i < glyph->pointCount; i++) {
        minX = std::min(minX, glyph->xs[i]), maxX = std::max(maxX, glyph->xs[i]);
        minY = std::min(minY, glyph->ys[i]), maxY = std::max(maxY, glyph->ys[i]);
      }
      EXPECT_NEAR(minX, box.xMin / 64.0, 1.0) << std::hex << code;
      EXPECT_NEAR(maxX, box.xMax / 64.0, 1.0) << std::hex << code;
      EXPECT_NEAR(minY, box.yMin / 64.0, 1.0) << std::hex << code;
      EXPECT_NEAR(maxY, box.yMax / 64.0, 1.0) << std::hex << code;
    }
    int pairs = 0;
    if (size == 48) {
      // Kerning is checked only at size 48, in the truncating form that ours uses for the outline
      // font.
      compareKerning(face, font, codes, render, face->units_per_EM, true, pairs);
      EXPECT_GT(pairs, 0);
    }
  }
  FT_Done_Face(face);
}

}  // namespace
