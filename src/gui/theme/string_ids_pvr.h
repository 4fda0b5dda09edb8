#pragma once
// String ids of timers, recordings, timeshift and playback: X(name, id). Part of the list in string_ids.h.

#define ORB_PVR_STRING_IDS(X)                                  \
  /* Timer questions and the name of an instant recording. */ \
  X(STR_TIMER_ASK_SOFTWARE_CHECK, 526)                         \
  X(STR_TIMER_ASK_SWITCH, 1015)                                \
  X(STR_TIMER_ASK_RECORD, 1016)                                \
  X(STR_TIMER_ASK_STANDBY, 1017)                               \
  X(STR_INSTANT_RECORDING, 1018)                               \
  X(STR_TIMER_ASK_STOP_RUNNING, 1059)                          \
  /* The lead of the question when a timer recording meets a running one. */ \
  X(STR_TIMER_PLAYBACK_RUNS, 965)                              \
  X(STR_TIMER_RECORDING_RUNS, 966)
