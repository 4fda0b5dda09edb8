#pragma once
// String ids of the viewing states: the questions before a zap stops the player and the jump window.
// X(name, id). Part of the list in string_ids.h.

#define ORB_VIEWING_STRING_IDS(X)                           \
  X(STR_GO_TO_MINUTE, 1218)                                 \
  X(STR_STOP_TIMESHIFT, 1235)                               \
  X(STR_TIMESHIFT_LOST, 1236)                               \
  /* Shares its id with a built-in. */                      \
  X(STR_STOP_PLAYBACK, 980)                                 \
  X(STR_JUMP_MARK, 2042)                                    \
  X(STR_JUMP_SKIP_BACK, 2043)                               \
  X(STR_JUMP_SKIP_FORWARD, 2044)                            \
  X(STR_JUMP_TIME, 2045)                                    \
  X(STR_SLEEP_TIMER_TITLE, 375)                             \
  X(STR_SLEEP_OFF, 1012)                                    \
  X(STR_SLEEP_MINUTES, 2290)                                \
  X(STR_RECORD_DURATION, 2291)                              \
  /* Linked services, the status box and the side panel. */ \
  X(STR_LINKED_SERVICES, 2220)                              \
  X(STR_LINKED_SERVICE_MARK, 2221)                          \
  X(STR_STATUS_RECORDING, 2222)                             \
  X(STR_STATUS_PLAYBACK, 2223)                              \
  X(STR_STATUS_TIMESHIFT, 2224)                             \
  X(STR_PANEL_NOW, 2225)                                    \
  X(STR_PANEL_NEXT, 2226)                                   \
  X(STR_STATUS_PAUSED, 2227)                                \
  /* The channel bar on a mosaic service. */                \
  X(STR_MOSAIC_WAITING, 2228)                               \
  X(STR_MOSAIC_HINT, 2229)
