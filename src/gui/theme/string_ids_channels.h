#pragma once
// String ids of the channel manager and its dialogs: X(name, id). Part of the list in string_ids.h.

#define ORB_CHANNELS_STRING_IDS(X)    \
  X(STR_CHMAN_TITLE, 265)             \
  X(STR_CHMAN_WAIT, 130)              \
  X(STR_CHMAN_SORT_NUMBER, 276)       \
  X(STR_CHMAN_SORT_NAME, 277)         \
  X(STR_CHMAN_SORT_TRANSPONDER, 281)  \
  X(STR_CHMAN_SORT_FREE, 578)         \
  X(STR_CHMAN_EDIT, 659)              \
  X(STR_CHMAN_DELETE_ASK, 667)        \
  X(STR_CHMAN_GROUP_ALL, 675)         \
  X(STR_CHMAN_BAD_NUMBER, 714)        \
  X(STR_CHMAN_OTHER_SATELLITE, 716)   \
  X(STR_CHMAN_GROUP_TRANSPONDER, 753) \
  X(STR_CHMAN_GROUP_SATELLITE, 755)   \
  X(STR_CHMAN_GROUP_MULTIPLEX, 586)   \
  X(STR_CHMAN_GROUP_STREAM, 1184)     \
  X(STR_CHMAN_MOVE, 1227)             \
  X(STR_CHMAN_SWAP, 1228)             \
  X(STR_CHMAN_FILTERED, 1229)         \
  X(STR_CHMAN_FAV_NAME, 2060)         \
  X(STR_CHMAN_VIDEO_PID, 2061)        \
  X(STR_CHMAN_AUDIO_PID, 2062)        \
  X(STR_CHMAN_PCR_PID, 2063)          \
  X(STR_CHMAN_TELETEXT_PID, 2500)     \
  X(STR_CHMAN_PIDS, 2501)             \
  X(STR_CHMAN_BAD_PID, 2502)          \
  X(STR_CHMAN_HELP_MARK, 2503)        \
  X(STR_CHMAN_HELP_GROUP, 2504)       \
  X(STR_CHMAN_HELP_LOCK, 2505)        \
  X(STR_CHMAN_HELP_SKIP, 2506)        \
  X(STR_CHMAN_HELP_KEYS, 2507)
