// The sheet of everything the theme draws against its reviewed picture. The picture follows the
// image pack: after the pack changes, rerun with ORB_UPDATE_GOLDEN=1 to write it afresh (and review
// it before keeping it).
#include "unit/looks/looks_sheet.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/images/image.h"
#include "graphics/screen/fb.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "host/png_writer.h"
#include "support/golden.h"
#include "unit/looks/looks_fixture.h"

namespace {

struct SheetCase {
  int32_t skin;
  const char* picture;
};

class LooksSheet : public LooksTest, public ::testing::WithParamInterface<SheetCase> {};

// The dark default skin and the light one.
INSTANTIATE_TEST_SUITE_P(Skins, LooksSheet,
                         ::testing::Values(SheetCase{0, "looks_sheet.png"}, SheetCase{1, "looks_sheet_light.png"}),
                         [](const auto& info) { return std::string(info.param.skin == 0 ? "Dark" : "Light"); });

TEST_P(LooksSheet, MatchesTheReviewedPicture) {
  themeStart(GetParam().skin);
  resInit();
  int32_t width = 0, height = 0;
  std::vector<uint32_t> drawn = drawLooksSheet(width, height);
  resShutdown();
  const std::string golden = std::string(ORB_SOURCE_DIR) + "/tests/fixtures/looks/" + GetParam().picture;
  const std::string written = std::string(ORB_BINARY_DIR) + "/" + GetParam().picture;
  ASSERT_TRUE(png_writeRgb(written, drawn.data(), width, height));
  if (const char* update = std::getenv("ORB_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    ASSERT_TRUE(png_writeRgb(golden, drawn.data(), width, height));
  }

  std::ifstream file(golden, std::ios::binary);
  ASSERT_TRUE(file) << golden << " is missing: run with ORB_UPDATE_GOLDEN=1 and review it";
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Image* expected = image_decode(bytes.data(), bytes.size());
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(expected->width, width);
  EXPECT_EQ(expected->height, height);
  if (expected->width == width && expected->height == height) {
    EXPECT_TRUE(samePicture(expected->surface->pixels, drawn.data(), width, height))
        << "compare " << written << " with " << golden;
  }
  image_free(expected);
}

}  // namespace
