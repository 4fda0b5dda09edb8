// Baseline JPEG decoding: which files are taken, restart intervals that change nothing, and the
// colour conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "graphics/images/image.h"
#include "graphics/images/jpeg_idct.h"
#include "graphics/images/jpeg_rows.h"
#include "graphics/screen/fb.h"
#include "image_builders.h"

namespace {

std::vector<uint32_t> decodePixels(const Bytes& file, int* width = nullptr, int* height = nullptr) {
  // Through the format detection, which must not take such a file for anything else either.
  Image* image = image_decode(file.data(), file.size());
  if (!image) return {};
  if (width) *width = image->width;
  if (height) *height = image->height;
  std::vector<uint32_t> pixels(image->surface->pixels, image->surface->pixels + image->width * image->height);
  image_free(image);
  return pixels;
}

TEST(Jpeg, OnlyBaselineJfifFilesAreDecoded) {
  struct Case {
    const char* name;
    JpegOptions options;
    bool decoded;
  };
  const Case cases[] = {
      {"colour", {33, 17, 3, 80, true, false, 0}, true},
      {"grey", {33, 17, 1, 80, true, false, 0}, true},
      {"no APP0", {33, 17, 3, 80, false, false, 0}, false},
      {"progressive", {33, 17, 3, 80, true, true, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = decodePixels(jpegFile(c.options), &width, &height);
    EXPECT_EQ(!pixels.empty(), c.decoded);
    if (c.decoded) {
      EXPECT_EQ(width, 33);
      EXPECT_EQ(height, 17);
      for (uint32_t p : pixels) ASSERT_EQ(p >> 24, 0xFFu);
    }
  }
}

TEST(Jpeg, RestartIntervalsDecodeToTheSamePicture) {
  for (int components : {1, 3}) {
    JpegOptions plain{70, 50, components, 75, true, false, 0};
    JpegOptions restarts = plain;
    restarts.restartRows = 1;
    Bytes withRestarts = jpegFile(restarts);
    ASSERT_NE(withRestarts, jpegFile(plain));
    EXPECT_EQ(decodePixels(withRestarts), decodePixels(jpegFile(plain))) << components;
  }
}

using Triple = std::array<uint8_t, 3>;

// A JPEG of one 8 x 8 block per YCbCr triple, stored without colour conversion at quality 100: each
// block is its DC term alone, so the decoder gets the triple back exactly before converting it.
Bytes jpegOfTriples(const std::vector<Triple>& triples) {
  return jpegCompress(
      static_cast<int>(8 * triples.size()), 8, 3, JCS_YCbCr, 100,
      [](jpeg_compress_struct& info) {
        for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
      },
      [&](int, uint8_t* row) {
        for (const Triple& t : triples)
          for (int x = 0; x < 8; ++x, row += 3) std::copy(t.begin(), t.end(), row);
      });
}

int floorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
int clampSample(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// R = Y + 1.402 Cr, G = Y - 0.34414 Cb - 0.71414 Cr, B = Y + 1.772 Cb (Cb, Cr less 128), each
// rounded down in exact arithmetic, clamped, as 0xAARRGGBB.
uint32_t exactColour(int y, int cb, int cr) {
  cb -= 128;
  cr -= 128;
  int r = clampSample(y + floorDiv(1402 * cr, 1000));
  int g = clampSample(y + floorDiv(-34414 * cb - 71414 * cr, 100000));
  int b = clampSample(y + floorDiv(1772 * cb, 1000));
  return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

TEST(Jpeg, ColoursAreTheFormulaRoundedDown) {
  struct Case {
    Triple ycbcr;
    uint32_t rgb;
  };
  const Case cases[] = {
      {{128, 128, 128}, 0x808080},  // grey
      {{100, 200, 128}, 0x644BE3},  // B = 100 + 127.584
      {{180, 56, 128}, 0xB4CC34},   // B = 180 - 127.584
      {{60, 100, 180}, 0x84200A},   // B = 60 - 49.616, R = 60 + 72.904
      {{90, 128, 200}, 0xBE265A},   // R = 90 + 100.944, G = 90 - 51.418
      {{128, 1, 185}, 0xCF8200},    // G = 128 + 43.7058 - 40.7060 lies just below 131
      {{200, 23, 180}, 0xFFC60D},   // G = 200 + 36.1347 - 37.1353 lies just below 199
      {{235, 240, 16}, 0x4DFFFF},   // G and B clamped high
      {{16, 16, 240}, 0xAD0000},    // G and B clamped low
  };
  std::vector<Triple> triples;
  for (const Case& c : cases) triples.push_back(c.ycbcr);
  int width = 0, height = 0;
  std::vector<uint32_t> pixels = decodePixels(jpegOfTriples(triples), &width, &height);
  ASSERT_EQ(width, static_cast<int>(8 * triples.size()));
  ASSERT_EQ(height, 8);
  for (size_t i = 0; i < triples.size(); ++i)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(pixels[size_t(y) * width + 8 * i + x], 0xFF000000u | cases[i].rgb)
            << "triple " << i << " at " << x << "," << y;
}

TEST(Jpeg, EveryChromaPairConvertsExactly) {
  // All (Cb, Cr) pairs at a dark, a middle and a bright luma; whole rows take the eight-wide path,
  // rows of five the one-by-one path.
  std::vector<uint8_t> luma(256), blue(256), red(256);
  for (int i = 0; i < 256; ++i) red[i] = static_cast<uint8_t>(i);
  std::vector<uint32_t> whole(256), pieces(256);
  for (int y : {0, 77, 255})
    for (int cb = 0; cb < 256; ++cb) {
      std::fill(luma.begin(), luma.end(), static_cast<uint8_t>(y));
      std::fill(blue.begin(), blue.end(), static_cast<uint8_t>(cb));
      jpeg_yccRow(luma.data(), blue.data(), red.data(), whole.data(), 256);
      for (int x = 0; x < 256; x += 5)
        jpeg_yccRow(luma.data() + x, blue.data() + x, red.data() + x, pieces.data() + x, std::min(5, 256 - x));
      for (int cr = 0; cr < 256; ++cr) {
        ASSERT_EQ(whole[cr], exactColour(y, cb, cr)) << y << " " << cb << " " << cr;
        ASSERT_EQ(pieces[cr], exactColour(y, cb, cr)) << y << " " << cb << " " << cr;
      }
    }
}

}  // namespace

namespace {

// The transform has an eight-lane form for blocks whose absolute sum is small, a 32-bit one and a
// 64-bit one; the sum passed in picks the form, and each form's limit is a bound, so any of them may
// take a small block. All three must give the same samples.
TEST(Jpeg, EveryFormOfTheTransformGivesTheSameSamples) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>(seed >> 8);
  };
  auto absoluteSum = [](const int32_t* block) {
    int64_t sum = 0;
    for (int i = 0; i < 64; ++i) sum += block[i] < 0 ? -block[i] : block[i];
    return sum;
  };
  for (int round = 0; round < 3000; ++round) {
    // Blocks up to the eight-lane limit, some within the top-left 4 x 4.
    int32_t block[64] = {};
    bool low = round % 2 == 0;
    int budget = round % 3 == 0 ? 5800 : 1200;
    for (int i = 0, count = 1 + next() % 20; i < count; ++i) {
      int pos = low ? next() % 4 * 8 + next() % 4 : next() % 64;
      block[pos] = next() % 2048 - 1024;
      if (absoluteSum(block) > budget) {
        block[pos] = 0;
        break;
      }
    }
    int64_t sum = absoluteSum(block);
    uint8_t simd[64], narrow[64], wide[64];
    jpeg_idct8x8(block, sum, low, simd, 8);
    jpeg_idct8x8(block, 14000, low, narrow, 8);
    jpeg_idct8x8(block, 1 << 30, false, wide, 8);
    ASSERT_EQ(std::vector<uint8_t>(simd, simd + 64), std::vector<uint8_t>(wide, wide + 64)) << round;
    ASSERT_EQ(std::vector<uint8_t>(narrow, narrow + 64), std::vector<uint8_t>(wide, wide + 64)) << round;
  }
}

}  // namespace
