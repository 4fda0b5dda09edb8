// The teletext screen on the headless screen over the teletext service fed through the tap: the
// page's colours and blocks in their cells, the address label, the screen going when teletext is
// stopped beneath it, with its memory given back, and subtitles boxed over the picture.
#include "app/viewing/ttx_window.h"

#include <gtest/gtest.h>

#include "devices/demux/demux_tap.h"
#include "graphics/screen/fb.h"
#include "runtime/pool.h"
#include "unit/gui/gui_fixture.h"
#include "unit/teletext/ttx_packets.h"

using namespace ttxtest;

namespace {

constexpr int kPid = 0x300;
constexpr int32_t kLeft = (720 - 40 * kTtxCellWidth) / 2, kTop = (576 - 25 * kTtxCellHeight) / 2;

void send(const std::vector<Bytes>& packets) {
  static int counter = 0;
  for (const Bytes& t : transport(kPid, payload(packets), counter)) demux_tapPacket(0, t.data());
}

void sendPage100() {
  send({headerPacket({.magazine = 1}), rowPacket(1, 1, "\x04\x1d"), rowPacket(1, 2, "\x12\x7f"),
        headerPacket({.magazine = 1, .tens = 15, .units = 15})});
}

// The pixel in the middle of a cell.
uint32_t cellPixel(int row, int column) {
  return fb_osdPlane()->pixels[size_t(kTop + row * kTtxCellHeight + kTtxCellHeight / 2) * 720 +
                               size_t(kLeft + column * kTtxCellWidth + kTtxCellWidth / 2)];
}

class TeletextWindowTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    class_registerType<TeletextWindow>();
  }
  void TearDown() override {
    ttxWindowClose();
    teletextStop();
    GuiTest::TearDown();
  }
};

}  // namespace

TEST_F(TeletextWindowTest, ShowsThePageAndGoesWhenTeletextStops) {
  const int64_t before = pool_stats(POOL_TELETEXT).bytesInUse;
  ASSERT_TRUE(teletextStart(0, kPid, 100));
  ASSERT_TRUE(ttxWindowOpen());
  ASSERT_NE(ttxWindow(), nullptr);
  ttxWindowSetLabel("100");
  EXPECT_EQ(ttxWindow()->shownText(), "100 searching");
  sendPage100();
  for (int i = 0; i < 3; ++i) eventManagerRunCycle();  // one tick of the screen
  EXPECT_EQ(ttxWindow()->shownText(), "100 shown");
  const uint32_t black = colour_fromRgba(0, 0, 0, 255), blue = colour_fromRgba(0, 0, 255, 255),
                 green = colour_fromRgba(0, 255, 0, 255);
  EXPECT_EQ(cellPixel(1, 0), black);  // the attribute's own place keeps the old background
  EXPECT_EQ(cellPixel(1, 5), blue);   // new background
  EXPECT_EQ(cellPixel(2, 1), green);  // a solid green block
  EXPECT_EQ(cellPixel(3, 1), black);
  EXPECT_EQ(fb_osdPlane()->pixels[5 * 720 + 5], black);  // the margin
  ttxWindowSetLabel("1--");
  EXPECT_EQ(ttxWindow()->shownText(), "1-- shown");

  // Stopped beneath the screen: at its next tick it goes.
  teletextStop();
  for (int i = 0; i < 4; ++i) eventManagerRunCycle();
  EXPECT_EQ(ttxWindow(), nullptr);
  EXPECT_TRUE(containerChildSerials(desktop).empty());
  EXPECT_EQ(pool_stats(POOL_TELETEXT).bytesInUse, before);
}

TEST_F(TeletextWindowTest, SubtitlesShowOnlyTheirBoxesOverThePicture) {
  ASSERT_TRUE(teletextStart(0, kPid, 888));
  ASSERT_TRUE(ttxWindowOpen(true));
  EXPECT_EQ(ttxWindow()->shownText(), "subtitles 888 searching");
  EXPECT_EQ(cellPixel(0, 0), kColourKey);  // nothing yet: the picture shows
  // A page without the subtitle bit all the same shows only its boxes.
  send({headerPacket({.magazine = 8, .tens = 8, .units = 8, .text = "HEADER"}),
        rowPacket(8, 20,
                  "\x06\x0b\x0b"
                  "TEXT\x0a\x0a"
                  "OUTSIDE"),
        headerPacket({.magazine = 8, .tens = 15})});
  for (int i = 0; i < 3; ++i) eventManagerRunCycle();
  EXPECT_EQ(ttxWindow()->shownText(), "subtitles 888 shown");
  EXPECT_EQ(cellPixel(0, 10), kColourKey);  // no header row
  EXPECT_EQ(cellPixel(20, 0), kColourKey);
  EXPECT_EQ(cellPixel(20, 4), colour_fromRgba(0, 0, 0, 255));  // the box's cells hide the picture
  EXPECT_EQ(cellPixel(20, 12), kColourKey);
  ttxWindowClose();
  EXPECT_EQ(ttxWindow(), nullptr);
}
