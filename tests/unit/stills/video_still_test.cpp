/*
 * Tests for showing a still picture through the video decoder and for clearing it again. Each
 * fixture test puts block and frame hooks into one shared Recorder, starts the decoder and
 * requires a video plane. On teardown it stops the decoder, requires the plane to be gone and the
 * IFRAME pool back at its starting usage, then removes the hooks. show() passes bytes to
 * video_showStill with stdout captured, so error text can be checked. The tests compare plane
 * pixels with the fill colour or with colour-table entries, and check what the hooks recorded.
 */
#include "devices/decoder/video_still.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "devices/decoder/colour_table.h"
#include "graphics/screen/fb.h"
#include "runtime/pool.h"
#include "still_writer.h"
#include "support/process_environment.h"

namespace {

// The plane is read as 720 × 576 = 414720 32-bit pixels from fb_videoPlane().
constexpr int kPlanePixels = 720 * 576;

// Filled by the decoder hooks, possibly from another thread, so the hooks and every test that
// reads it take the mutex.
struct Recorder {
  std::mutex lock;
  std::vector<std::vector<uint8_t>> blocks;
  // One flag per entry of blocks, true for the block passed as the last one.
  std::vector<bool> lastFlags;
  int frames = 0;
  std::vector<uint8_t> y;  // luma of the last frame, cropped
};

// Copies size bytes at once, so the recorded block stays valid after the decoder reuses its
// buffer.
void recordBlock(const uint8_t* block, int size, bool last, void* context) {
  auto* r = static_cast<Recorder*>(context);
  std::lock_guard guard(r->lock);
  r->blocks.emplace_back(block, block + size);
  r->lastFlags.push_back(last);
}

// Keeps only the latest frame, copying width bytes per row and dropping the stride padding: a 40 ×
// 24 frame gives 960 bytes whatever yStride is.
void recordFrame(const MpegFrame& f, void* context) {
  auto* r = static_cast<Recorder*>(context);
  std::lock_guard guard(r->lock);
  ++r->frames;
  r->y.clear();
  for (int row = 0; row < f.height; ++row)
    r->y.insert(r->y.end(), f.y + row * f.yStride, f.y + row * f.yStride + f.width);
}

class VideoStill : public testing::Test {
 protected:
  void SetUp() override {
    // Taken before the decoder starts, so TearDown can check that showing stills leaked nothing
    // from the IFRAME pool.
    poolInUse_ = pool_stats(POOL_IFRAME).bytesInUse;
    video_setBlockHook(recordBlock, &recorder_);
    video_setFrameHook(recordFrame, &recorder_);
    ASSERT_EQ(video_startDecoder(), 0);
    ASSERT_NE(fb_videoPlane(), nullptr);
  }
  void TearDown() override {
    video_stopDecoder();
    EXPECT_EQ(fb_videoPlane(), nullptr);
    EXPECT_EQ(pool_stats(POOL_IFRAME).bytesInUse, poolInUse_);
    // The hooks are removed only after the decoder stops, so nothing calls into recorder_ once the
    // fixture is gone.
    video_setBlockHook(nullptr, nullptr);
    video_setFrameHook(nullptr, nullptr);
  }
  // A copy, so the plane seen now can be compared with the plane after later calls.
  static std::vector<uint32_t> plane() { return {fb_videoPlane(), fb_videoPlane() + kPlanePixels}; }
  // Builds the full colour table and looks it up by colour_index, so the expected pixel comes from
  // the same conversion the decoder output goes through.
  static uint32_t colourOf(int y, int cb, int cr) {
    std::vector<uint32_t> table(kColourTableSize);
    colour_buildTable(table.data());
    return table[static_cast<size_t>(colour_index(y, cb, cr))];
  }
  // Stdout is captured even when no output is wanted, so error lines never reach the test log.
  int show(const std::vector<uint8_t>& bytes, std::string* output = nullptr) {
    testing::internal::CaptureStdout();
    int result = video_showStill(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::string text = testing::internal::GetCapturedStdout();
    if (output) *output = text;
    return result;
  }
  Recorder recorder_;
  int64_t poolInUse_ = 0;
};

TEST_F(VideoStill, PlaneStartsWithTheFillColourAndWhiteConvertsToWhite) {
  std::vector<uint32_t> before = plane();
  EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](uint32_t c) { return c == 0x00406080; }));
  // Luma 255 with both chroma values at 128 must become 0xFFFFFF in every pixel.
  ASSERT_EQ(show(makeStill({720, 576, 255, 128, 128})), 0);
  std::vector<uint32_t> after = plane();
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](uint32_t c) { return c == 0xFFFFFF; }));
}

