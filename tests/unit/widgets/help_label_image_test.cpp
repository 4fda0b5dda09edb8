// The help bar following the focused control, its layout, labels and image widgets.
#include <string>
#include <vector>

#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "graphics/screen/fb.h"
#include "gui/theme/theme.h"
#include "gui/widgets/help_bar.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/inputbox.h"
#include "gui/widgets/label.h"
#include "gui/widgets/spin_control.h"
#include "gui/widgets/spin_group.h"
#include "host/png_writer.h"
#include "unit/widgets/widgets_fixture.h"

namespace {

using HelpBars = WidgetsTest;
using Labels = WidgetsTest;

// Reads one OSD pixel, with rows 720 pixels apart. Callers mask off the top byte before comparing
// colours.
uint32_t osd(int32_t x, int32_t y) { return fb_osdPlane()->pixels[size_t(y) * 720 + size_t(x)]; }

TEST_F(HelpBars, FollowTheFocusedControlOfTheirWindow) {
  WidgetContainer* w = window({100, 100, 400, 200});
  HelpBar* bar = own(helpBarNew());
  widgetResize(bar, 392, 54);
  containerAddChild(w, bar, 4, 140);
  Inputbox* box = own(inputboxNew());
  widgetResize(box, 200, 32);
  containerAddChild(w, box, 4, 4);
  // Before any control has been focused, the bar shows an empty text.
  EXPECT_EQ(bar->shownText(), "");
  focus(box);
  // Nothing is called on the bar: focusing the box alone hands its help to the bar.
  EXPECT_EQ(bar->help, &kInputboxHelp);
  EXPECT_EQ(bar->shownText(), "Select Cancel");

  UiEvent help;
  help.kind = kEventHelp;
  help.p[0] = reinterpret_cast<intptr_t>(&kInputboxHelp);
  EXPECT_EQ(listenerHandle(bar, &help), 1) << "the same help again";
  // A help event whose p[0] is 0 is also consumed, and it clears the bar's help.
  help.p[0] = 0;
  EXPECT_EQ(listenerHandle(bar, &help), 1);
  EXPECT_EQ(bar->help, nullptr);
  // An ordinary key pressed on the bar is not consumed.
  EXPECT_EQ(press(bar, 'A'), 0);
  // Key 404 on the box sends its help to the bar again and undoes the clear above.
  press(box, 404);
  EXPECT_EQ(bar->help, &kInputboxHelp) << "the help key sends it again";
}

TEST_F(HelpBars, LayItemsOutByTheirWidths) {
  WidgetContainer* w = window({100, 100, 400, 64});
  HelpBar* bar = own(helpBarNew());
  widgetResize(bar, 392, 54);
  containerAddChild(w, bar, 4, 4);
  helpBarSet(bar, &kInputboxHelp);
  widgetRedraw(bar);
  const Rect r = widgetRect(bar);
  // The item row is 20 pixels high, centred in the 54-pixel bar: (54 - 20) / 2 = 17 pixels below
  // the bar's top.
  const int32_t rowTop = r.y + (54 - 20) / 2;
  // Icons 66 and 67 four units (28 pixels) apart, then the text from 56 pixels on.
  for (int32_t item = 0; item < 2; item++) {
    const Image* icon = themeIcon(66 + item);
    if (!icon) GTEST_SKIP() << "no button icons in the image pack";
    // The first icon starts 16 pixels in and the second 28 further. Each is centred vertically
    // within the 20-pixel row.
    const int32_t x = r.x + 16 + item * 28, y = rowTop + (20 - icon->height) / 2;
    int32_t same = 0, opaque = 0;
    for (int32_t iy = 0; iy < icon->height; iy++)
      for (int32_t ix = 0; ix < icon->width; ix++) {
        const uint32_t p = icon->surface->pixels[size_t(iy) * icon->width + ix];
        // The top byte is alpha. Only fully opaque icon pixels are compared, because blended ones
        // also depend on what lies beneath.
        if ((p >> 24) != 0xFF) continue;
        opaque++;
        same += (osd(x + ix, y + iy) & 0xFFFFFF) == (p & 0xFFFFFF);
      }
    EXPECT_EQ(same, opaque) << "icon " << 66 + item;
  }
  // The colour the test takes as the bar's fill. Any pixel of another colour in the row counts as
  // ink.
  const uint32_t fill = themeColour(1, 4) & 0xFFFFFF;
  auto inked = [&](int32_t x0, int32_t x1) {
    int32_t n = 0;
    for (int32_t y = rowTop; y < rowTop + 20; y++)
      for (int32_t x = x0; x < x1; x++) n += (osd(x, y) & 0xFFFFFF) != fill;
    return n;
  };
  const Image* second = themeIcon(67);
  // The gap from the end of the second icon up to 56 pixels in must hold only fill.
  EXPECT_EQ(inked(r.x + 16 + 28 + second->width, r.x + 16 + 56), 0) << "nothing between the icons and the text";
  EXPECT_GT(inked(r.x + 16 + 56, r.x + 16 + 56 + 140), 0) << "the text";
}

TEST_F(Labels, FillTheirRectangleAndShowTheirText) {
  WidgetContainer* w = window({100, 100, 200, 60});
  Label* label = own(labelNew(u"Name"));
  widgetResize(label, 120, 32);
  // The top byte 0xFF is alpha, so the checks below compare only 0x102030.
  labelSetBackground(label, 0xFF102030);
  labelSetTextColour(label, 0xFFFFFFFF);
  containerAddChild(w, label, 4, 4);
  widgetRedraw(label);
  // The label sits at offset 4,4 in the window at 100,100. Its corners (104,104) and (223,135)
  // both carry the background.
  EXPECT_EQ(osd(104, 104) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(osd(104 + 119, 104 + 31) & 0xFFFFFF, 0x102030u);
  int32_t white = 0;
  for (int32_t y = 104; y < 136; y++)
    for (int32_t x = 104; x < 224; x++) white += (osd(x, y) & 0xFFFFFF) == 0xFFFFFF;
  // More than ten pixels in the text colour show that some text was drawn.
  EXPECT_GT(white, 10);
  EXPECT_EQ(label->shownText(), "Name");
  // A null text leaves the label showing an empty string.
  labelSetText(label, nullptr);
  EXPECT_EQ(label->shownText(), "");
}

TEST_F(Labels, ImageWidgetsTakeTheSizeOfTheirImage) {
  ImageWidget* w = own(imageWidgetNew());
  widgetResize(w, 7, 7);
  // Five bytes that are no image. imageSetOwned returns 0, holds no image and keeps the 7x7 size.
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(imageSetOwned(w, junk, sizeof junk), 0);
  EXPECT_EQ(w->image, nullptr);
  EXPECT_EQ(widgetRect(w).width, 7);
  std::vector<uint32_t> pixels(12 * 5, 0xFF00FF00);
  std::vector<uint8_t> png = png_encodeRgb(pixels.data(), 12, 5);
  // A valid 12x5 PNG is taken, and the widget takes its size.
  EXPECT_EQ(imageSetOwned(w, png.data(), png.size()), 1);
  EXPECT_EQ(widgetRect(w).width, 12);
  EXPECT_EQ(widgetRect(w).height, 5);
  imageSet(w, nullptr);
  EXPECT_EQ(widgetRect(w).width, 12) << "no image leaves the size";
  imageSet(w, themeIcon(66));
  // After imageSet with a theme icon, the owned flag reads 0.
  EXPECT_EQ(w->owned, 0);
}

}  // namespace
