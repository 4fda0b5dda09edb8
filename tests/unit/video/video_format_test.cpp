// Where a picture of each shape goes in its window under each TV format and screen format setting,
// and the stream's own pan-and-scan window as the MPEG decoder reads it.
#include "devices/decoder/video_format.h"

#include <gtest/gtest.h>

#include <optional>

#include "devices/decoder/mpeg_decoder.h"
#include "still_writer.h"

namespace {

constexpr VideoRect kScreen{0, 0, 720, 576};
constexpr VideoRect kWhole{0, 0, 720, 576};  // the whole of an SD picture as source
constexpr VideoShape kSd43{720, 576, 4, 3}, kSd169{720, 576, 16, 9}, kHd{1920, 1080, 16, 9};
constexpr int k43 = kTvAspect43, k169 = kTvAspect169, kAuto = kTvAspectAuto;
constexpr int kLb = kWideLetterbox, kPs = kWidePanScan;

TEST(VideoFormat, PictureShapeTvFormatAndScreenFormatGiveTheDrawnRectangle) {
  struct Case {
    const char* name;
    VideoShape shape;
    VideoFormatSetting format;
    VideoRect picture, source;
  } const cases[] = {
      // Normal: the TV format alone.
      {"4:3 on 4:3", kSd43, {k43, kLb}, kScreen, kWhole},
      {"16:9 on 4:3, letterbox", kSd169, {k43, kLb}, {0, 72, 720, 432}, kWhole},
      {"16:9 on 4:3, pan and scan", kSd169, {k43, kPs}, kScreen, {90, 0, 540, 576}},
      {"16:9 on 16:9", kSd169, {k169, kPs}, kScreen, kWhole},
      {"4:3 on 16:9: side bars", kSd43, {k169, kLb}, {90, 0, 540, 576}, kWhole},
      {"4:3 on 16:9, pan and scan is for 4:3 screens", kSd43, {k169, kPs}, {90, 0, 540, 576}, kWhole},
      {"16:9 automatic", kSd169, {kAuto, kPs}, kScreen, kWhole},
      {"4:3 automatic", kSd43, {kAuto, kLb}, kScreen, kWhole},
      {"HD square samples on 4:3, letterbox", kHd, {k43, kLb}, {0, 72, 720, 432}, {0, 0, 1920, 1080}},
      {"HD on 4:3, pan and scan", kHd, {k43, kPs}, kScreen, {240, 0, 1440, 1080}},
      {"2.21:1 on 16:9 is letterboxed", {720, 576, 221, 100}, {k169, kPs}, {0, 56, 720, 463}, kWhole},
      {"shape unknown", {720, 576, 0, 0}, {k43, kLb}, kScreen, kWhole},
      {"a TV setting out of range is automatic", kSd169, {7, kLb}, kScreen, kWhole},
      // Zoom: no bars, the picture cut instead.
      {"zoom: 16:9 on 4:3 is cut at the sides", kSd169, {k43, kLb, kScreenZoom}, kScreen, {90, 0, 540, 576}},
      {"zoom: 4:3 on 16:9 is cut above and below", kSd43, {k169, kLb, kScreenZoom}, kScreen, {0, 72, 720, 432}},
      {"zoom: 2.21:1 on 16:9", {720, 576, 221, 100}, {k169, kLb, kScreenZoom}, kScreen, {71, 0, 579, 576}},
      {"zoom: same shapes", kSd43, {k43, kLb, kScreenZoom}, kScreen, kWhole},
      {"zoom: automatic fills anyway", kSd43, {kAuto, kLb, kScreenZoom}, kScreen, kWhole},
      // Wide: a narrower picture stretched to the width; a wider one as normal.
      {"wide: 4:3 on 16:9 fills the screen", kSd43, {k169, kLb, kScreenWide}, kScreen, kWhole},
      {"wide: 16:9 on 4:3 keeps its letterbox", kSd169, {k43, kLb, kScreenWide}, {0, 72, 720, 432}, kWhole},
      {"wide: 16:9 on 4:3 keeps pan and scan", kSd169, {k43, kPs, kScreenWide}, kScreen, {90, 0, 540, 576}},
      // Fit: the whole picture, never cut.
      {"fit: 16:9 on 4:3 set to pan and scan is letterboxed",
       kSd169,
       {k43, kPs, kScreenFit},
       {0, 72, 720, 432},
       kWhole},
      {"fit: 4:3 on 16:9 keeps its side bars", kSd43, {k169, kLb, kScreenFit}, {90, 0, 540, 576}, kWhole},
      {"a screen format out of range is normal", kSd169, {k43, kPs, 9}, kScreen, {90, 0, 540, 576}},
      // The stream's pan-and-scan window (display size, centre offset in 1/16 sample) on a 4:3 screen.
      {"own window, centred", {720, 576, 16, 9, 540, 576}, {k43, kPs}, kScreen, {90, 0, 540, 576}},
      {"own window, picture centre 40 samples right: the cut moves left",
       {720, 576, 16, 9, 540, 576, 40 * 16},
       {k43, kPs},
       kScreen,
       {50, 0, 540, 576}},
      {"own window, 60.5 samples left", {720, 576, 16, 9, 540, 576, -968}, {k43, kPs}, kScreen, {151, 0, 540, 576}},
      {"own window, an offset past the edge stops there",
       {720, 576, 16, 9, 540, 576, 200 * 16},
       {k43, kPs},
       kScreen,
       {0, 0, 540, 576}},
      {"own narrower window, cut lower",
       {720, 576, 16, 9, 480, 540, 0, -160},
       {k43, kPs},
       kScreen,
       {120, 28, 480, 540}},
      {"a window as wide as the picture names no cut: the centre",
       {720, 576, 16, 9, 720, 576, 640},
       {k43, kPs},
       kScreen,
       {50, 0, 540, 576}},
      {"zoom on 4:3 takes the stream's window too",
       {720, 576, 16, 9, 540, 576, 640},
       {k43, kLb, kScreenZoom},
       kScreen,
       {50, 0, 540, 576}},
      {"the 4:3 window is not used on a 16:9 screen",
       {720, 576, 221, 100, 540, 576, 640},
       {k169, kLb, kScreenZoom},
       kScreen,
       {31, 0, 579, 576}},
      {"letterbox ignores the window", {720, 576, 16, 9, 540, 576, 640}, {k43, kLb}, {0, 72, 720, 432}, kWhole},
  };
  for (const Case& c : cases) {
    VideoPlacement p = video_place(kScreen, c.shape, c.format);
    EXPECT_EQ(p.picture, c.picture) << c.name << ": " << p.picture.x << "," << p.picture.y << " " << p.picture.width
                                    << "x" << p.picture.height;
    EXPECT_EQ(p.source, c.source) << c.name << ": " << p.source.x << "," << p.source.y << " " << p.source.width << "x"
                                  << p.source.height;
  }
}

TEST(VideoFormat, TheBarsFollowAScaledWindow) {
  // The zoomed-out picture (a quarter of the screen at 100, 100) letterboxed inside its own window.
  VideoPlacement p = video_place({100, 100, 360, 288}, kSd169, {k43, kLb});
  EXPECT_EQ(p.picture, (VideoRect{100, 136, 360, 216}));
  p = video_place({100, 100, 360, 288}, kSd43, {k169, kLb});
  EXPECT_EQ(p.picture, (VideoRect{145, 100, 270, 288}));
}

// The decoder passes the stream's window on with each picture: the display size of the sequence
// display extension, the frame centre offset of the picture display extension; an offset holds for
// the pictures after it until the next sequence header.
TEST(VideoFormat, TheDecoderReadsTheStreamsPanAndScanWindow) {
  struct Case {
    const char* name;
    int displayWidth, displayHeight;
    std::optional<std::pair<int, int>> centre;
    int panWidth, panHeight, offsetX16, offsetY16;
  } const cases[] = {
      {"neither extension", 0, 0, {}, 0, 0, 0, 0},
      {"display size only", 540, 576, {}, 540, 576, 0, 0},
      {"size and a centre right and up", 540, 576, std::pair{640, -32}, 540, 576, 640, -32},
      {"a centre to the left", 540, 576, std::pair{-968, 0}, 540, 576, -968, 0},
      {"an offset without a display size", 0, 0, std::pair{160, 16}, 0, 0, 160, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MpegFrame> frames;
    MpegDecoder* decoder = MpegDecoder::create(
        [](const MpegFrame& f, void* out) {
          MpegFrame copy = f;
          copy.y = copy.cb = copy.cr = nullptr;
          static_cast<std::vector<MpegFrame>*>(out)->push_back(copy);
        },
        &frames);
    ASSERT_NE(decoder, nullptr);
    StillShape s;
    s.width = 720, s.height = 32, s.aspect = 3, s.sequenceEnd = false;
    s.displayWidth = c.displayWidth, s.displayHeight = c.displayHeight;
    if (c.centre) s.centre = true, s.centreX16 = c.centre->first, s.centreY16 = c.centre->second;
    // A second picture without a picture display extension, and a third after a new sequence header.
    std::vector<uint8_t> stream = makeStill(s);
    StillShape next = s;
    next.centre = false, next.sequenceHeader = false;
    for (int part = 0; part < 2; ++part) {
      const std::vector<uint8_t> more = makeStill(next);
      stream.insert(stream.end(), more.begin(), more.end());
      next.sequenceHeader = true;
    }
    decoder->feed(stream.data(), stream.size());
    decoder->finish();
    delete decoder;
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(frames[i].darNum * 9, frames[i].darDen * 16) << i;
      EXPECT_EQ(frames[i].panWidth, c.panWidth) << i;
      EXPECT_EQ(frames[i].panHeight, c.panHeight) << i;
      EXPECT_EQ(frames[i].panOffsetX16, c.offsetX16) << i;
      EXPECT_EQ(frames[i].panOffsetY16, c.offsetY16) << i;
    }
    EXPECT_EQ(frames[2].panWidth, c.panWidth);
    EXPECT_EQ(frames[2].panOffsetX16, 0);  // the sequence header put the centre back
    EXPECT_EQ(frames[2].panOffsetY16, 0);
  }
}

}  // namespace