TEST_F(VideoStill, StillOf3000BytesIsFedAsTwoBlocksPaddedWithZeros) {
  std::vector<uint8_t> bytes = makeStill({64, 32, 90, 100, 110, 3, false});
  // Fill up to 3000 bytes with a user-data unit, then end the sequence.
  bytes.insert(bytes.end(), {0, 0, 1, 0xB2});
  // Padding with 'u' to 2996 bytes leaves room for the four-byte end code, for exactly 3000 bytes.
  bytes.resize(3000 - 4, 'u');
  bytes.insert(bytes.end(), {0, 0, 1, 0xB7});
  ASSERT_EQ(show(bytes), 0);
  std::lock_guard guard(recorder_.lock);
  // 3000 bytes are fed as 2048 + 952: the second block is still 2048 bytes long, with its last
  // 2048 − 952 = 1096 bytes zero.
  ASSERT_EQ(recorder_.blocks.size(), 2u);
  EXPECT_EQ(recorder_.lastFlags, (std::vector<bool>{false, true}));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 2048, recorder_.blocks[0].begin()));
  const std::vector<uint8_t>& second = recorder_.blocks[1];
  EXPECT_TRUE(std::equal(bytes.begin() + 2048, bytes.end(), second.begin()));
  EXPECT_EQ(std::count(second.begin() + 952, second.end(), 0), 1096);
  EXPECT_EQ(recorder_.frames, 1);
}

TEST_F(VideoStill, SmallStillLandsTopLeftAndHookSeesTheSamplesBeforeConversion) {
  ASSERT_EQ(show(makeStill({40, 24, 200, 60, 220})), 0);
  std::vector<uint32_t> p = plane();
  uint32_t colour = colourOf(200, 60, 220);
  // Samples every 7th row and 5th column. For example (35, 21) lies inside the 40 × 24 still at
  // the top left, and (35, 28) must keep the fill colour.
  for (int row = 0; row < 576; row += 7)
    for (int x = 0; x < 720; x += 5)
      ASSERT_EQ(p[static_cast<size_t>(row * 720 + x)], row < 24 && x < 40 ? colour : 0x00406080u) << x << "," << row;
  std::lock_guard guard(recorder_.lock);
  // The frame hook sees the raw luma, 200 in all 960 samples, not converted pixels.
  EXPECT_EQ(recorder_.y, std::vector<uint8_t>(40 * 24, 200));
}

TEST_F(VideoStill, BrokenStillReleasesTheCallerAndLeavesThePlane) {
  // A known picture first, so each failure below can be shown to leave it in place.
  ASSERT_EQ(show(makeStill({720, 576, 30, 200, 90})), 0);
  std::vector<uint32_t> shown = plane();
  std::vector<uint8_t> good = makeStill({720, 576, 250, 20, 20, 3, false});
  // The truncated case keeps two thirds of the good bytes; the too-large case is 736 wide, beyond
  // the 720-pixel plane.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() * 2 / 3)},
      {"too large", makeStill({736, 576, 250})},
      {"field picture", makeStill({720, 576, 250, 20, 20, 2})},
      {"no picture at all", std::vector<uint8_t>(100, 0xAB)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string output;
    // Each broken input must return -1, print an error line naming video_showStill, and leave
    // every pixel as it was.
    EXPECT_EQ(show(c.bytes, &output), -1);
    EXPECT_NE(output.find("[VIDEO API ERROR] video_showStill"), std::string::npos) << output;
    EXPECT_EQ(plane(), shown);
  }
  // The decoder is not left out of step: the next good still shows.
  ASSERT_EQ(show(good), 0);
  EXPECT_EQ(plane()[0], colourOf(250, 20, 20));
}

TEST_F(VideoStill, NoDataAndClearFillThePlane) {
  ASSERT_EQ(show(makeStill({720, 576, 255, 128, 128})), 0);
  // A null buffer with a nonzero length still returns 0 and sets every pixel back to the fill
  // colour.
  EXPECT_EQ(video_showStill(nullptr, 100), 0);
  std::vector<uint32_t> p = plane();
  EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](uint32_t c) { return c == 0x00406080; }));

  ASSERT_EQ(show(makeStill({720, 576, 255, 128, 128})), 0);
  fb_open(720, 576);
  fb_initPlanes();
  // With auto flush off for the OSD plane, its dirty rectangle stays to be read after
  // video_clearStill.
  fb_setAutoFlush(kPlaneOsd, 0);
  video_takeBootLogoTurn();  // whatever an earlier test left
  EXPECT_FALSE(video_takeBootLogoTurn());
  // Clearing must mark the whole 720 × 576 OSD plane dirty and give the boot logo its turn.
  video_clearStill();
  FbDirtyRect dirty = fb_dirtyRect(kPlaneOsd);
  EXPECT_EQ(dirty.x, 0);
  EXPECT_EQ(dirty.y, 0);
  EXPECT_EQ(dirty.width, 720);
  EXPECT_EQ(dirty.height, 576);
  EXPECT_TRUE(video_takeBootLogoTurn());
  fb_setAutoFlush(kPlaneOsd, 1);
  fb_freePlanes();
  fb_close();
  p = plane();
  EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](uint32_t c) { return c == 0x00406080; }));
}

// Plain TEST, not the fixture, so no decoder has been started.
TEST(VideoStillWithoutDecoder, ShowingAStillFailsAtOnce) {
  std::vector<uint8_t> bytes = makeStill({});
  testing::internal::CaptureStdout();
  EXPECT_EQ(video_showStill(bytes.data(), static_cast<int32_t>(bytes.size())), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("decoder not running"), std::string::npos);
}

}  // namespace
