// The display sets the stream generator writes on the subtitle PIDs decode to one line of white text
// on a black box at the foot of the picture, a page of its own per track.
#include <gtest/gtest.h>

#include "broadcast/subtitles/sub_decoder.h"
#include "subtitle_page.h"

TEST(SubtitleGenerated, EachTrackShowsItsLanguageOnItsOwnPage) {
  const std::vector<streamgen::SubtitleEntry> entries = {{"deu", 0x10, 1, 1}, {"eng", 0x20, 2, 2}};
  const streamgen::Bytes payload = streamgen::subtitleDisplaySets(entries);
  std::vector<uint8_t> bitmaps[2];
  for (int page : {1, 2}) {
    SubDecoder d(page, page);
    d.pes(payload.data(), payload.size());
    EXPECT_EQ(d.damaged(), 0u);
    SubDisplaySet set;
    ASSERT_TRUE(d.take(set));
    EXPECT_EQ(set.timeoutSeconds, int(streamgen::kSubtitleTimeoutSeconds));
    ASSERT_EQ(set.regions.size(), 1u);
    const SubRegionImage& r = set.regions[0];
    EXPECT_EQ(r.depth, 2);
    EXPECT_EQ(r.width, 7 * 24 - 4 + 24) << "seven capitals in their box";
    EXPECT_LE(r.y + r.height, 576);
    EXPECT_GT(r.y, 576 / 2);
    EXPECT_NEAR(r.x + r.width / 2, 360, 1);
    size_t white = 0, black = 0;
    for (uint8_t v : r.pixels) {
      white += r.palette[v] == 0xFFFFFFFFu;
      black += r.palette[v] == 0xFF000000u;
    }
    EXPECT_GT(white, 0u);
    EXPECT_EQ(white % 16, 0u) << "every dot four by four pixels";
    EXPECT_EQ(white + black, r.pixels.size()) << "only text and box";
    // Every glyph in its place: the box's margin (12 x 8) and the 4-pixel gaps between glyphs stay black.
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        const bool margin = x < 12 || x >= r.width - 12 || y < 8 || y >= r.height - 8;
        if (!margin && (x - 12) % 24 < 20) continue;
        ASSERT_EQ(r.palette[r.pixels[size_t(y * r.width + x)]], 0xFF000000u)
            << "page " << page << " at " << x << "," << y;
      }
    bitmaps[page - 1].assign(r.pixels.begin(), r.pixels.end());
  }
  EXPECT_NE(bitmaps[0], bitmaps[1]) << "DEUTSCH and ENGLISH";
}
