#pragma once
// The notice table: one row per notice code (a higher code takes precedence), with its text, time-out,
// layout option, flags and callback, and the rule that says whether a notice may show in the
// manager's situation. Plain data; the manager keeps one table and works it on the event task.
#include <cstdint>
#include <string>

#include "gui/core/app_events.h"

enum NoticeFlag : uint32_t {
  kNoticePending = 0x01,  // to be shown again
  kNoticeShown = 0x02,
  kNoticeNoEffect = 0x04,
  kNoticeTransient = 0x08,  // a screen opening hides it for good
  kNoticeNotInApplication = 0x10,
  kNoticeSignal = 0x20,     // re-checked on a channel change
  kNoticeHideOnAir = 0x40,  // hidden when the next channel comes on air
  kNoticeFormatted = 0x80,  // formatted with the argument; the blink listener runs while shown
};

constexpr int32_t kNoticeStays = -1;

// Called when a formatted notice (flag 0x80) is hidden, with (0, 0, argument).
using NoticeCallback = void (*)(intptr_t a, intptr_t b, intptr_t argument);

struct NoticeRow {
  int32_t textId = 0;   // 0: none (or the caller's text)
  int32_t timeout = 0;  // seconds; -1 stays; 0 the configured OSD time-out
  int32_t option = 0;
  uint32_t flags = 0;
  NoticeCallback callback = nullptr;
  intptr_t argument = 0;
  std::u16string callerText;  // code 23
};

struct NoticeTable {
  NoticeRow rows[kNoticeCount];
  NoticeTable();  // the initial values
};

// What decides whether a notice may show now.
struct NoticeSituation {
  int32_t state = OSD_STATE_TV;
  bool playbackRuns = false;
  bool playbackIsTimeshift = false;  // of a running recording
  // A top-level window other than the manager, its channel bar and the notice has the focus, or one
  // of the screens that keep notices away is visible.
  bool screenInTheWay = false;
};
bool noticeMayShow(const NoticeTable& table, int32_t code, const NoticeSituation& situation);

// The code shown now, or -1.
int32_t noticeShownCode(const NoticeTable& table);
