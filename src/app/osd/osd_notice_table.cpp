/*
 * Builds the notice table's starting rows and answers two questions the notice manager asks:
 * whether a code may show in a given situation, and which code is shown now. The constructor
 * copies a constant per-code template into the rows, leaving callbacks, arguments and caller text
 * at their defaults. Both queries only read the table.
 */
#include "app/osd/osd_notice_table.h"

#include "gui/theme/string_ids.h"

NoticeTable::NoticeTable() {
  struct Initial {
    int32_t text, timeout, option;
    uint32_t flags;
  };
  // Indexed by notice code. 0x1C combines the no-effect, transient and not-in-application flags,
  // so those notices never show in the application state.
  static constexpr Initial kInitial[kNoticeCount] = {
      {0, 0, 0, 0},
      {STR_NOTICE_CI_WAIT, 0, 1, 0x1C},
      {STR_NOTICE_CANNOT_RECEIVE, 0, 1, 0x1C},
      {0, 0, 1, 0x1C},
      {STR_NOTICE_NOT_RUNNING, 0, 0, 0x1C},
      {STR_NOTICE_LOCKED, 0, 1, 0x1C},
      {STR_NOTICE_NO_PICTURE, 0, 1, 0x1C},
      {STR_NOTICE_SEARCHING_SIGNAL, kNoticeStays, 1, 0x1C},
      {STR_NOTICE_SCRAMBLED, 0, 1, 0x1C},
      {STR_NOTICE_CANNOT_DECODE, 0, 1, 0x1C},
      {STR_NOTICE_PLAYBACK_RUNS, 0, 1, 0x1C},
      {STR_NOTICE_RECORDING_RUNS, 0, 1, 0x1C},
      {STR_NOTICE_NO_TRANSPONDER, 0, 1, 0x1C},
      {STR_NOTICE_NO_TRANSPONDER_INFO, 0, 1, 0x1C},
      {STR_NOTICE_GUIDE_EMPTY, 0, 1, 0x1C},
      {STR_NOTICE_NO_CHANNEL, 0, 1, 0x1C},
      {STR_NOTICE_TUNER_BUSY, 0, 1, 0x1C},
      {STR_NOTICE_NO_TELETEXT, 0, 1, 0x1C},
      {STR_NOTICE_SHORTENED, 0, 1, 0x1C},
      {STR_NOTICE_NO_SPACE, 0, 0, 0x1C},
      {STR_NOTICE_STORE_SLOW, 0, 0, 0x1C},
      {STR_NOTICE_NO_STORE, 0, 0, 0x1C},
      {STR_NOTICE_RECORDING_ALREADY, 0, 0, 0x1C},
      {0, 0, 1, 0x14},
      {STR_NOTICE_NO_SIGNAL, kNoticeStays, 0, 0x74},
      {STR_NOTICE_SHORT_CIRCUIT, kNoticeStays, 0, 0x40},
      {STR_NOTICE_SHORT_CIRCUIT_1, kNoticeStays, 0, 0x40},
      {STR_NOTICE_SHORT_CIRCUIT_2, kNoticeStays, 0, 0x40},
      {STR_NOTICE_FINAL, kNoticeStays, 0, 0x40},
      {STR_NOTICE_MESSAGE, 0, 1, 0xC0},
  };
  for (int i = 0; i < kNoticeCount; i++) {
    rows[i].textId = kInitial[i].text;
    rows[i].timeout = kInitial[i].timeout;
    rows[i].option = kInitial[i].option;
    rows[i].flags = kInitial[i].flags;
  }
}

bool noticeMayShow(const NoticeTable& table, int32_t code, const NoticeSituation& s) {
  if (code < 0 || code >= kNoticeCount) return false;
  // A running playback blocks notices unless it is a timeshift; with no playback running this is
  // true.
  const bool playbackAllows = !s.playbackRuns || s.playbackIsTimeshift;
  switch (s.state) {
    case OSD_STATE_DVR:
      // Codes 6 to 11 and 18 to 22 show in the DVR state even over a plain playback.
      if ((code >= 6 && code <= 11) || (code >= 18 && code <= 22)) return true;
      return playbackAllows;
    case OSD_STATE_INSTALLATION:
      return ((code >= 25 && code <= 27) || code == 29) && playbackAllows;
    case OSD_STATE_APPLICATION:
      if (table.rows[code].flags & kNoticeNotInApplication) return false;
      return code != kNoticeFinal || !s.screenInTheWay;
    default:
      return !s.screenInTheWay;
  }
}

int32_t noticeShownCode(const NoticeTable& table) {
  // Scans downward from the top code, so the highest code carrying the shown flag wins.
  for (int32_t code = kNoticeCount - 1; code >= 0; code--)
    if (table.rows[code].flags & kNoticeShown) return code;
  return -1;
}
