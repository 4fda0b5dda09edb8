// The channel bar in each style over a test programme source, its keys, its time-out (a new one at
// once), the volume display and the signal information, and the memory each gives back.
#include "app/channelbar/channel_bar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/channelbar/channel_list.h"
#include "app/channelbar/channelbar_register.h"
#include "app/channelbar/link_dialog.h"
#include "app/channelbar/satellite_info.h"
#include "app/channelbar/status_box.h"
#include "app/channelbar/volume_control.h"
#include "app/osd/osd_indicator.h"
#include "app/osd/osd_parts.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/progress_bar.h"
#include "viewing_fixture.h"

namespace {

class ChannelBarTest : public ViewingTest {
 protected:
  // Collects each bar line's left text in row order, so cases can compare rows by index.
  std::vector<std::u16string> lefts(const ChannelBar* bar) {
    std::vector<std::u16string> out;
    for (const BarLine& l : channelBarLines(bar)) out.push_back(l.left);
    return out;
  }
  // Sums both application pools, so the memory check catches leaks of single objects and of arrays
  // alike.
  static int64_t appBytes() {
    return pool_stats(POOL_FTA_APPLICATION).bytesInUse + pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse;
  }
};

TEST_F(ChannelBarTest, EachStyleShowsTheChannelAndItsEvents) {
  watch(11);
  struct Case {
    int32_t style;
    std::vector<std::pair<size_t, std::u16string>> lines;  // row -> left text
    size_t rows;
  };
  const std::u16string text = u"one two three four five six seven eight nine ten";
  // Style 1 shows a PID line, style 2 the present event, style 3 present and following, and style
  // 4 only the channel row, still three rows tall.
  const Case cases[] = {
      {1, {{0, u"0001 TV"}, {1, u"V100 A101 P0 T0"}}, 3},
      {2, {{0, u"0001 TV"}, {1, u"News"}}, 2},
      {3, {{0, u"0001 TV"}, {1, u"News"}, {2, u"Film"}}, 3},
      {4, {{0, u"0001 TV"}}, 3},  // the events are in the side panel
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    GuiLockGuard lock;
    ChannelBar* bar = channelBarNew(k.style);
    ASSERT_NE(bar, nullptr);
    channelBarShow(bar, 0, 0);
    EXPECT_TRUE(widgetIsShown(bar));
    const std::vector<std::u16string> shown = lefts(bar);
    ASSERT_EQ(shown.size(), k.rows);
    for (auto& [row, left] : k.lines) EXPECT_EQ(shown[row], left) << row;
    // Styles 1-3 centred above y 528; style 4 the whole width.
    const Rect r = widgetRect(bar);
    // Every style keeps its bottom edge at y 528; only the width depends on the style.
    EXPECT_EQ(r.y + r.height, 528);
    EXPECT_EQ(r.width, k.style == 4 ? 720 : 592);
    EXPECT_EQ(channelBarIcons(bar), std::vector<int32_t>{kIconFta});
    // Style 4's side panel: present and following event, then the long text.
    const std::vector<BarLine> panel = channelBarPanelLines(bar);
    if (k.style == 4) {
      // Only rows 1, 3 and 4 of the five panel lines are checked: the two events and the long
      // text.
      ASSERT_EQ(panel.size(), 5u);
      EXPECT_EQ(panel[1].left, u"News");
      EXPECT_EQ(panel[3].left, u"Film");
      EXPECT_EQ(panel[4].left, text);
    } else {
      EXPECT_TRUE(panel.empty());
    }
    widgetDestroy(bar);
  }
}

TEST_F(ChannelBarTest, StyleTwoSwitchesEventsAndExtendsWithTheColourKeys) {
  watch(11);
  GuiLockGuard lock;
  ChannelBar* bar = channelBarNew(2);
  channelBarShow(bar, 0, 0);
  const int32_t height = widgetRect(bar).height;
  // Colour 3 toggles between the present and the following event, so two presses return to News.
  press(kKeyColour3);
  EXPECT_EQ(lefts(bar)[1], u"Film");
  press(kKeyColour3);
  EXPECT_EQ(lefts(bar)[1], u"News");
  press(kKeyColour4);
  EXPECT_EQ(bar->extended, 1);
  EXPECT_GT(widgetRect(bar).height, height);
  // Extending grows the bar upwards: its height rises while its bottom stays at 528.
  EXPECT_EQ(widgetRect(bar).y + widgetRect(bar).height, 528);
  EXPECT_EQ(lefts(bar),
            (std::vector<std::u16string>{u"0001 TV", u"News", u"one two three four five six seven eight nine ten"}));
  press(kKeyPageDown);  // one page only: stays on it
  EXPECT_EQ(lefts(bar).size(), 3u);
  press(kKeyColour4);
  // A second Colour 4 press undoes the extension, restoring the original height.
  EXPECT_EQ(widgetRect(bar).height, height);
  widgetDestroy(bar);
}

TEST_F(ChannelBarTest, StyleThreeExtendsWithInfoAndChoosesTheEventWithLeftAndRight) {
  watch(11);
  GuiLockGuard lock;
  ChannelBar* bar = channelBarNew(3);
  channelBarShow(bar, 0, 0);
  // Left is not consumed until the bar is extended, so press returns 0.
  EXPECT_EQ(press(kKeyLeft), 0);  // not extended: not the bar's
  press(kKeyInfo);
  EXPECT_EQ(bar->extended, 1);
  EXPECT_EQ(bar->timeout, 200);
  press(kKeyRight);
  // Right moves to the following event, and its long text replaces the present one's.
  EXPECT_EQ(lefts(bar), (std::vector<std::u16string>{u"0001 TV", u"Film", u"A film"}));
  press(kKeyLeft);
  EXPECT_EQ(lefts(bar)[1], u"News");
  widgetDestroy(bar);
}

// The state indicator stays clear of the bar and of every window the bar shows, in every style; the
// bar's windows as they are lie within what the bar says they can take.
TEST_F(ChannelBarTest, TheStateIndicatorStaysClearOfTheBarInEveryStyle) {
  watch(11);
  const OsdChannelBarOps before = osd_channelBarOps();
  OsdChannelBarOps ops;
  // Only the reach callback is set, and the previous ops are registered again at the end, so the
  // change stays in this test.
  ops.reach = channelBarReach;
  osd_registerChannelBar(ops);
  for (int32_t style = kBarStyleFirst; style <= kBarStyleLast; ++style) {
    SCOPED_TRACE(style);
    int32_t x = 0, y = 0;
    indicatorPosition(uint32_t(style), &x, &y);
    const Rect indicator{x, y, kIndicatorSize, kIndicatorSize};
    EXPECT_TRUE(rectContains(Rect{0, 0, kDesktopWidth, kDesktopHeight}, indicator));
    const std::vector<Rect> reach = channelBarReach(style);
    for (const Rect& r : reach) EXPECT_TRUE(rectIsEmpty(rectIntersect(indicator, r)));

    GuiLockGuard lock;
    ChannelBar* bar = channelBarNew(style);
    ASSERT_NE(bar, nullptr);
    channelBarShow(bar, 0, 0);
    // Styles 2 and 3 are extended first, so their larger layout is checked against the reach too.
    if (style == 2) press(kKeyColour4);
    if (style == 3) press(kKeyInfo);
    EXPECT_EQ(bar->extended, style == 2 || style == 3 ? 1 : 0);
    for (Widget* w :
         {static_cast<Widget*>(bar), static_cast<Widget*>(channelBarStatus(bar)),
          static_cast<Widget*>(channelBarDetailWindow(bar)), static_cast<Widget*>(channelBarLinkMark(bar))}) {
      // Windows the bar has not made are null and skipped.
      if (!w) continue;
      const Rect r = widgetRect(w);
      EXPECT_TRUE(std::any_of(reach.begin(), reach.end(), [&](const Rect& area) { return rectContains(area, r); }))
          << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    widgetDestroy(bar);
  }
  osd_registerChannelBar(before);
}

TEST_F(ChannelBarTest, MissingEventsLeaveTheTextEmptyAndTheBarHidesAfterTheTimeOut) {
  watch(12);
  {
    GuiLockGuard lock;
    ChannelBar* bar = channelBarNew(2);
    channelBarShow(bar, 0, 0);
    EXPECT_EQ(lefts(bar)[1], u"");
    // The configured 3 s is held as 30 cycles, so one cycle counts as a tenth of a second.
    EXPECT_EQ(bar->timeout, 30);  // the configured 3 s
  }
  ChannelBar* bar = nullptr;
  // The lock's scope has ended and the local pointer is gone, so the bar is found again among the
  // desktop's children by serial.
  for (uint32_t s : containerChildSerials(desktop))
    if (auto* b = live_findAs<ChannelBar>(s)) bar = b;
  ASSERT_NE(bar, nullptr);
  cycles(30);
  EXPECT_TRUE(widgetIsShown(bar));
  // The bar stays through the 30th cycle and hides on the 31st.
  cycles(1);
  EXPECT_FALSE(widgetIsShown(bar));
  // With the detail flag it stays.
  {
    GuiLockGuard lock;
    // A third argument of 1 sets the detail flag, which keeps the bar shown past its time-out.
    channelBarShow(bar, 0, 1);
  }
  cycles(80);
  EXPECT_TRUE(widgetIsShown(bar));
  GuiLockGuard lock;
  widgetDestroy(bar);
}

// A new OSD time-out stored while the bar shows is the bar's at once: it hides after the new time.
TEST_F(ChannelBarTest, ANewOsdTimeOutIsTheShownBarsAtOnce) {
  watch(12);
  channelBar_register();
  ChannelBar* bar = nullptr;
  {
    GuiLockGuard lock;
    bar = channelBarInstance();
    ASSERT_NE(bar, nullptr);
    channelBarShow(bar, 0, 0);
    // The copy taken before the change lets configApplyChanges compare old and new settings and
    // pass the OSD time to the shown bar.
    Configuration* old = configCopy();
    setConfig([](Configuration& c) { c.osdTime = 7; });
    configApplyChanges(configGet().get(), old);
    object_delete(old);
  }
  EXPECT_EQ(bar->timeout, 70);
  cycles(70);
  EXPECT_TRUE(widgetIsShown(bar));
  cycles(1);
  EXPECT_FALSE(widgetIsShown(bar));
  // The OSD-time hook is removed before the bar is destroyed.
  configSetApplyHook(kApplyOsdTime, nullptr);
  GuiLockGuard lock;
  widgetDestroy(bar);
}

TEST_F(ChannelBarTest, ScreensGiveTheirMemoryBack) {
  watch(11);
  auto round = [&] {
    GuiLockGuard lock;
    for (int32_t style = 1; style <= 4; ++style) {
      ChannelBar* bar = channelBarNew(style);
      channelBarShow(bar, 0, 0);
      press(kKeyColour4);
      channelBarHide(bar);
      widgetDestroy(bar);
    }
    VolumeControl* v = volumeControlNew();
    volumeControlRefresh(v);
    widgetDestroy(v);
    // Anything the keys opened is closed, so it does not count as memory held.
    if (satelliteInfoOpen()) press(kKeyExit);
    if (channelListOpen()) press(kKeyDown), press(kKeyExit);
  };
  // A first round makes any one-off allocations; only a second round must leave the pool totals
  // unchanged.
  round();
  const int64_t before = appBytes();
  round();
  EXPECT_EQ(appBytes(), before);
}

TEST_F(ChannelBarTest, VolumeShowsWhatTvControlHoldsAndHidesAfterASecond) {
  GuiLockGuard lock;
  VolumeControl* v = volumeControlNew();
  // Muted, TV control reads back no volume: the bar is empty beside the muted speaker.
  const std::tuple<int, bool, int32_t> cases[] = {{18, false, 18}, {64, false, 64}, {30, true, 0}, {0, false, 0}};
  for (auto [volume, mute, shown] : cases) {
    tvSetVolume(volume);
    if (bool(tvMuted()) != mute) tvMuteToggle();
    volumeControlRefresh(v);
    EXPECT_EQ(barValue(v->bar), shown) << volume;
    EXPECT_EQ(v->muted, mute ? 1 : 0) << volume;
    EXPECT_TRUE(widgetIsShown(v));
  }
  // Every refresh shows the control again; it hides on the 10th cycle after the last one.
  cycles(9);
  EXPECT_TRUE(widgetIsShown(v));
  cycles(1);
  EXPECT_FALSE(widgetIsShown(v));
  widgetDestroy(v);
}

TEST_F(ChannelBarTest, SignalInformationRowsPerTunerType) {
  RecordRef<Channel> c = channel(11);
  RecordRef<Transport> t = transportOfChannel(c.get());
  // Tuner type 1 gives seven rows, type 2 only two, and type 4 shows --- for a missing value.
  auto rows = satelliteInfoRows(1, c.get(), t.get(), 0);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].label, STR_SATELLITE);
  EXPECT_EQ(rows[0].value, u"Sat");
  EXPECT_EQ(rows[1].value, u"11000 MHz");
  EXPECT_EQ(rows[3].value, u"V");
  EXPECT_EQ(rows[6].value, u"1001 / 0");
  EXPECT_EQ(satelliteInfoRows(2, c.get(), nullptr, 0).size(), 2u);
  EXPECT_EQ(satelliteInfoRows(4, c.get(), nullptr, 0)[0].value, u"---");

  GuiLockGuard lock;
  SatelliteInfo* info = satelliteInfoOpen();
  ASSERT_NE(info, nullptr);
  // The window's height grows with its rows: 220 plus 30 for each of the seven.
  EXPECT_EQ(widgetRect(info).height, 220 + 7 * 30);
  EXPECT_EQ(barValue(cellBar(info->level)), 200);  // the doubles' signal
  EXPECT_EQ(barValue(cellBar(info->quality)), 90);
  const uint32_t serial = info->serial;
  // Pressing the satellite-info key again closes and frees the window, so its serial no longer
  // resolves.
  press(kKeySatInfo);
  EXPECT_EQ(live_find(serial), nullptr);
}

}  // namespace
