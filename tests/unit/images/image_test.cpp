// Loading images by name, detecting the format, the scale choice, memory, and damaged files.
#include "graphics/images/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "graphics/images/gif_decoder.h"
#include "graphics/images/jpeg_decoder.h"
#include "graphics/images/png_decoder.h"
#include "graphics/screen/fb.h"
#include "host/root.h"
#include "image_builders.h"
#include "runtime/pool.h"

namespace {

// A 2 × 1 8-bit greyscale image: one filter-0 row holding 7 and 9.
Bytes smallPng() { return pngFile({pngHeader(2, 1, 8, 0), pngData({0, 7, 9}), pngChunk("IEND", {})}); }

Bytes smallGif() {
  GifFrame frame{0, 0, 3, 1, false, {}, {0, 1, 0}};
  return gifFile(3, 1, {0, 0, 0, 255, 255, 255}, frame);
}

// The default options give a 40 × 24 JPEG, which is the width 40 expected below.
Bytes smallJpeg() { return jpegFile(JpegOptions{}); }

// Points the host root at a fresh directory under /tmp, so relative image names resolve inside it.
// TearDown restores "." and deletes the directory.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orb-images-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    host_setRoot(dir_.string());
  }
  void TearDown() override {
    host_setRoot(".");
    std::filesystem::remove_all(dir_);
  }
  void put(const std::string& name, const Bytes& data) {
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  std::filesystem::path dir_;
};

TEST_F(ImageFiles, LoadChoosesTheDecoderByExtension) {
  put("pics/a.png", smallPng());
  put("pics/b.PNG", smallPng());
  put("pics/c.gif", smallGif());
  put("pics/d.jpeg", smallJpeg());
  put("pics/e.Jpg", smallJpeg());
  put("pics/f.bmp", smallPng());
  put("pics/g.gif", smallPng());
  put("pics.png/h", smallPng());
  struct Case {
    const char* path;
    int width;  // 0: null
  };
  // The extension is matched without regard to case, and a leading slash and a backslash both
  // resolve. A file whose content does not match its extension gives null (f.bmp, g.gif). A
  // directory named .png does not count, and a missing file gives null.
  const Case cases[] = {{"pics/a.png", 2},   {"/pics/b.PNG", 2}, {"pics\\c.gif", 3},
                        {"pics/d.jpeg", 40}, {"pics/e.Jpg", 40}, {"pics/f.bmp", 0},
                        {"pics/g.gif", 0},   {"pics.png/h", 0},  {"pics/none.png", 0}};
  for (const Case& c : cases) {
    Image* image = image_load(c.path);
    EXPECT_EQ(image ? image->width : 0, c.width) << c.path;
    image_free(image);
  }
  Image* gif = image_loadGif("pics/c.gif");
  Image* jpeg = image_loadJpeg("pics/e.Jpg");
  EXPECT_NE(gif, nullptr);
  EXPECT_NE(jpeg, nullptr);
  // The GIF-only loader refuses a PNG file.
  EXPECT_EQ(image_loadGif("pics/a.png"), nullptr);
  image_free(gif);
  image_free(jpeg);
}

TEST(Image, DecodeRecognisesEachFormat) {
  struct Case {
    Bytes data;
    int32_t pool;
  };
  // Each decoded image records the pool of the decoder that made it.
  const Case cases[] = {{smallPng(), POOL_PNG}, {smallJpeg(), POOL_JPG}, {smallGif(), POOL_GIF}};
  for (const Case& c : cases) {
    Image* image = image_decode(c.data.data(), c.data.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pool, c.pool);
    image_free(image);
  }
  const Bytes junk = {'B', 'M', 0, 0, 0, 0};
  EXPECT_EQ(image_decode(junk.data(), junk.size()), nullptr);
  // Null input gives null, and image_free accepts null.
  EXPECT_EQ(image_decode(nullptr, 0), nullptr);
  image_free(nullptr);
}

