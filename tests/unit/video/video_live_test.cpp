// The live picture: packets of the started PID go through the demultiplexer's tap, are decoded and
// reach the video plane when their time stamps fall due; the decoder interface keeps its states and
// messages while this runs, and freeze, windows and picture-in-picture act on the live picture.
#include "devices/decoder/video_live.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "devices/decoder/av_control.h"
#include "devices/decoder/colour_table.h"
#include "devices/decoder/video_still.h"
#include "devices/demux/demux.h"
#include "graphics/screen/fb.h"
#include "runtime/pool.h"
#include "still_writer.h"
#include "support/process_environment.h"
#include "ts_build.h"
#include "video_encode.h"

namespace {

constexpr int kVideoPid = 0x200, kPipPid = 0x300;
constexpr int64_t kStart = 900000;  // 10 s on the stream's clock
// Pictures this far apart each start a new time base, so they show one after the other however slow
// the machine is; the clock's exact waits and drops are checked apart, with the time passed in.
constexpr int64_t kStep = 4 * 90000;

Bytes readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t colourOf(int y) {
  std::vector<uint32_t> table(kColourTableSize);
  colour_buildTable(table.data());
  return table[static_cast<size_t>(colour_index(y, 128, 128))];
}

// Waits (a generous bound, not a timing check) until the condition holds.
template <class F>
bool eventually(F condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

class VideoLive : public testing::Test {
 protected:
  void SetUp() override {
    av_reset();
    poolInUse_ = pool_stats(POOL_IFRAME).bytesInUse;
    ASSERT_EQ(video_startDecoder(), 0);
    handle_ = video_open(0);
  }
  void TearDown() override {
    av_reset();
    video_stopDecoder();
    EXPECT_EQ(pool_stats(POOL_IFRAME).bytesInUse, poolInUse_);
  }
  // A flat 64 x 32 intra picture of luma y, in a PES with that time stamp; `aspect` is the sequence
  // header's (1 square samples, 2 4:3, 3 16:9).
  void sendPicture(int pid, int y, int64_t pts, int& cc, int aspect = 1) {
    StillShape s;
    s.width = 64, s.height = 32, s.y = static_cast<uint8_t>(y), s.sequenceEnd = false, s.aspect = aspect;
    for (const Bytes& p : packetize(pid, pesPacket(0xE0, makeStill(s), pts, -1, false), cc))
      demux_processPacket(0, p.data());
  }
  void sendPcr(int pid, int64_t pcr) { demux_processPacket(0, pcrPacket(pid, pcr, false, 0).data()); }
  // Ends the last unbounded PES, as the next one would, and the sequence, so its last picture shows.
  void sendEnd(int pid, int& cc) {
    for (const Bytes& p : packetize(pid, pesPacket(0xE0, {0, 0, 1, 0xB7}, -1), cc)) demux_processPacket(0, p.data());
  }
  void startMain() {
    video_setSource(handle_, 0);
    video_setPid(handle_, kVideoPid);
    video_start(handle_);
  }
  static uint32_t pixel(int x, int y) { return fb_videoPlane()[y * 720 + x]; }
  // For a test that waits for each picture before it sends the next: after one PCR at kStart, the
  // time stamp of picture n, 8 s after the one before. A picture that far ahead of the clock
  // re-anchors it and shows at once, and one a slow machine sends later still waits its turn; none
  // falls behind the clock and is dropped.
  static int64_t spaced(int n) { return kStart + 9000 + n * 2 * kStep; }

  int64_t poolInUse_ = 0;
  uint32_t handle_ = 0;
};

TEST_F(VideoLive, PicturesReachThePlaneInTimeStampOrderAndLateOnesAreDropped) {
  startMain();
  int cc = 0;
  // A second behind the PCR: late, dropped.
  sendPcr(kVideoPid, kStart + 90000);
  sendPicture(kVideoPid, 200, kStart, cc);
  sendPicture(kVideoPid, 210, kStart + 3600, cc);
  sendEnd(kVideoPid, cc);
  // A new time base: the pictures after it show in turn.
  demux_processPacket(0, pcrPacket(kVideoPid, kStart, true, 0).data());
  const int lumas[] = {40, 80, 120, 160};
  for (int i = 0; i < 4; ++i) sendPicture(kVideoPid, lumas[i], kStart + 9000 + i * kStep, cc);
  sendEnd(kVideoPid, cc);
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown == 4; }))
      << video_liveStats(0).shown << " shown, " << video_liveStats(0).decoded << " decoded, "
      << video_liveStats(0).damaged << " damaged, " << video_liveStats(0).dropped << " dropped";
  VideoLiveStats s = video_liveStats(0);
  EXPECT_TRUE(s.started);
  EXPECT_EQ(s.decoded, 6);
  EXPECT_EQ(s.dropped, 2);
  // On the stream's one timeline: the new time base continues where the PCR before the break was.
  EXPECT_EQ(s.lastPts, kStart + 90000 + 9000 + 3 * kStep);
  EXPECT_EQ(s.width, 64);
  EXPECT_STREQ(s.codec, "mpeg2video");
  // The 64 x 32 picture is scaled to the whole screen.
  EXPECT_EQ(pixel(0, 0), colourOf(160));
  EXPECT_EQ(pixel(719, 575), colourOf(160));
}

