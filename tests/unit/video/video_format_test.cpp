// Where a picture of each shape goes in its window under each TV format setting.
#include "devices/decoder/video_format.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoFormat, PictureShapeAgainstTheTvSettingGivesTheDrawnRectangle) {
  const VideoRect screen{0, 0, 720, 576};
  struct Case {
    const char* name;
    int width, height, darNum, darDen, tvAspect, wideOn43;
    VideoRect picture, source;
  } const cases[] = {
      {"4:3 on 4:3", 720, 576, 4, 3, kTvAspect43, kWideLetterbox, screen, {0, 0, 720, 576}},
      {"16:9 on 4:3, letterbox", 720, 576, 16, 9, kTvAspect43, kWideLetterbox, {0, 72, 720, 432}, {0, 0, 720, 576}},
      {"16:9 on 4:3, pan and scan", 720, 576, 16, 9, kTvAspect43, kWidePanScan, screen, {90, 0, 540, 576}},
      {"16:9 on 16:9", 720, 576, 16, 9, kTvAspect169, kWidePanScan, screen, {0, 0, 720, 576}},
      {"4:3 on 16:9: side bars", 720, 576, 4, 3, kTvAspect169, kWideLetterbox, {90, 0, 540, 576}, {0, 0, 720, 576}},
      {"4:3 on 16:9, pan and scan is for 4:3 screens",
       720,
       576,
       4,
       3,
       kTvAspect169,
       kWidePanScan,
       {90, 0, 540, 576},
       {0, 0, 720, 576}},
      {"16:9 automatic", 720, 576, 16, 9, kTvAspectAuto, kWidePanScan, screen, {0, 0, 720, 576}},
      {"4:3 automatic", 720, 576, 4, 3, kTvAspectAuto, kWideLetterbox, screen, {0, 0, 720, 576}},
      {"HD square samples on 4:3, letterbox",
       1920,
       1080,
       16,
       9,
       kTvAspect43,
       kWideLetterbox,
       {0, 72, 720, 432},
       {0, 0, 1920, 1080}},
      {"HD on 4:3, pan and scan", 1920, 1080, 16, 9, kTvAspect43, kWidePanScan, screen, {240, 0, 1440, 1080}},
      {"2.21:1 on 16:9 is letterboxed",
       720,
       576,
       221,
       100,
       kTvAspect169,
       kWidePanScan,
       {0, 56, 720, 463},
       {0, 0, 720, 576}},
      {"shape unknown", 720, 576, 0, 0, kTvAspect43, kWideLetterbox, screen, {0, 0, 720, 576}},
      {"a setting out of range is automatic", 720, 576, 16, 9, 7, kWideLetterbox, screen, {0, 0, 720, 576}},
  };
  for (const Case& c : cases) {
    VideoPlacement p = video_place(screen, c.width, c.height, c.darNum, c.darDen, c.tvAspect, c.wideOn43);
    EXPECT_EQ(p.picture, c.picture) << c.name << ": " << p.picture.x << "," << p.picture.y << " " << p.picture.width
                                    << "x" << p.picture.height;
    EXPECT_EQ(p.source, c.source) << c.name << ": " << p.source.x << " " << p.source.width;
  }
}

TEST(VideoFormat, TheBarsFollowAScaledWindow) {
  // The zoomed-out picture (a quarter of the screen at 100, 100) letterboxed inside its own window.
  VideoPlacement p = video_place({100, 100, 360, 288}, 720, 576, 16, 9, kTvAspect43, kWideLetterbox);
  EXPECT_EQ(p.picture, (VideoRect{100, 136, 360, 216}));
  p = video_place({100, 100, 360, 288}, 720, 576, 4, 3, kTvAspect169, kWideLetterbox);
  EXPECT_EQ(p.picture, (VideoRect{145, 100, 270, 288}));
}

}  // namespace
