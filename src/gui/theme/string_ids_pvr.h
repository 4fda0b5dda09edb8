#pragma once
// String ids of timers, recordings, timeshift and playback: X(name, id). Part of the list in string_ids.h.

#define ORB_PVR_STRING_IDS(X)                                                \
  /* Timer questions and the name of an instant recording. */                \
  X(STR_TIMER_ASK_SOFTWARE_CHECK, 526)                                       \
  X(STR_TIMER_ASK_SWITCH, 1015)                                              \
  X(STR_TIMER_ASK_RECORD, 1016)                                              \
  X(STR_TIMER_ASK_STANDBY, 1017)                                             \
  X(STR_INSTANT_RECORDING, 1018)                                             \
  X(STR_TIMER_ASK_STOP_RUNNING, 1059)                                        \
  /* The lead of the question when a timer recording meets a running one. */ \
  X(STR_TIMER_PLAYBACK_RUNS, 965)                                            \
  X(STR_TIMER_RECORDING_RUNS, 966)                                           \
  /* Recording titles and channel texts. */                                  \
  X(STR_REC_NO_NAME, 820)                                                    \
  X(STR_REC_CHANNEL_PREFIX, 1020)                                            \
  X(STR_REC_TIMESHIFT_TITLE, 1028)                                           \
  /* The timeshift dialog and the end of a playback. */                      \
  X(STR_TIMESHIFT_ELAPSED, 1027)                                             \
  X(STR_TIMESHIFT_RUNNING, 1029)                                             \
  X(STR_PLAYBACK_END, 1034)                                                  \
  X(STR_PLAYBACK_NEXT, 1251)                                                 \
  X(STR_PLAYBACK_WAIT, 130)                                                  \
  X(STR_TIMESHIFT_RESUME, 2300)                                              \
  X(STR_TIMESHIFT_CLOSE, 2301)