TEST_F(VideoLive, DecoderStatesAndMessagesStayWithDecodingOn) {
  testing::internal::CaptureStdout();
  startMain();
  video_start(handle_);
  video_setPid(handle_, kVideoPid);
  int pid = 0;
  EXPECT_EQ(video_status(&pid), kDecoderStarted);
  EXPECT_EQ(pid, kVideoPid);
  video_pause();
  EXPECT_EQ(video_status(nullptr), kDecoderPaused);
  video_stop(handle_);
  video_stop(handle_);
  EXPECT_EQ(video_status(nullptr), kDecoderStopped);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n\n\t[VIDEO API ERROR] VIDEO IS STARTED !!!\n\n"
            "\n\n\t[VIDEO API ERROR] VIDEO IS STARTED, MUST STOP FIRST !!!\n\n"
            "\n\n\t[VIDEO API ERROR] VIDEO IS STOPPED !!!\n\n");
  EXPECT_FALSE(video_liveStats(0).started);
}

TEST_F(VideoLive, FreezeHoldsThePictureAndStopEndsDecoding) {
  startMain();
  int cc = 0;
  sendPcr(kVideoPid, kStart);
  sendPicture(kVideoPid, 60, spaced(0), cc);
  sendEnd(kVideoPid, cc);
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown == 1; }));
  video_pause();
  sendPicture(kVideoPid, 150, spaced(1), cc);
  sendEnd(kVideoPid, cc);
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown == 2; }));
  EXPECT_EQ(pixel(100, 100), colourOf(60));  // decoded and timed, not drawn
  video_resume();
  sendPicture(kVideoPid, 180, spaced(2), cc);
  sendEnd(kVideoPid, cc);
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown == 3; }));
  EXPECT_EQ(pixel(100, 100), colourOf(180));

  video_stop(handle_);
  sendPicture(kVideoPid, 30, spaced(3), cc);
  sendEnd(kVideoPid, cc);
  EXPECT_FALSE(video_liveStats(0).started);
  EXPECT_EQ(pixel(100, 100), colourOf(180));
}

