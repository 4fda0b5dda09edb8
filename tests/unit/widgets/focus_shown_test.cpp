// Every focusable widget shows that it holds the focus, in every skin that can be chosen: gaining the
// focus changes at least a ring's worth of its pixels to colours that stand apart from what was there.
#include <functional>
#include <vector>

#include "graphics/screen/fb.h"
#include "gui/theme/colours.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/widgets/inputbox.h"
#include "gui/widgets/spin_control.h"
#include "gui/widgets/spin_group.h"
#include "gui/widgets/switch_button.h"
#include "gui/windows/combo_box.h"
#include "unit/widgets/widgets_fixture.h"

namespace {

// What a viewer tells apart at a glance: the contrast of large text.
constexpr double kMinimumFocusContrast = 3.0;

// Copies the OSD plane's pixels inside r, row by row with rows 720 pixels apart. Both snapshots of
// a widget use the same rectangle, so they line up index for index.
std::vector<uint32_t> pixelsOf(const Rect& r) {
  std::vector<uint32_t> pixels;
  const GraphicsFB* osd = fb_osdPlane();
  for (int32_t y = r.y; y < r.y + r.height; y++)
    for (int32_t x = r.x; x < r.x + r.width; x++) pixels.push_back(osd->pixels[size_t(y) * 720 + size_t(x)]);
  return pixels;
}

using FocusShown = WidgetsTest;

// For each skin that themeStart really starts, every kind of widget is built in its own window. It
// is captured once while its window holds the focus and once while it holds the focus itself, and
// the test counts the pixels whose before and after colours reach kMinimumFocusContrast.
TEST_F(FocusShown, EveryFocusableWidgetInEverySkin) {
  // Static so that the record built inside the lambda can still point at these entries after the
  // lambda returns.
  static const MenuEntry options[] = {{0, 0, 0, u"Horizontal", 0}, {1, 0, 0, u"Vertical", 0}};
  static const SwitchOptionRecord switchOptions[] = {{{0, 0, STR_YES, 0, 1}}, {{0, 0, STR_NO, 0, 2}}};
  // Static for the same reason: r.value points at this array after spinNew's builder has returned.
  static int32_t spinValue[kSpinRecordWords] = {0, 9, 5};
  const std::pair<const char*, std::function<Widget*()>> kinds[] = {
      {"combo box",
       [] {
         ComboRecord r;
         r.width = 200;
         r.count = 2;
         r.options = options;
         return comboNew(&r);
       }},
      {"switch button",
       [] {
         SwitchButtonRecord r;
         r.count = 2;
         r.key = 10;
         r.iconId = 71;
         r.options = switchOptions;
         SwitchButton* b = switchButtonNew(r);
         widgetResize(b, 200, 32);
         return b;
       }},
      {"input box",
       [] {
         InputboxRecord r{u"Name", kInputAny, 16, 0};
         Inputbox* b = inputboxNew(&r);
         widgetResize(b, 200, 32);
         return b;
       }},
      {"spin control",
       [] {
         SpinRecord r;
         r.value = spinValue;
         return spinNew(r);
       }},
  };
  int32_t skins = 0;
  for (int32_t skin = 0; skin < kSkinCount; skin++) {
    // Both are shut down before each start so that the skin asked for is started afresh.
    looksShutdown();
    themeShutdown();
    // themeStart may answer with another skin than the one asked for. Such an index is skipped and
    // not counted, so skins counts only starts that kept their skin.
    if (themeStart(skin)->skin != skin) continue;
    skins++;
    for (const auto& [name, make] : kinds) {
      SCOPED_TRACE(std::string(name) + " in skin " + std::to_string(skin));
      WidgetContainer* w = window({100, 100, 400, 100});
      Widget* c = own(make());
      ASSERT_NE(c, nullptr);
      containerAddChild(w, c, 20, 20);
      widgetShow(c);
      // The window takes the focus and is redrawn first, so the plain snapshot shows the control
      // unfocused inside a fully drawn window.
      focus(w);
      widgetRedraw(w);
      const Rect r = widgetRect(c);
      const std::vector<uint32_t> plain = pixelsOf(r);
      // No widgetRedraw follows, so the focus change must redraw the control on the plane by
      // itself before the second snapshot.
      focus(c);
      const std::vector<uint32_t> focused = pixelsOf(r);
      int32_t standOut = 0;
      for (size_t i = 0; i < plain.size(); i++)
        standOut += contrastRatio(plain[i], focused[i]) >= kMinimumFocusContrast;
      // The bar is the rectangle's perimeter. For the 200x32 input box that is 2 * (200 + 32) =
      // 464 pixels, about one ring one pixel wide.
      EXPECT_GE(standOut, 2 * (r.width + r.height)) << "pixels changed with contrast";
      widgetDestroy(w);
    }
  }
  EXPECT_GE(skins, 2) << "a dark and a light skin at least";
}

}  // namespace
