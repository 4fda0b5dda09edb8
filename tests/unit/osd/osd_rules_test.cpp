// The manager's rules as tables: when a notice may show, the power-on bookkeeping, and the
// indicator's icons and position.
#include <gtest/gtest.h>

#include "app/osd/osd_indicator.h"
#include "app/osd/osd_notice_table.h"
#include "app/osd/osd_power_on.h"

namespace {

TEST(NoticeRules, WhetherANoticeMayShowByStateAndCode) {
  const NoticeTable table;
  struct Case {
    int32_t state, code;
    bool playback, timeshift, inTheWay, shows;
  } cases[] = {
      // Watching TV: any notice unless another screen is in the way.
      {OSD_STATE_TV, 15, false, false, false, true},
      {OSD_STATE_TV, 24, false, false, true, false},
      {OSD_STATE_TELETEXT, 2, false, false, false, true},
      // Recording or playback state: 6-11 and 18-22 always, others not over a playback unless it is
      // the timeshift of the running recording.
      {OSD_STATE_DVR, 6, true, false, true, true},
      {OSD_STATE_DVR, 11, true, false, false, true},
      {OSD_STATE_DVR, 22, true, false, false, true},
      {OSD_STATE_DVR, 15, true, false, false, false},
      {OSD_STATE_DVR, 15, true, true, false, true},
      {OSD_STATE_DVR, 24, false, false, true, true},
      // Installation: only the short circuits and the callback notice.
      {OSD_STATE_INSTALLATION, 24, false, false, false, false},
      {OSD_STATE_INSTALLATION, 26, false, false, false, true},
      {OSD_STATE_INSTALLATION, 29, true, false, false, false},
      // An application over the picture: only 25-29; the final notice waits for the screen to go.
      {OSD_STATE_APPLICATION, 23, false, false, false, false},
      {OSD_STATE_APPLICATION, 24, false, false, false, false},
      {OSD_STATE_APPLICATION, 25, false, false, true, true},
      {OSD_STATE_APPLICATION, 28, false, false, true, false},
      {OSD_STATE_APPLICATION, 28, false, false, false, true},
      // Out of range.
      {OSD_STATE_TV, 30, false, false, false, false},
      {OSD_STATE_TV, -1, false, false, false, false},
  };
  for (const Case& c : cases) {
    NoticeSituation s{c.state, c.playback, c.timeshift, c.inTheWay};
    EXPECT_EQ(noticeMayShow(table, c.code, s), c.shows) << "state " << c.state << " code " << c.code;
  }
}

TEST(NoticeRules, TheTableHoldsTheFlagsThatDecide) {
  const NoticeTable t;
  EXPECT_EQ(t.rows[24].flags, 0x74u);
  EXPECT_EQ(t.rows[24].timeout, kNoticeStays);
  EXPECT_EQ(t.rows[29].flags, 0xC0u);
  EXPECT_EQ(t.rows[23].flags, 0x14u);
  for (int code = 1; code <= 22; code++) EXPECT_TRUE(t.rows[code].flags & kNoticeTransient) << code;
  EXPECT_EQ(noticeShownCode(t), -1);
}

TEST(PowerOn, BookkeepingByBootReasonTimerAndPowerMode) {
  struct Case {
    int32_t reason;
    bool timerWake;
    uint32_t mode, count;
    PowerOnPlan want;
  } cases[] = {
      // A normal start: nothing to write; from deep standby the restart is counted.
      {0, false, 0, 0, {0, 0, false, false, 0, true, false}},
      {0, false, 3, 1, {3, 2, false, true, 0, true, false}},
      // The second restart from standby: the receiver stays in standby (deep when it was).
      {0, false, 3, 2, {3, 0, true, true, 3, true, false}},
      {0, false, 1, 2, {1, 0, true, true, 1, true, false}},
      // Woken for a timer, or boot reason 2: standby, display off, the scheduler resumes.
      {2, false, 0, 0, {1, 0, false, true, 1, false, true}},
      {0, true, 3, 5, {1, 5, false, true, 1, false, true}},
      // Another boot reason: off, unless it restarted too often (then as above, display off).
      {1, false, 3, 1, {0, 0, false, true, 0, true, false}},
      {1, false, 3, 3, {3, 0, true, true, 3, false, false}},
      // The count is a signed 16-bit value: 0xFFFF (-1) is no restart.
      {1, false, 1, 0xFFFF, {0, 0, false, true, 0, true, false}},
  };
  for (const Case& c : cases) {
    const PowerOnPlan p = powerOnPlan({c.reason, c.timerWake, c.mode, c.count});
    const auto tie = [](const PowerOnPlan& x) {
      return std::tuple(x.powerMode, x.restartCount, x.restarted, x.save, x.panelMode, x.displayOn, x.resumeScheduler);
    };
    EXPECT_EQ(tie(p), tie(c.want)) << "reason " << c.reason << " timer " << c.timerWake << " mode " << c.mode
                                   << " count " << c.count;
  }
}

TEST(Indicator, CodesChooseIconsAndTheStyleChoosesThePlace) {
  const std::pair<int32_t, int32_t> icons[] = {{0, -1},   {1, 131},  {2, 131},  {3, 128},  {5, 132},
                                               {6, 130},  {9, 135},  {10, 136}, {14, 140}, {15, 143},
                                               {17, 142}, {20, 144}, {22, 160}, {23, -1},  {-1, -1}};
  for (auto [code, icon] : icons) EXPECT_EQ(indicatorIcon(code), icon) << code;
  const std::tuple<uint32_t, int32_t, int32_t> places[] = {{1, 606, 48}, {2, 600, 56}, {4, 600, 56}, {5, 606, 48}};
  for (auto [style, x, y] : places) {
    int32_t gotX = 0, gotY = 0;
    indicatorPosition(style, &gotX, &gotY);
    EXPECT_EQ(std::pair(gotX, gotY), std::pair(x, y)) << style;
  }
}

}  // namespace