TEST_F(VideoLive, WindowAndPictureInPictureScaleTheirPictures) {
  video_setWindow(handle_, 0, 0, 360, 288);  // the zoomed-out main picture
  startMain();
  VideoStreams main{0, 0, 0, kVideoPid, kVideoPid, 0, 0}, small{0, 0, 0, kPipPid, kPipPid, 0, 0};
  video_activatePIP(main, small);
  int cc = 0, pipCc = 0;
  sendPicture(kVideoPid, 70, kStart, cc);
  sendPicture(kPipPid, 200, kStart, pipCc);
  sendEnd(kVideoPid, cc);
  sendEnd(kPipPid, pipCc);
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown == 1 && video_liveStats(1).shown == 1; }))
      << video_liveStats(0).decoded << " " << video_liveStats(1).decoded << " " << video_liveStats(1).started;
  EXPECT_EQ(pixel(0, 0), colourOf(70));
  EXPECT_EQ(pixel(359, 287), colourOf(70));
  EXPECT_EQ(pixel(360, 288), kVideoFill);
  EXPECT_EQ(pixel(504, 48), colourOf(200));  // the small picture's corner
  EXPECT_EQ(pixel(683, 191), colourOf(200));
  EXPECT_EQ(pixel(684, 192), kVideoFill);
  video_deactivatePIP(handle_);
  EXPECT_FALSE(video_liveStats(1).started);
  EXPECT_TRUE(video_liveStats(0).started);
}

TEST_F(VideoLive, TheMainPictureNeverCoversTheSmallOne) {
  startMain();  // full screen
  VideoStreams main{0, 0, 0, kVideoPid, kVideoPid, 0, 0}, small{0, 0, 0, kPipPid, kPipPid, 0, 0};
  video_activatePIP(main, small);
  int cc = 0, pipCc = 0;
  // The small picture first, then two main pictures drawn after it.
  sendPicture(kPipPid, 200, kStart, pipCc);
  sendEnd(kPipPid, pipCc);
  ASSERT_TRUE(eventually([] { return video_liveStats(1).shown == 1; }));
  sendPcr(kVideoPid, kStart);
  sendPicture(kVideoPid, 70, spaced(0), cc);
  sendPicture(kVideoPid, 90, spaced(1), cc);
  sendEnd(kVideoPid, cc);
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown == 2; }));
  EXPECT_EQ(pixel(504, 48), colourOf(200));
  EXPECT_EQ(pixel(683, 191), colourOf(200));
  EXPECT_EQ(pixel(503, 48), colourOf(90));
  EXPECT_EQ(pixel(684, 192), colourOf(90));
}

TEST_F(VideoLive, AWindowThatShrinksLeavesNothingOfTheLargerPicture) {
  startMain();
  int cc = 0;
  sendPcr(kVideoPid, kStart);
  sendPicture(kVideoPid, 70, spaced(0), cc);
  sendEnd(kVideoPid, cc);
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown == 1; }));
  ASSERT_EQ(pixel(600, 500), colourOf(70));
  // The zoom's quarter picture, then the full screen again.
  video_setWindow(handle_, 100, 100, 180, 144);
  sendPicture(kVideoPid, 200, spaced(1), cc);
  sendEnd(kVideoPid, cc);
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown == 2; }));
  EXPECT_EQ(pixel(100, 100), colourOf(200));
  EXPECT_EQ(pixel(600, 500), kVideoFill);
  EXPECT_EQ(pixel(99, 99), kVideoFill);
}

