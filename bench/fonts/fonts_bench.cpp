// A 40-character line at 24 pixels: gc_drawText against FreeType drawing the same string from the
// same PFR strike (glyph lookup, bitmap load, kerning, 1-bit blit into the same kind of surface).
// And the same line held as wide text, the toolkit's form: drawn directly against the old way of
// encoding it to UTF-8 for gc_drawText, which decodes it again.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/ratio_main.h"
#include "graphics/draw/gc.h"
#include "graphics/draw/gc_text.h"
#include "graphics/fonts/font.h"
#include "graphics/screen/fb.h"
#include "runtime/process.h"
#include "runtime/text/utf8.h"

namespace {

// Holds multi-byte UTF-8 sequences, so strlen returns more bytes than the 40 characters.
constexpr const char* kLine = "Tagesschau 20:00 \xE2\x80\x93 Wetter f\xC3\xBCr morgen 17\xC2\xB0";  // 40 characters
constexpr int32_t kWidth = 720, kHeight = 40;

// Reads the whole strike file. A missing file yields an empty vector.
std::vector<uint8_t> strike() {
  std::ifstream in(std::string(ORB_BINARY_DIR) + "/tools/fontbuild/pfr/tires-b24_803.pfr", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs `draw(gc)` per iteration on a 720 x 40 surface with the 24-pixel strike.
template <typename Draw>
void drawLoop(benchmark::State& state, Draw draw) {
  // A static inside a template has one copy per Draw type. Each benchmark's lambda is its own
  // type, so process_init runs once for each benchmark rather than once per process.
  static bool ready = (process_init(), true);
  (void)ready;
  std::vector<uint8_t> bytes = strike();
  Font* font = font_openFromMemory("bench-b24.pfr", 24, bytes.data(), int32_t(bytes.size()));
  GraphicsContext* gc = gc_newOffscreen(kWidth, kHeight);
  if (!font || !gc) {
    state.SkipWithError("no font");
    return;
  }
  gc_setFont(gc, font);
  for (auto _ : state) {
    draw(gc);
    // Reading the first pixel keeps the drawing from being optimised away.
    benchmark::DoNotOptimize(gc->surface->pixels[0]);
  }
  // The offscreen surface is freed on its own before its context.
  fb_freeSurface(gc->surface);
  gc_free(gc);
  font_release(font);
}

std::vector<char16_t> wideLine() {
  // UTF-8 never needs fewer bytes than UTF-16 needs units for the same character, so strlen+1
  // units always fit the line and its terminator.
  std::vector<char16_t> units(strlen(kLine) + 1);
  wstr_fromUtf8(kLine, units.data());
  return units;
}

void BM_gcDrawText(benchmark::State& state) {
  // Every gc variant draws at x 0 on baseline row 30 in opaque white.
  drawLoop(state, [](GraphicsContext* gc) { gc_drawText(gc, kLine, 0, 30, 0xFFFFFFFF); });
}
BENCHMARK(BM_gcDrawText);

void BM_gcDrawWideText(benchmark::State& state) {
  std::vector<char16_t> wide = wideLine();
  drawLoop(state, [&](GraphicsContext* gc) { gc_drawWideText(gc, wide.data(), 0, 30, 0xFFFFFFFF); });
}
BENCHMARK(BM_gcDrawWideText);

// Each iteration encodes the wide line to UTF-8, draws that, and frees the copy. This measures the
// round trip against gc_drawWideText.
void BM_wideThroughUtf8(benchmark::State& state) {
  std::vector<char16_t> wide = wideLine();
  drawLoop(state, [&](GraphicsContext* gc) {
    char* utf8 = wstr_toUtf8(wide.data());
    gc_drawText(gc, utf8, 0, 30, 0xFFFFFFFF);
    wstr_freeUtf8(utf8);
  });
}
BENCHMARK(BM_wideThroughUtf8);

void BM_freetypeDrawText(benchmark::State& state) {
  std::vector<uint8_t> bytes = strike();
  FT_Library library;
  FT_Face face;
  // FT_Select_Size picks the face's first fixed strike. Any failure skips the benchmark.
  if (FT_Init_FreeType(&library) || FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) ||
      FT_Select_Size(face, 0)) {
    state.SkipWithError("no face");
    return;
  }
  // The surface is not cleared between iterations, so each pass rewrites the same pixels.
  std::vector<uint32_t> surface(size_t(kWidth) * kHeight, kColourKey);
  std::vector<char16_t> units = wideLine();
  for (auto _ : state) {
    // With baseline 29, the top row is 30 - bitmap_top, which puts glyphs on the same row as the
    // gc runs at y 30. A bitmap_top of 17 starts at row 13.
    int32_t pen = 0, baseline = 29;
    FT_UInt previous = 0;
    for (const char16_t* u = units.data(); *u; u++) {
      FT_UInt index = FT_Get_Char_Index(face, *u);
      // A character with no glyph, or one that fails to load, is skipped without moving the pen or
      // resetting the kerning pair.
      if (!index || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) continue;
      FT_Vector kern{0, 0};
      if (previous) FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
      // Kerning comes in 26.6 fixed point, so >>6 gives whole pixels. One more pixel is added
      // before each glyph.
      pen += int32_t(kern.x >> 6) + 1;
      const FT_Bitmap& b = face->glyph->bitmap;
      int32_t left = pen + face->glyph->bitmap_left, top = baseline - face->glyph->bitmap_top + 1;
      for (int32_t r = 0; r < int32_t(b.rows); r++) {
        int32_t y = top + r;
        if (y < 0 || y >= kHeight) continue;
        const uint8_t* bits = b.buffer + r * b.pitch;
        for (int32_t c = 0; c < int32_t(b.width); c++) {
          int32_t x = left + c;
          // Rows are 1-bit, most significant bit first. Column 10 reads byte 1 with mask 0x20, and
          // pixels outside the 720 x 40 surface are clipped.
          if (x >= 0 && x < kWidth && (bits[c >> 3] & (0x80 >> (c & 7)))) surface[size_t(y) * kWidth + x] = 0xFFFFFFFF;
        }
      }
      // The advance is also 26.6; an advance of 832 moves the pen 13 pixels.
      pen += int32_t(face->glyph->advance.x >> 6);
      previous = index;
    }
    benchmark::DoNotOptimize(surface[0]);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_freetypeDrawText);

// These pairs compare the gc against FreeType on the same strike, and wide drawing against the
// UTF-8 round trip.
ORB_BENCH_RATIO(BM_gcDrawText, BM_freetypeDrawText);
ORB_BENCH_RATIO(BM_gcDrawWideText, BM_freetypeDrawText);
ORB_BENCH_RATIO(BM_gcDrawWideText, BM_wideThroughUtf8);

}  // namespace

ORB_BENCH_RATIO_MAIN()
