#pragma once
// String ids of the on-screen manager, its notices and the viewing states, the channel bar and channel list: X(name,
// id). Part of the list in string_ids.h.

// The notices' texts, by notice code. Some share their id with a built-in text of the resource
// editor: the notices take them from the string bundle, never from the built-ins.
#define ORB_OSD_STRING_IDS(X)                             \
  X(STR_NOTICE_CI_WAIT, 1021)                             \
  X(STR_NOTICE_CANNOT_RECEIVE, 1153)                      \
  X(STR_NOTICE_NOT_RUNNING, 1154)                         \
  X(STR_NOTICE_LOCKED, 1022)                              \
  X(STR_NOTICE_NO_PICTURE, 1035)                          \
  X(STR_NOTICE_SEARCHING_SIGNAL, 1311)                    \
  X(STR_NOTICE_SCRAMBLED, 1071)                           \
  X(STR_NOTICE_CANNOT_DECODE, 1072)                       \
  X(STR_NOTICE_PLAYBACK_RUNS, 965)                        \
  X(STR_NOTICE_RECORDING_RUNS, 966)                       \
  X(STR_NOTICE_NO_TRANSPONDER, 964)                       \
  X(STR_NOTICE_NO_TRANSPONDER_INFO, 963)                  \
  X(STR_NOTICE_GUIDE_EMPTY, 962)                          \
  X(STR_NOTICE_NO_CHANNEL, 554)                           \
  X(STR_NOTICE_TUNER_BUSY, 1075)                          \
  X(STR_NOTICE_NO_TELETEXT, 961)                          \
  X(STR_NOTICE_SHORTENED, 1254)                           \
  X(STR_NOTICE_NO_SPACE, 972)                             \
  X(STR_NOTICE_STORE_SLOW, 1253)                          \
  X(STR_NOTICE_NO_STORE, 973)                             \
  X(STR_NOTICE_RECORDING_ALREADY, 974)                    \
  X(STR_NOTICE_NO_SIGNAL, 967)                            \
  X(STR_NOTICE_SHORT_CIRCUIT, 968)                        \
  X(STR_NOTICE_SHORT_CIRCUIT_1, 969)                      \
  X(STR_NOTICE_SHORT_CIRCUIT_2, 970)                      \
  X(STR_NOTICE_FINAL, 971)                                \
  X(STR_NOTICE_MESSAGE, 819)                              \
  /* The message while the flash store is written out. */ \
  X(STR_PLEASE_WAIT, 130)