TEST_F(VideoLive, TheTvFormatLetterboxesOrCropsWidePicturesFromTheNextPictureOn) {
  startMain();
  const uint32_t bar = 0;
  // The plane's state after each picture: a 16:9 picture on a 4:3 screen, letterboxed (72 lines of
  // bars above and below), then cut to the screen's shape, then on a 16:9 screen; a 4:3 picture there
  // has bars at its sides.
  struct Step {
    int tvAspect, wideOn43, aspect;
    bool topBar, sideBar;  // at (360, 40) and at (40, 300)
  } const steps[] = {
      {0, 0, 3, true, false},
      {0, 1, 3, false, false},
      {1, 0, 3, false, false},
      {1, 0, 2, false, true},
  };
  sendPcr(kVideoPid, kStart);
  int cc = 0, shown = 0, luma = 60;
  for (const Step& s : steps) {
    video_setFormat(handle_, s.tvAspect, s.wideOn43, kScreenNormal);
    luma += 30;
    sendPicture(kVideoPid, luma, spaced(shown), cc, s.aspect);
    sendEnd(kVideoPid, cc);
    ++shown;
    ASSERT_TRUE(eventually([&] { return video_liveStats(0).shown == shown; }))
        << video_liveStats(0).shown << " shown, " << video_liveStats(0).decoded << " decoded, "
        << video_liveStats(0).dropped << " dropped, " << video_liveStats(0).lastPts;
    const uint32_t picture = colourOf(luma);
    EXPECT_EQ(pixel(360, 40), s.topBar ? bar : picture) << s.tvAspect << s.wideOn43 << s.aspect;
    EXPECT_EQ(pixel(40, 300), s.sideBar ? bar : picture) << s.tvAspect << s.wideOn43 << s.aspect;
    EXPECT_EQ(pixel(360, 300), picture);
  }
  // The letterbox's edges: the picture's first and last lines.
  video_setFormat(handle_, 0, 0, kScreenNormal);
  sendPicture(kVideoPid, 200, spaced(shown), cc, 3);
  sendEnd(kVideoPid, cc);
  ++shown;
  ASSERT_TRUE(eventually([&] { return video_liveStats(0).shown == shown; }));
  EXPECT_EQ(pixel(0, 71), bar);
  EXPECT_EQ(pixel(0, 72), colourOf(200));
  EXPECT_EQ(pixel(719, 503), colourOf(200));
  EXPECT_EQ(pixel(719, 504), bar);
}

TEST_F(VideoLive, AFrozenPictureTakesANewFormatOrWindowAtOnce) {
  startMain();
  int cc = 0;
  sendPcr(kVideoPid, kStart);
  sendPicture(kVideoPid, 90, spaced(0), cc, 3);  // 16:9, filling the screen while the format is automatic
  sendEnd(kVideoPid, cc);
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown == 1; }));
  video_pause();
  const uint32_t picture = colourOf(90);
  struct Step {
    const char* what;
    int tvAspect, wideOn43, screenFormat;
    VideoRect window, drawn;  // the window set, where the picture is then drawn
    uint32_t top, outside;    // the plane at (100, 20) and at (600, 500)
  } const steps[] = {
      {"letterbox on 4:3", 0, 0, kScreenNormal, {0, 0, 720, 576}, {0, 72, 720, 432}, 0, picture},
      {"zoomed on 4:3", 0, 0, kScreenZoom, {0, 0, 720, 576}, {0, 0, 720, 576}, picture, picture},
      {"a quarter window", 0, 0, kScreenFit, {0, 0, 360, 288}, {0, 36, 360, 216}, 0, kVideoFill},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    video_setFormat(handle_, s.tvAspect, s.wideOn43, s.screenFormat);
    video_setWindow(handle_, s.window.x, s.window.y, s.window.width, s.window.height);
    // Each step draws the picture somewhere else; the plane is read once it is drawn there.
    ASSERT_TRUE(eventually([&] {
      VideoLiveStats st = video_liveStats(0);
      return VideoRect{st.pictureX, st.pictureY, st.pictureWidth, st.pictureHeight} == s.drawn;
    }));
    EXPECT_EQ(pixel(100, 20), s.top);
    EXPECT_EQ(pixel(600, 500), s.outside);
    EXPECT_EQ(pixel(100, 100), picture);
  }
  EXPECT_EQ(video_liveStats(0).shown, 1);
}

