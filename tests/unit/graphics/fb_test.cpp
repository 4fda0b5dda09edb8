/*
 * Tests how the OSD, middle and video planes are composed onto the screen, how each plane's dirty
 * rectangle grows and is flushed, how flushed areas are clipped, and the surface and colour
 * helpers. Most tests use the ScreenTest fixture and read the screen back through screenPixel or
 * display_current. With auto-flush on, marking part of the OSD plane dirty composes that area at
 * once. With auto-flush off, the marked areas unite into one rectangle until a flush or until
 * auto-flush is switched back on.
 */
#include <cstdio>

#include "graphics_fixture.h"

namespace {

// Writes straight into a plane's pixel array at row y, column x, with no bounds check and no dirty
// marking, so the caller must mark the area afterwards.
void setPixel(GraphicsFB* plane, int32_t x, int32_t y, uint32_t colour) {
  plane->pixels[y * plane->width + x] = colour;
}

class FramebufferTest : public ScreenTest {};

// Composition takes the first plane from the top whose pixel is not the key and copies it
// unblended, so even alpha 0x80 or a value of 0 from the OSD is shown as it is.
TEST_F(FramebufferTest, ComposesTheFirstPlaneThatIsNotKeyWithoutBlending) {
  struct Case {
    uint32_t osd, middle, video, shown;
  } cases[] = {
      {kColourKey, kColourKey, 0xFF112233, 0xFF112233},  // nothing drawn: the video
      {0xFFAA0000, kColourKey, 0xFF112233, 0xFFAA0000},  // opaque OSD over video
      {kColourKey, 0xFF00BB00, 0xFF112233, 0xFF00BB00},  // middle over video
      {0xFFAA0000, 0xFF00BB00, 0xFF112233, 0xFFAA0000},  // OSD over middle
      {0x80AA0000, kColourKey, 0xFF112233, 0x80AA0000},  // translucent OSD shows as its own value
      {0x00000000, kColourKey, 0xFF112233, 0x00000000},  // OSD value 0 shows black, not video
      {kColourKey, kColourKey, kVideoFill, kVideoFill},
  };
  // x is both the column of the current case and, after the loop, the number of cases (7), which
  // becomes the width of the flushed strip.
  int32_t x = 0;
  for (const Case& c : cases) {
    setPixel(fb_osdPlane(), x, 5, c.osd);
    setPixel(fb_middlePlane(), x, 5, c.middle);
    // The video buffer is indexed with the screen width of 720 as its stride.
    video[5 * 720 + x] = c.video;
    x++;
  }
  // A single mark of the OSD plane over all seven columns of row 5 composes the whole strip,
  // because auto-flush is on here.
  fb_markDirty(fb_osdPlane(), 0, 5, x, 1);
  std::vector<uint32_t> screen = display_current()->copy();
  for (int32_t i = 0; i < x; i++) EXPECT_EQ(screen[5 * 720 + i], cases[i].shown) << "case " << i;
}

TEST_F(FramebufferTest, FreshScreenShowsVideoAndKeyFillReopensAHole) {
  // After the whole screen is flushed, both corners show the video fill, so neither upper plane
  // covers it there.
  fb_markDirty(fb_osdPlane(), 0, 0, 720, 576);
  EXPECT_EQ(screenPixel(0, 0), kVideoFill);
  EXPECT_EQ(screenPixel(719, 575), kVideoFill);
  GraphicsContext* gc = gc_newScreen();
  gc_fillRect(gc, 100, 100, 50, 50, 0xFFFF0000);
  gc_flush(gc, 100, 100, 50, 50);
  EXPECT_EQ(screenPixel(120, 120), 0xFFFF0000u);
  // Only the 10 x 10 square inside the red one is flushed, so pixel (109, 115) just left of it
  // keeps the red.
  gc_fillRect(gc, 110, 110, 10, 10, 0x00FF0000);  // alpha 0 punches a transparent hole
  gc_flush(gc, 110, 110, 10, 10);
  EXPECT_EQ(screenPixel(115, 115), kVideoFill);
  EXPECT_EQ(screenPixel(109, 115), 0xFFFF0000u);
  gc_free(gc);
}

TEST_F(FramebufferTest, DirtyRectanglesUniteWhileAutoFlushIsOff) {
  // With auto-flush off, fb_markDirty only grows the plane's dirty rectangle and nothing reaches
  // the screen.
  fb_setAutoFlush(kPlaneOsd, 0);
  std::fill_n(fb_osdPlane()->pixels, 720 * 576, 0xFF0000FFu);
  // The union of (10, 10, 5, 5) and (100, 50, 10, 10) spans x 10 to 110 and y 10 to 60, giving
  // (10, 10, 100, 50).
  fb_markDirty(fb_osdPlane(), 10, 10, 5, 5);
  fb_markDirty(fb_osdPlane(), 100, 50, 10, 10);
  FbDirtyRect dirty = fb_dirtyRect(kPlaneOsd);
  EXPECT_EQ((std::vector<int32_t>{dirty.x, dirty.y, dirty.width, dirty.height}),
            (std::vector<int32_t>{10, 10, 100, 50}));
  EXPECT_EQ(screenPixel(50, 30), 0u);  // nothing shown yet
  fb_setAutoFlush(kPlaneOsd, 1);       // switching it on flushes the union
  EXPECT_EQ(screenPixel(50, 30), 0xFF0000FFu);
  EXPECT_EQ(screenPixel(109, 59), 0xFF0000FFu);
  // Columns 110 and 9 lie just outside the union, so only the union was composed, not the whole
  // filled plane.
  EXPECT_EQ(screenPixel(110, 59), 0u);
  EXPECT_EQ(screenPixel(9, 10), 0u);
  // After the flush the dirty rectangle is empty, which x = -1 denotes.
  EXPECT_EQ(fb_dirtyRect(kPlaneOsd).x, -1);
}

TEST_F(FramebufferTest, DirtyRectangleIsTheUnionWhereverTheNewOneLies) {
  // The first rectangle is always (100, 100, 50, 40); the second lies on each side of it.
  struct Case {
    const char* where;
    FbDirtyRect added, united;
  } cases[] = {
      {"above", {120, 20, 10, 10}, {100, 20, 50, 120}},
      {"below", {120, 200, 10, 10}, {100, 100, 50, 110}},
      {"left", {10, 110, 10, 10}, {10, 100, 140, 40}},
      {"right", {300, 110, 10, 10}, {100, 100, 210, 40}},
      {"above left", {5, 7, 10, 10}, {5, 7, 145, 133}},
      {"overlapping the top edge", {90, 90, 20, 20}, {90, 90, 60, 50}},
      {"inside", {110, 110, 5, 5}, {100, 100, 50, 40}},
      {"around", {50, 50, 200, 200}, {50, 50, 200, 200}},
  };
  // Auto-flush stays off so that each pair of marks can be read back, and fb_flush at the end of
  // each case empties the rectangle before the next one. For example, "above" unites (120, 20, 10,
  // 10) with (100, 100, 50, 40): x runs 100 to 150 and y runs 20 to 140, giving 50 x 120.
  fb_setAutoFlush(kPlaneOsd, 0);
  for (const Case& c : cases) {
    fb_markDirty(fb_osdPlane(), 100, 100, 50, 40);
    fb_markDirty(fb_osdPlane(), c.added.x, c.added.y, c.added.width, c.added.height);
    FbDirtyRect dirty = fb_dirtyRect(kPlaneOsd);
    EXPECT_EQ((std::vector<int32_t>{dirty.x, dirty.y, dirty.width, dirty.height}),
              (std::vector<int32_t>{c.united.x, c.united.y, c.united.width, c.united.height}))
        << c.where;
    fb_flush(kPlaneOsd);
  }
}

TEST_F(FramebufferTest, FlushClipsAtTheScreenEdgesAndSkipsNegativeOrigins) {
  std::fill_n(fb_osdPlane()->pixels, 720 * 576, 0xFF00FF00u);
  // Only 20 x 16 of the 100 x 100 area lies on the screen, so column 699, left of it, stays 0.
  fb_markDirty(fb_osdPlane(), 700, 560, 100, 100);  // cut at 720 x 576
  EXPECT_EQ(screenPixel(719, 575), 0xFF00FF00u);
  EXPECT_EQ(screenPixel(699, 575), 0u);
  // A negative origin is neither composed nor kept, so the dirty rectangle is also empty
  // afterwards.
  fb_markDirty(fb_osdPlane(), -1, 0, 50, 50);  // negative origin: not flushed at all
  EXPECT_EQ(screenPixel(10, 10), 0u);
  EXPECT_EQ(fb_dirtyRect(kPlaneOsd).x, -1);
  fb_markDirty(fb_osdPlane(), 0, 0, 0, 10);  // no width: nothing
  EXPECT_EQ(screenPixel(0, 0), 0u);
}

TEST_F(FramebufferTest, OnlyTheOsdFlushComposesAndOnlyPlanesAreMarked) {
  std::fill_n(fb_osdPlane()->pixels, 720 * 576, 0xFF00FF00u);
  GraphicsFB* other = fb_newSurface(720, 576);
  ASSERT_NE(other, nullptr);
  // Marks on a surface that is not a plane are ignored entirely and leave no dirty rectangle.
  fb_markDirty(other, 0, 0, 720, 576);  // neither plane: ignored
  EXPECT_EQ(screenPixel(5, 5), 0u);
  EXPECT_EQ(fb_dirtyRect(kPlaneOsd).x, -1);
  fb_freeSurface(other);
  fb_markDirty(fb_middlePlane(), 0, 0, 10, 10);  // the middle plane's flush shows without composing
  EXPECT_EQ(screenPixel(5, 5), 0u);
  // Without a video plane, an OSD flush shows nothing. Restoring the plane at the next step lets
  // the same flush compose the green.
  fb_setVideoPlane(nullptr);  // composition needs every plane
  fb_markDirty(fb_osdPlane(), 0, 0, 10, 10);
  EXPECT_EQ(screenPixel(5, 5), 0u);
  fb_setVideoPlane(video.data());
  fb_markDirty(fb_osdPlane(), 0, 0, 10, 10);
  EXPECT_EQ(screenPixel(5, 5), 0xFF00FF00u);
}

// Tasks paint and flush their own areas at the same time; every area ends up on the screen.
TEST_F(FramebufferTest, TasksFlushingAtOnceAllReachTheScreen) {
  struct Area {
    int32_t x;
    uint32_t colour;
  };
  // Each area is 90 columns wide and 100 apart, so the tasks never draw over one another.
  static const Area areas[] = {{0, 0xFF110000}, {100, 0xFF002200}, {200, 0xFF000033}, {300, 0xFF444444}};
  std::vector<int> tasks;
  for (const Area& area : areas) {
    // The lambda has no captures, so it converts to a plain function pointer. The const_cast is
    // needed only to pass the area through the void* argument.
    tasks.push_back(process_start(
        [](void* argument) {
          const Area* mine = static_cast<const Area*>(argument);
          for (int32_t row = 0; row < 40; row++) {
            // Each of the 40 rows gets its own context, fill and flush, so the four tasks flush
            // many times while running at once.
            GraphicsContext* gc = gc_new(mine->x, 300 + row, 90, 1);
            gc_fillRect(gc, mine->x, 300 + row, 90, 1, mine->colour);
            gc_flush(gc, mine->x, 300 + row, 90, 1);
            gc_free(gc);
          }
          process_exit();
        },
        const_cast<Area*>(&area), 0));
  }
  // Waits up to 500 sleeps of 10 until the live process count falls to 1.
  for (int wait = 0; wait < 500 && process_liveCount() > 1; wait++) process_sleep(10);
  // Samples the middle column of each strip (x + 45) at rows 0, 13, 26 and 39.
  for (const Area& area : areas)
    for (int32_t row = 0; row < 40; row += 13) EXPECT_EQ(screenPixel(area.x + 45, 300 + row), area.colour);
}

TEST(Surface, NewSurfacesAreKeyFilledAndImpossibleOnesFailWithTheMessage) {
  GraphicsFB* surface = fb_newSurface(3, 2);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->width, 3);
  for (int i = 0; i < 6; i++) EXPECT_EQ(surface->pixels[i], kColourKey);
  fb_freeSurface(surface);
  // Zero or negative widths and the two very large sizes must all return null and print the
  // message once.
  for (auto size : {std::pair{0, 10}, std::pair{-5, 10}, std::pair{100000, 100000}, std::pair{8192, 8192}}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(fb_newSurface(size.first, size.second), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot get mem for GraphicsFB\n");
  }
}

TEST(Colour, BuildingAColourWithAlphaZeroGivesTheKey) {
  // Alpha 0 gives the key whatever the red, green and blue values are. The second check shows the
  // packing order alpha, red, green, blue: 0x78 0x12 0x34 0x56.
  EXPECT_EQ(colour_fromRgba(1, 2, 3, 0), kColourKey);
  EXPECT_EQ(colour_fromRgba(0x12, 0x34, 0x56, 0x78), 0x78123456u);
}

}  // namespace
