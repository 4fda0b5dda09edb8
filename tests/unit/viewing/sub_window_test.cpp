// The DVB subtitle screen on the headless screen over the subtitle service fed through the tap: a page
// composed for a larger display scaled to the screen, its palette as screen colours (less than half
// opaque shows the picture), and the screen going when the subtitles stop beneath it, with its memory
// given back.
#include "app/viewing/sub_window.h"

#include <gtest/gtest.h>

#include "broadcast/subtitles/sub_service.h"
#include "devices/demux/demux_tap.h"
#include "graphics/screen/fb.h"
#include "gui/core/event_delivery.h"
#include "runtime/pool.h"
#include "unit/gui/gui_fixture.h"
#include "unit/subtitles/sub_segments.h"
#include "unit/teletext/ttx_packets.h"

using namespace subtest;

namespace {

constexpr int kPid = 0x310;

void send(const Bytes& payload) {
  static int counter = 0;
  for (const auto& t : ttxtest::transport(kPid, payload, counter)) demux_tapPacket(0, t.data());
}

uint32_t screenPixel(int x, int y) { return fb_osdPlane()->pixels[size_t(y) * 720 + size_t(x)]; }

class SubtitleWindowTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    class_registerType<SubtitleWindow>();
  }
  void TearDown() override {
    subWindowClose();
    subtitleStop();
    GuiTest::TearDown();
  }
};

}  // namespace

TEST_F(SubtitleWindowTest, ShowsThePageScaledToTheScreenAndGoesWhenTheSubtitlesStop) {
  const int64_t before = pool_stats(POOL_TELETEXT).bytesInUse;
  ASSERT_TRUE(subtitleStart(0, kPid, 1, 1));
  ASSERT_TRUE(subWindowOpen());
  ASSERT_NE(subWindow(), nullptr);
  EXPECT_EQ(subWindow()->shownText(), "subtitles 0 regions");
  // Twice the screen's size: the 8 x 4 region at (200, 400) covers 4 x 2 screen pixels at (100, 200).
  // Filled with entry 3 (mostly transparent), the left half of each line entry 2 (mostly opaque).
  Region r{.id = 0, .fill = true, .width = 8, .height = 4, .depthCode = 1, .clut = 0, .fillCode = 3};
  r.objects = {{0, 0, 0}};
  Bytes lines = twoBitLine({2, 2, 2, 2});
  const Bytes line = lines;
  lines.insert(lines.end(), line.begin(), line.end());
  send(pes({displayDefinition(1, 1440, 1152), pageComposition(1, 0, 0, kModeChange, {{0, 200, 400}}),
            regionComposition(1, r),
            clutDefinition(1, 0, 0, {{2, 0x80, 81, 240, 90, 100}, {3, 0x80, 235, 128, 128, 200}}),
            objectData(1, 0, lines), endOfDisplaySet(1)}));
  for (int i = 0; i < 3; ++i) eventManagerRunCycle();  // one tick of the screen
  EXPECT_EQ(subWindow()->shownText(), "subtitles 1 region");
  const uint32_t red = 0xFFFE0000u;
  for (int y : {200, 201}) {
    EXPECT_EQ(screenPixel(100, y), red) << y;
    EXPECT_EQ(screenPixel(101, y), red) << y;
    EXPECT_EQ(screenPixel(102, y), kColourKey) << y;  // the picture shows through
    EXPECT_EQ(screenPixel(99, y), kColourKey) << y;   // left of the region
  }
  EXPECT_EQ(screenPixel(100, 202), kColourKey);  // below it

  // Another window over the page's place (the channel bar, a menu): the subtitles give way while it
  // shows, so it is seen, and come back after it. One beside the page (the volume) leaves them be.
  auto window = [this](int32_t x, int32_t y, int32_t width, int32_t height) {
    auto* w = object_create<WidgetContainer>();
    if (!w) return w;
    containerAttach(desktop, w);
    widgetShow(w);
    widgetSetBounds(w, x, y, width, height);  // (attaching and showing place a window themselves)
    eventSend(subWindow(), kEventTick, nullptr);
    return w;
  };
  WidgetContainer* beside = window(400, 0, 100, 100);
  ASSERT_NE(beside, nullptr);
  EXPECT_TRUE(widgetIsShown(subWindow()));
  WidgetContainer* over = window(0, 0, 300, 300);
  ASSERT_NE(over, nullptr);
  EXPECT_FALSE(widgetIsShown(subWindow()));
  widgetDestroy(over);
  widgetDestroy(beside);
  eventSend(subWindow(), kEventTick, nullptr);
  EXPECT_TRUE(widgetIsShown(subWindow()));
  EXPECT_EQ(screenPixel(100, 200), red);

  // Stopped beneath the screen: at its next tick it goes.
  subtitleStop();
  for (int i = 0; i < 4; ++i) eventManagerRunCycle();
  EXPECT_EQ(subWindow(), nullptr);
  EXPECT_TRUE(containerChildSerials(desktop).empty());
  EXPECT_EQ(pool_stats(POOL_TELETEXT).bytesInUse, before);
}