TEST_F(VideoLive, DamagedStreamNeverStopsTheDecoder) {
  startMain();
  int cc = 0;
  // Garbage in PES packets, a lost packet, and a picture cut in half.
  uint32_t noise = 7;
  for (int i = 0; i < 20; ++i) {
    Bytes junk(700);
    for (uint8_t& b : junk) b = static_cast<uint8_t>((noise = noise * 1103515245 + 12345) >> 24);
    std::vector<Bytes> ps = packetize(kVideoPid, pesPacket(0xE0, junk, kStart + i * 3600, -1, false), cc);
    if (i % 3 == 0) ps.erase(ps.begin() + 1);
    for (const Bytes& p : ps) demux_processPacket(0, p.data());
  }
  StillShape s;
  s.width = 64, s.height = 32, s.y = 99, s.sequenceEnd = false;
  Bytes half = makeStill(s);
  half.resize(half.size() / 2);
  for (const Bytes& p : packetize(kVideoPid, pesPacket(0xE0, half, kStart + kStep, -1, false), cc))
    demux_processPacket(0, p.data());
  // A good picture afterwards still shows.
  sendPicture(kVideoPid, 120, kStart + 2 * kStep, cc);
  sendEnd(kVideoPid, cc);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(eventually([] { return video_liveStats(0).shown >= 1; }));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(pixel(10, 10), colourOf(120));
  EXPECT_GT(video_liveStats(0).damaged, 0);
}

TEST_F(VideoLive, H264AndHevcReachThePlaneThroughTheLibrary) {
  // H.264 coded here; HEVC from a fixture (its encoder keeps memory for good), three flat pictures each.
  // An access unit delimiter after them tells the parser that the last picture is whole.
  struct Case {
    const char* codec;
    int y;
    std::vector<Bytes> pictures;
    Bytes delimiter;
  };
  const Case cases[] = {{"h264", 150, encodeFlatPictures("libx264", 64, 32, 150, 3), {0, 0, 0, 1, 0x09, 0xF0}},
                        {"hevc",
                         90,
                         {readFile(ORB_SOURCE_DIR "/tests/fixtures/video/flat90_64x32.hevc")},
                         {0, 0, 0, 1, 0x46, 0x01, 0x50}}};
  constexpr int kPictures = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    const std::vector<Bytes>& pictures = c.pictures;
    ASSERT_FALSE(pictures.empty() || pictures[0].empty());
    startMain();
    int cc = 0;
    for (size_t i = 0; i < pictures.size(); ++i)
      for (const Bytes& p :
           packetize(kVideoPid, pesPacket(0xE0, pictures[i], kStart + static_cast<int64_t>(i) * kStep, -1, false), cc))
        demux_processPacket(0, p.data());
    for (const Bytes& p : packetize(kVideoPid, pesPacket(0xE0, c.delimiter, -1, -1, false), cc))
      demux_processPacket(0, p.data());
    sendEnd(kVideoPid, cc);  // ends the last PES
    // Every picture decoded and shown or dropped, so the plane holds still while it is read.
    ASSERT_TRUE(eventually([] {
      VideoLiveStats s = video_liveStats(0);
      return s.decoded == kPictures && s.shown + s.dropped == kPictures && s.shown >= 1;
    }));
    VideoLiveStats s = video_liveStats(0);
    EXPECT_STREQ(s.codec, c.codec);
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 32);
    // The small picture is scaled over the whole screen; lossy coding of a flat picture keeps its level.
    uint32_t got = pixel(360, 288), want = colourOf(c.y);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 6);
    video_stop(handle_);
  }
}

TEST_F(VideoLive, VideoOfAnUnknownCodingIsNamedOnceAndLeavesThePlane) {
  testing::internal::CaptureStdout();
  startMain();
  int cc = 0;
  const Bytes unknown{0, 0, 1, 0x0F, 0x12, 0x34, 0x56, 0x78};  // a start code of neither MPEG, H.264 nor HEVC
  for (int i = 0; i < 120; ++i)
    for (const Bytes& p : packetize(kVideoPid, pesPacket(0xE0, unknown, kStart + i * 3600), cc))
      demux_processPacket(0, p.data());
  ASSERT_TRUE(eventually([] { return std::string(video_liveStats(0).codec) == "unknown"; }));
  video_stop(handle_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n\t[VIDEO API ERROR] video PID 512 carries video of a coding this decoder does not know\n");
  EXPECT_EQ(video_liveStats(0).decoded, 0);
  EXPECT_EQ(pixel(0, 0), kVideoFill);
}

}  // namespace