TEST(Image, ScaleDenominatorMakesThePictureFit) {
  struct Case {
    int32_t width, height, maxWidth, maxHeight, denominator;
  };
  // The denominator is the smallest of 1, 2, 4 and 8 that fits both limits. 721 needs 2; 1441 / 2
  // = 720.5 needs 4; 2881 / 4 = 720.25 needs 8. 5000 / 8 = 625 is still taller than 576, yet the
  // result stays 8.
  const Case cases[] = {
      {720, 576, 720, 576, 1},   {721, 576, 720, 576, 2},  {1368, 576, 720, 576, 2},  // 1.9 times too wide
      {1440, 1152, 720, 576, 2}, {1441, 100, 720, 576, 4}, {2880, 100, 720, 576, 4},
      {2881, 100, 720, 576, 8},  {100, 5000, 720, 576, 8}, {99999, 99999, 720, 576, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(image_jpegScaleDenominator(c.width, c.height, c.maxWidth, c.maxHeight), c.denominator)
        << c.width << "x" << c.height;
}

TEST(Image, DecodingLeavesNoMemoryBehind) {
  const int pools[] = {POOL_PNG, POOL_GIF, POOL_JPG, POOL_IMAGE, POOL_GRAPHIC, POOL_CORE_GRAPHICS};
  int64_t before[6];
  for (int i = 0; i < 6; ++i) before[i] = pool_stats(pools[i]).bytesInUse;
  // Each file is decoded whole and also cut to two thirds, so the failure paths have to give back
  // their memory too.
  for (const Bytes& data : {smallPng(), smallGif(), smallJpeg()}) {
    image_free(image_decode(data.data(), data.size()));
    Bytes cut(data.begin(), data.begin() + static_cast<long>(data.size() * 2 / 3));
    image_free(image_decode(cut.data(), cut.size()));
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pool_stats(pools[i]).bytesInUse, before[i]) << pool_name(pools[i]);
}

TEST(Image, EveryTruncationIsSafe) {
  // Each prefix in a buffer of exactly its size, so that a read past the end is caught. A prefix gives
  // nothing or the picture at its full size; once one gives a picture every longer one does. PNG needs
  // its end chunk; JPEG and GIF show what arrived of a cut file.
  using Decoder = Image* (*)(const uint8_t*, size_t);
  struct Case {
    const char* name;
    Bytes data;
    Decoder decode;
    int width, height;
    bool wholeFileOnly;
  };
  GifFrame frame{0, 0, 20, 10, true, {1, 2, 3}, {}};
  frame.indices.assign(200, 1);
  // The GIF is interlaced and has only a one-colour local table, with no global table.
  const Case cases[] = {{"png", smallPng(), png_decode, 2, 1, true},
                        {"jpeg", jpegFile(JpegOptions{50, 30, 3, 60, true, false, 1}), jpeg_decode, 50, 30, false},
                        {"gif", gifFile(20, 10, {}, frame, 1, 1), gif_decode, 20, 10, false}};
  for (const Case& c : cases) {
    size_t firstDecoded = 0;
    for (size_t n = 0; n <= c.data.size(); ++n) {
      // Allocates at least one byte so a zero-length prefix still has a valid pointer.
      std::unique_ptr<uint8_t[]> exact(new uint8_t[n ? n : 1]);
      std::copy_n(c.data.begin(), n, exact.get());
      Image* image = c.decode(exact.get(), n);
      if (image) {
        EXPECT_EQ(image->width, c.width) << c.name << " cut at " << n;
        EXPECT_EQ(image->height, c.height) << c.name << " cut at " << n;
        if (!firstDecoded) firstDecoded = n;
      } else {
        // A null result after an earlier prefix produced a picture breaks the rule that every
        // longer prefix decodes.
        EXPECT_EQ(firstDecoded, 0u) << c.name << " cut at " << n << " gives nothing, cut at " << firstDecoded
                                    << " gave a picture";
      }
      image_free(image);
    }
    EXPECT_NE(firstDecoded, 0u) << c.name << ": the whole file decodes";
    EXPECT_TRUE(!c.wholeFileOnly || firstDecoded == c.data.size()) << c.name << " decodes cut at " << firstDecoded;
  }
}

}  // namespace
