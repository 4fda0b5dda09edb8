/*
 * Checks the composed reference sheet against a reviewed PNG, and checks that png_writeRgb output
 * reads back through readOwnPng. The sheet test draws into a local buffer, saves the display and,
 * if ORB_UPDATE_GOLDEN is "1", overwrites the golden file. It then reads both files and compares
 * them with samePicture.
 */
#include "reference_sheet.h"

#include <cstdlib>
#include <string>

#include "graphics_fixture.h"
#include "host/png_writer.h"
#include "support/golden.h"

namespace {

// The empty subclass gives these tests their own suite name while keeping ScreenTest's set-up.
class ReferenceSheet : public ScreenTest {};

// The composed screen against the reviewed picture in the fixtures. ORB_UPDATE_GOLDEN=1 writes the
// picture afresh (review it before keeping it).
TEST_F(ReferenceSheet, MatchesTheReviewedPicture) {
  std::vector<uint32_t> stripes;
  drawReferenceSheet(stripes);
  const std::string golden = std::string(ORB_SOURCE_DIR) + "/tests/fixtures/graphics/reference_sheet.png";
  const std::string written = std::string(ORB_BINARY_DIR) + "/reference_sheet.png";
  ASSERT_TRUE(display_current()->savePng(written));
  // When updating, the golden file is written from the same screen, so the comparison that follows
  // matches.
  if (const char* update = std::getenv("ORB_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    ASSERT_TRUE(display_current()->savePng(golden));
  }

  int32_t width, height;
  std::vector<uint32_t> expected, actual;
  ASSERT_TRUE(readOwnPng(golden.c_str(), width, height, expected)) << golden;
  // readOwnPng overwrites width and height, so the size checks use the values from the written
  // file.
  ASSERT_TRUE(readOwnPng(written.c_str(), width, height, actual));
  ASSERT_EQ(expected.size(), actual.size());
  ASSERT_EQ(expected.size(), size_t(width) * height);
  EXPECT_TRUE(samePicture(expected.data(), actual.data(), width, height))
      << "compare " << written << " with " << golden;
  // drawReferenceSheet left the video plane pointing into stripes, which dies when the test ends,
  // so it is pointed back at the fixture's buffer.
  fb_setVideoPlane(video.data());
}

TEST(PngWriter, EncodesWhatTheReaderGetsBack) {
  // The pixels with alpha 0x00 and 0x80 show that the alpha byte is dropped: after the OR they are
  // expected back as 0xFFFFFFFF and 0xFFA0B0C0.
  std::vector<uint32_t> pixels = {0xFF010203, 0x00FFFFFF, 0x80A0B0C0, 0xFF000000, 0xFF102030, 0xFFFFFFFF};
  const std::string path = std::string(ORB_BINARY_DIR) + "/png_writer_test.png";
  ASSERT_TRUE(png_writeRgb(path, pixels.data(), 3, 2));
  int32_t width, height;
  std::vector<uint32_t> back;
  ASSERT_TRUE(readOwnPng(path.c_str(), width, height, back));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  for (uint32_t& pixel : pixels) pixel |= 0xFF000000;  // the alpha byte is not written
  EXPECT_EQ(back, pixels);
  // A zero width and a folder that cannot be written both make the writer return false.
  EXPECT_FALSE(png_writeRgb(path, pixels.data(), 0, 2));
  EXPECT_FALSE(png_writeRgb("/nonexistent-folder/x.png", pixels.data(), 3, 2));
}

}  // namespace
