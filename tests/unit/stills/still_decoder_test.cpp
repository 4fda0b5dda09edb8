/*
 * Decodes hand-written MPEG stills through the decoder's feed-and-finish interface and checks the
 * frames it hands back, then tests the inverse transform, half-pel prediction and code tables on
 * their own. decode builds a decoder whose callback, keep, copies each picture into a Decoded,
 * feeds the bytes in chunks of a chosen size and captures what the decoder prints. Flat stills
 * make every expected sample known, so a plane is compared against one value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devices/decoder/mpeg_decoder.h"
#include "devices/decoder/mpeg_idct.h"
#include "devices/decoder/mpeg_motion.h"
#include "devices/decoder/mpeg_vlc.h"
#include "still_writer.h"

namespace {

// Holds the frame count and a copy of the last picture, packed without stride padding: luma is
// width by height, each chroma plane half of each, rounded up, so 40 by 24 gives 20 by 12.
struct Decoded {
  int frames = 0;
  int width = 0, height = 0;
  int darNum = 0, darDen = 0;
  std::vector<uint8_t> y, cb, cr;  // the last frame, cropped to its displayed size
};

void keep(const MpegFrame& f, void* context) {
  auto* d = static_cast<Decoded*>(context);
  ++d->frames;
  d->width = f.width;
  d->height = f.height;
  d->darNum = f.darNum;
  d->darDen = f.darDen;
  int cw = (f.width + 1) / 2, ch = (f.height + 1) / 2;
  d->y.clear(), d->cb.clear(), d->cr.clear();
  for (int r = 0; r < f.height; ++r) d->y.insert(d->y.end(), f.y + r * f.yStride, f.y + r * f.yStride + f.width);
  for (int r = 0; r < ch; ++r) {
    d->cb.insert(d->cb.end(), f.cb + r * f.cStride, f.cb + r * f.cStride + cw);
    d->cr.insert(d->cr.end(), f.cr + r * f.cStride, f.cr + r * f.cStride + cw);
  }
}

Decoded decode(const std::vector<uint8_t>& bytes, size_t chunk, std::string* output = nullptr) {
  Decoded d;
  MpegDecoder* decoder = MpegDecoder::create(keep, &d);
  EXPECT_NE(decoder, nullptr);
  if (!decoder) return d;
  testing::internal::CaptureStdout();
  // The last chunk is cut to what remains: 5 bytes fed 2 at a time go as 2, 2 and 1.
  for (size_t i = 0; i < bytes.size(); i += chunk) decoder->feed(bytes.data() + i, std::min(chunk, bytes.size() - i));
  decoder->finish();
  std::string text = testing::internal::GetCapturedStdout();
  if (output) *output = text;
  delete decoder;
  return d;
}

bool uniform(const std::vector<uint8_t>& plane, uint8_t value) {
  // An empty plane counts as not uniform, so a check still fails when no frame arrived to fill it.
  return !plane.empty() && std::all_of(plane.begin(), plane.end(), [&](uint8_t v) { return v == value; });
}

TEST(StillDecoder, FlatStillsDecodeExactlyWhateverTheChunking) {
  const struct {
    const char* name;
    StillShape shape;
    size_t chunk;
  } cases[] = {
      {"one macroblock row", {32, 16, 81, 90, 240}, 2048},
      {"cropped size", {40, 24, 16, 240, 16}, 1},
      {"full screen", {720, 576, 235, 128, 128}, 2048},
      {"no sequence end code", {48, 32, 60, 70, 80, 3, false}, 5},
      {"first-generation stream", {64, 48, 200, 40, 180, 3, true, true}, 7},
  };
  // Chunks of 1, 5 and 7 bytes split start codes and slices across feed calls, so state must carry
  // over between them; 40 by 24 is not a whole number of 16-pixel macroblocks, so the frame must
  // come back cropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decode(makeStill(c.shape), c.chunk);
    EXPECT_EQ(d.frames, 1);
    EXPECT_EQ(d.width, c.shape.width);
    EXPECT_EQ(d.height, c.shape.height);
    EXPECT_TRUE(uniform(d.y, c.shape.y));
    EXPECT_TRUE(uniform(d.cb, c.shape.cb));
    EXPECT_TRUE(uniform(d.cr, c.shape.cr));
  }
}

// Byte 16 is the extension's first payload byte; byte 17 holds the low profile bits, the
// progressive flag and chroma_format under mask 0x06, so format 2 is stored as 0x04.
std::vector<uint8_t> withChromaFormat(std::vector<uint8_t> bytes, int format) {
  // The sequence extension follows the 12-byte sequence header; chroma_format sits in its second byte.
  size_t ext = 12 + 4;
  bytes[ext + 1] = static_cast<uint8_t>((bytes[ext + 1] & ~0x06) | format << 1);
  return bytes;
}

// The full-screen case above decodes 720 by 576, so 736 and 592 are one macroblock more across (46
// against 45) and down (37 against 36).
TEST(StillDecoder, UnusableStillsGiveNoFrameAndSayWhy) {
  // The 22 bytes skipped below are the 12 of the sequence header and the 10 of its extension, as
  // written for a shape without a display size.
  std::vector<uint8_t> good = makeStill({64, 64, 30, 40, 50});
  std::vector<uint8_t> noHeader(good.begin() + 22, good.end());  // starts at the GOP header
  std::vector<uint8_t> garbage(5000);
  // Consecutive bytes differ by 37 modulo 256, never 0, so two zero bytes never follow each other
  // and no start code prefix can appear.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* diagnostic;
  } cases[] = {
      {"too wide", makeStill({736, 64}), "Too many macroblocks in picture\n"},
      {"too high", makeStill({64, 592}), "Too many macroblocks in picture\n"},
      {"field picture", makeStill({64, 64, 1, 2, 3, 1}), "FIELD PICTURE !!!!\n"},
      {"truncated inside a slice", std::vector<uint8_t>(good.begin(), good.begin() + good.size() - 20), ""},
      {"last slices missing", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), ""},
      {"no sequence header", noHeader, "streams out of sync\n"},
      {"4:2:2 sampling", withChromaFormat(good, 2), "chroma format 2 not supported\n"},
      {"no start codes", garbage, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string output;
    Decoded d = decode(c.bytes, 2048, &output);
    EXPECT_EQ(d.frames, 0);
    // An empty diagnostic is found at position 0 of any output, so the truncated and garbage cases
    // check only that no frame was delivered.
    EXPECT_NE(output.find(c.diagnostic), std::string::npos) << output;
  }
}

// One decoder handles both streams with finish after each; the callback overwrites d, so each
// check sees the frame just finished and the count reaches 2.
TEST(StillDecoder, EachStreamStartsFromTheDefaults) {
  // The picture size and colour of the first stream must not leak into the second.
  Decoded d;
  MpegDecoder* decoder = MpegDecoder::create(keep, &d);
  ASSERT_NE(decoder, nullptr);
  for (const StillShape& shape : {StillShape{720, 576, 10, 20, 30}, StillShape{16, 16, 250, 100, 200}}) {
    std::vector<uint8_t> bytes = makeStill(shape);
    decoder->feed(bytes.data(), bytes.size());
    decoder->finish();
    EXPECT_EQ(d.width, shape.width);
    EXPECT_TRUE(uniform(d.y, shape.y));
    EXPECT_TRUE(uniform(d.cr, shape.cr));
  }
  EXPECT_EQ(d.frames, 2);
  delete decoder;
}

TEST(StillDecoder, PicturesCarryTheirDisplayShape) {
  // MPEG-2 names the display shape; first-generation streams the shape of a sample.
  struct Case {
    bool mpeg1;
    int aspect, num, den;
  } const cases[] = {
      {false, 1, 720, 576}, {false, 2, 4, 3}, {false, 3, 16, 9}, {false, 4, 221, 100}, {false, 9, 720, 576},
      {true, 1, 720, 576},  {true, 8, 4, 3},  {true, 3, 16, 9},  {true, 6, 16, 9},     {true, 12, 4, 3},
  };
  for (const Case& c : cases) {
    StillShape shape{720, 576};
    shape.mpeg1 = c.mpeg1;
    shape.aspect = c.aspect;
    Decoded d = decode(makeStill(shape), 4096);
    EXPECT_EQ(d.frames, 1);
    // Ratios are compared by cross-multiplying, so 8:6 matches 4:3; darDen must be positive
    // because 0:0 would also pass the product test.
    EXPECT_EQ(d.darNum * c.den, d.darDen * c.num) << c.mpeg1 << " " << c.aspect;
    EXPECT_GT(d.darDen, 0);
  }
}

TEST(StillDecoder, EveryFormOfTheTransformGivesTheSameSamples) {
  // idct_useWideLanes reports whether the requested form was selected; when the wide form is
  // refused there is nothing to compare against.
  if (!idct_useWideLanes(true)) GTEST_SKIP() << "the processor has one form only";
  // Blocks of every shape the transform tells apart: the DC alone, the DC with the mismatch
  // coefficient, the top-left corner, and full blocks; each put and added onto a prediction.
  uint32_t noise = 11;
  auto next = [&] { return (noise = noise * 1103515245 + 12345) >> 16; };
  for (int shape = 0; shape < 4; ++shape)
    for (int trial = 0; trial < 200; ++trial) {
      int16_t coefficients[64] = {};
      coefficients[0] = static_cast<int16_t>(static_cast<int>(next() % 4096) - 2048);
      if (shape >= 1) coefficients[63] = static_cast<int16_t>(next() % 2 ? 1 : -1);
      // Shape 1 adds only coefficient 63 as plus or minus one; shape 2 fills the 4 by 4 corner
      // where row i / 8 and column i % 8 are both under 4; shape 3 fills about a third of the
      // positions.
      for (int i = 1; i < 63; ++i) {
        bool inCorner = i % 8 < 4 && i / 8 < 4;
        if ((shape == 2 && inCorner) || (shape == 3 && next() % 3 == 0))
          coefficients[i] = static_cast<int16_t>(static_cast<int>(next() % 1024) - 512);
      }
      const bool dcOnly = shape == 0;
      uint8_t prediction[64];
      for (uint8_t& p : prediction) p = static_cast<uint8_t>(next());
      uint8_t out[2][2][64];  // [form][put, add]
      for (int wide = 0; wide < 2; ++wide) {
        ASSERT_TRUE(idct_useWideLanes(wide == 1));
        int16_t block[64];
        std::copy(std::begin(coefficients), std::end(coefficients), block);
        // The coefficients are copied afresh before each call, so both calls and both forms start
        // from identical input.
        idct_put(block, dcOnly, out[wide][0], 8);
        std::copy(std::begin(coefficients), std::end(coefficients), block);
        std::copy(std::begin(prediction), std::end(prediction), out[wide][1]);
        idct_add(block, dcOnly, out[wide][1], 8);
      }
      ASSERT_TRUE(std::equal(out[0][0], out[0][0] + 64, out[1][0])) << "put, shape " << shape << " trial " << trial;
      ASSERT_TRUE(std::equal(out[0][1], out[0][1] + 64, out[1][1])) << "add, shape " << shape << " trial " << trial;
    }
  idct_useWideLanes(true);
}

TEST(StillDecoder, HalfPelPredictionIsTheRoundedMeanOfItsSamples) {
  // A 40 x 24 reference of noise; predictions at every half-pel phase, 16 and 8 wide, stored and
  // averaged, inside the picture and reaching past its edges (clamped there).
  constexpr int kW = 40, kH = 24;
  uint8_t ref[kH * kW];
  uint32_t noise = 5;
  for (uint8_t& p : ref) p = static_cast<uint8_t>((noise = noise * 1103515245 + 12345) >> 24);
  const RefPlane plane{ref, kW, kW, kH};
  // The model clamps coordinates to the picture, which is how a prediction reaching past an edge
  // is expected to read.
  auto at = [&](int x, int y) { return int{ref[std::clamp(y, 0, kH - 1) * kW + std::clamp(x, 0, kW - 1)]}; };
  for (int w : {16, 8})
    for (int hy : {4, 5, 44, 45})
      for (int hx : {6, 7, 48, 49, 64, 65})
        for (bool average : {false, true}) {
          const int h = w;
          uint8_t got[16 * 16], start[16 * 16];
          for (uint8_t& p : start) p = static_cast<uint8_t>((noise = noise * 1103515245 + 12345) >> 24);
          std::copy(std::begin(start), std::end(start), got);
          mc_predict(plane, hx, hy, w, h, got, 16, average);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              // Positions are in half samples: hx 49 gives column 24 plus a half step, so a
              // 16-wide block reads columns 24 to 40, and 40 clamps to 39.
              int sx = (hx >> 1) + x, sy = (hy >> 1) + y, fx = hx & 1, fy = hy & 1;
              int v = (at(sx, sy) + at(sx + fx, sy) + at(sx, sy + fy) + at(sx + fx, sy + fy) + 2) >> 2;
              // With at most one half step the mean is of two samples; with none, sx + fx equals
              // sx and (2a + 1) >> 1 gives the sample a itself.
              if (!fx || !fy) v = (at(sx, sy) + at(sx + fx, sy + fy) + 1) >> 1;
              if (average) v = (start[y * 16 + x] + v + 1) >> 1;
              ASSERT_EQ(got[y * 16 + x], v)
                  << w << " wide at " << hx << "," << hy << " average " << average << ": " << x << "," << y;
            }
        }
}

// Each listed table is checked on its own, its enum value printed on failure.
TEST(StillDecoder, CodeTablesArePrefixFree) {
  // A mistyped code in a table would shadow or overlap another one.
  for (Vlc table : {Vlc::MbAddressIncrement, Vlc::MbTypeI, Vlc::MbTypeP, Vlc::MbTypeB, Vlc::CodedBlockPattern,
                    Vlc::MotionCode, Vlc::DcSizeLuma, Vlc::DcSizeChroma, Vlc::DctZero, Vlc::DctOne})
    EXPECT_TRUE(vlc_table(table).consistent) << static_cast<int>(table);
}

}  // namespace
