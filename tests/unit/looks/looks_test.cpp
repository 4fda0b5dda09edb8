// The looks of windows, pop-ups, help bars and focus buttons, and their partial updates.
#include "gui/theme/looks.h"

#include "graphics/images/image.h"
#include "graphics/screen/fb.h"
#include "gui/core/desktop.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "unit/looks/looks_fixture.h"
#include "unit/looks/test_widgets.h"

namespace {

// These are the icon and frame colours of the small pack, used to pick out their pixels.
constexpr uint32_t kIconColour = 0xFF0000F0, kFrameColour = 0xFF00F000;

// Five rows, each an icon that exists, one that does not (a key cap), and a text.
const HelpItem kRowItems[] = {
    {kHelpIcon, 66, 4}, {kHelpIcon, 72, 5}, {kHelpText, STR_INPUT_HELP, 20}, {kHelpEnd, 0, 0}};
// All five rows share one item list, and each counts 3 items, leaving out kHelpEnd.
const HelpRow kRows[] = {{kRowItems, 3}, {kRowItems, 3}, {kRowItems, 3}, {kRowItems, 3}, {kRowItems, 3}};
const HelpDescription kHelp = {kRows, 5};

class Looks : public LooksTest {
 protected:
  // Widgets from make are deleted before the base fixture shuts the looks and theme down.
  void TearDown() override {
    for (Widget* w : made) object_delete(w);
    LooksTest::TearDown();
  }
  template <class W>
  W* make(Rect r) {
    W* w = testWidget<W>(r);
    made.push_back(w);
    return w;
  }
  // A pack with 2-pixel frames, icon 66 (6 x 8) and no other icon.
  void smallPack(PackRoot& root) {
    // The pack is written under the root before themeStart, because the images are read when the
    // theme starts.
    TestPack graphics;
    graphics.addFrames("Default/", kFrameColour);
    graphics.addImage("Default/ButtonIcons/Button_UP.png", 6, 8, kIconColour);
    graphics.write(root, kGraphicsArchive);
    themeStart(0);
  }
  std::vector<Widget*> made;
};

// 54 pixels hold (54 - 8) / 20 = 2 of the 5 rows, centred: the first at y + 7.
TEST_F(Looks, HelpBarShowsTheRowsThatFitCentred) {
  PackRoot root;
  smallPack(root);
  auto* bar = make<TestHelpBar>({0, 100, 400, 54});
  bar->help = &kHelp;
  Canvas canvas(720, 200);
  ASSERT_EQ(helpBarLook()->draw(bar, canvas.gc), 1);

  // The frame pieces are 2 pixels thick in kFrameColour, so both outer corners of the 400 × 54 box
  // at y 100 are frame. The point (2, 102) just inside is fill, word 4 of group 1.
  EXPECT_EQ(canvas.at(0, 100), kFrameColour);
  EXPECT_EQ(canvas.at(399, 153), kFrameColour);
  EXPECT_EQ(canvas.at(2, 102), themeColour(1, 4));
  int32_t icons = 0;
  for (int32_t y = 0; y < 200; y++)
    for (int32_t x = 0; x < 720; x++) icons += canvas.at(x, y) == kIconColour;
  // Only icon 66 exists, at 6 × 8 once per drawn row, so 2 rows give 96 pixels; icon 72 is drawn
  // as a key cap instead.
  EXPECT_EQ(icons, 2 * 6 * 8);
  // Icon 66 at x + 16, centred in its row; the key cap of 72 four units (28 pixels) on.
  for (int32_t row = 0; row < 2; row++) {
    // Rows are 20 high and start at 100 + 7.
    const int32_t top = 107 + row * 20;
    // The 8-high icon is centred in a 20-high row, so it covers top + 6 to top + 13 and x 16 to
    // 21.
    EXPECT_EQ(canvas.at(16, top + 6), kIconColour);
    EXPECT_EQ(canvas.at(21, top + 13), kIconColour);
    // This is a pixel of the key cap drawn for id 72, 2 pixels into it.
    EXPECT_EQ(canvas.at(16 + 28 + 2, top - 1 + 2), 0xFFFF0000u);
  }
  // A third row would start at 147; it does not fit, so nothing is drawn there.
  EXPECT_NE(canvas.at(16, 147 + 6), kIconColour);

  bar->help = nullptr;  // without a description: the box only
  Canvas empty(720, 200);
  helpBarLook()->draw(bar, empty.gc);
  // With no description, the fill still covers the place where the first icon would be.
  EXPECT_EQ(empty.at(16, 113), themeColour(1, 4));
}

TEST_F(Looks, HelpBarTextsInTheHelpColour) {
  themeStart(0);
  resInit();
  // Requires a non-empty string, or the comparison below could pass with no text drawn at all.
  ASSERT_NE(resString(STR_INPUT_HELP)[0], 0);
  auto* bar = make<TestHelpBar>({0, 0, 600, 54});
  const HelpItem items[] = {{kHelpText, STR_INPUT_HELP, 20}, {kHelpEnd, 0, 0}};
  const HelpRow rows[] = {{items, 1}};
  const HelpDescription help{rows, 1};
  bar->help = &help;
  Canvas drawn(600, 54), expected(600, 54);
  helpBarLook()->draw(bar, drawn.gc);
  // The expected picture is drawn by hand: the big-border frame filled with word 4 of group 1,
  // then the text in the small font at x 16 in word 3 of group 1. y 17 centres a 20-high row in
  // 54, since (54 - 20) / 2 = 17.
  drawFramedBox(expected.gc, themeFrame(kBigBorder), {0, 0, 600, 54}, themeColour(1, 4));
  {
    GcFontScope font(expected.gc, themeFont(kFontSmall));
    drawText(expected.gc, resString(STR_INPUT_HELP), {16, 17, 600 - 32, 20}, 0, 2, themeColour(1, 3));
  }
  EXPECT_TRUE(drawn.samePixels(expected));
  resShutdown();
}

TEST_F(Looks, HelpBarRepaintsOnlyForANewDescription) {
  themeStart(0);
  Desktop* desktop = desktopGet();
  auto* bar = make<TestHelpBar>({0, 500, 720, 54});
  bar->help = &kHelp;
  widgetSetLook(bar, helpBarLook());
  ASSERT_EQ(containerAttach(desktop, bar), 1);
  widgetShow(bar);
  ASSERT_TRUE(widgetIsShown(bar));
  // The plane is reset to the key after showing, so any pixel that changes later comes from
  // widgetUpdate.
  std::fill_n(fb_osdPlane()->pixels, 720 * 576, kColourKey);
  LookChange other{kChangeCurrentItem, {}}, help{kChangeHelp, {reinterpret_cast<intptr_t>(&kHelp), 0}};
  // The help bar does not redraw for a current-item change, so it returns 0 and leaves the plane
  // alone.
  EXPECT_EQ(widgetUpdate(helpBarLook(), bar, &other), 0);
  EXPECT_EQ(fb_osdPlane()->pixels[510 * 720 + 100], kColourKey);
  // A kChangeHelp change carries the description pointer as its first value and repaints; (100,
  // 510) lies inside the bar's fill.
  EXPECT_EQ(widgetUpdate(helpBarLook(), bar, &help), 1);
  EXPECT_EQ(fb_osdPlane()->pixels[510 * 720 + 100], themeColour(1, 4));
  EXPECT_EQ(widgetUpdate(appWindowLook(), bar, &help), 0);  // no partial drawing at all
  // The bar is hidden and detached before TearDown deletes it.
  widgetHide(bar);
  containerRemoveChild(desktop, bar);
}

TEST_F(Looks, WindowsArePaintedFramedInTheirFill) {
  themeStart(0);
  struct Case {
    Look* look;
    int32_t frame, group;
  };
  // Application windows fill with group 0 and pop-ups with group 3; each case makes its own
  // widget.
  for (const Case& c : {Case{appWindowLook(), kAppBorder, 0}, Case{popUpLook(), kPopUpBorder, 3}}) {
    auto* window = make<TestButton>({10, 20, 300, 200});
    Canvas drawn(400, 300), expected(400, 300);
    EXPECT_EQ(c.look->draw(window, drawn.gc), 1);
    drawFramedBox(expected.gc, themeFrame(c.frame), {10, 20, 300, 200}, themeColour(c.group, 1));
    EXPECT_TRUE(drawn.samePixels(expected));
    EXPECT_EQ(drawn.at(160, 120), themeColour(c.group, 1));
    // The top-left pixel comes from the frame's own corner piece, whatever pack is built.
    EXPECT_EQ(drawn.at(10, 20), themeFrame(c.frame)->pieces[kPieceTL]->surface->pixels[0]);
  }
}

TEST_F(Looks, FocusButtonCaptionFollowsTheFocus) {
  themeStart(0);
  Desktop* desktop = desktopGet();
  auto* button = make<TestButton>({20, 10, 160, 36});
  button->text = u"OK";
  auto count = [](const Canvas& c, uint32_t colour) {
    int32_t n = 0;
    for (int32_t y = 0; y < c.height; y++)
      for (int32_t x = 0; x < c.width; x++) n += c.at(x, y) == colour;
    return n;
  };
  Canvas plain(200, 60), focused(200, 60);
  focusButtonLook()->draw(button, plain.gc);
  desktop->focus = button;
  focusButtonLook()->draw(button, focused.gc);
  desktop->focus = nullptr;

  // (28, 28) lies in the button's fill: word 2 of group 2 without focus, word 4 of group 8 with
  // it.
  EXPECT_EQ(plain.at(28, 28), themeColour(2, 2));
  EXPECT_EQ(focused.at(28, 28), themeColour(8, 4));
  EXPECT_EQ(plain.at(20, 10), kColourKey);  // rounded corner
  // With focus the caption changes from word 0 to word 3 of group 2, and more than 10 pixels in
  // that colour show that text was drawn.
  EXPECT_GT(count(plain, themeColour(2, 0)), 10);
  EXPECT_GT(count(focused, themeColour(2, 3)), 10);
  EXPECT_EQ(count(focused, themeColour(2, 0)), 0);
  const Rect ink = plain.inkBox();
  // The ink box of the unfocused button matches its bounds exactly, even though the corner pixel
  // itself is the key.
  EXPECT_EQ((std::vector<int32_t>{ink.x, ink.y, ink.width, ink.height}), (std::vector<int32_t>{20, 10, 160, 36}));
}

TEST_F(Looks, SharedInstancesUntilShutdown) {
  HelpBarLook* first = helpBarLook();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(helpBarLook(), first);
  EXPECT_TRUE(object_isA(first, Look::kClassId));
  // The template argument 1 gives a separate instance of the same look class.
  PopUpLook* variant = lookInstance<PopUpLook, 1>();  // a second variant is its own instance
  EXPECT_NE(variant, popUpLook());
  looksShutdown();
  // Shutdown empties the slot, and the next helpBarLook() call creates a new instance.
  EXPECT_EQ(lookSlot<HelpBarLook>(), nullptr);
  EXPECT_NE(helpBarLook(), nullptr);
}

}  // namespace
