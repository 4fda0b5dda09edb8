#pragma once
// String ids of the channel bar, the volume display, the signal information and the channel list:
// X(name, id). Part of the list in string_ids.h.

#define ORB_CHANNELBAR_STRING_IDS(X)                                 \
  X(STR_GROUP, 91)                                                   \
  X(STR_TV_RADIO, 87)                                                \
  X(STR_TRANSPONDER, 592)                                            \
  X(STR_ALL_SATELLITES, 656)                                         \
  X(STR_SOURCES_ALL, 1255)                                           \
  X(STR_ALL_SOURCES, 1256)                                           \
  X(STR_LEVEL, 677)                                                  \
  X(STR_QUALITY, 678)                                                \
  X(STR_SATELLITE, 729)                                              \
  X(STR_SYMBOL_RATE, 754)                                            \
  X(STR_POLARISATION, 1006)                                          \
  X(STR_SATELLITE_INFO, 1004)                                        \
  X(STR_SIGNAL_INFO, 1005)                                           \
  X(STR_ALL_INPUTS, 818)                                             \
  X(STR_NO_NAME, 820)                                                \
  X(STR_HEADER_SCRAMBLED, 231)                                       \
  X(STR_HEADER_INPUTS, 232)                                          \
  X(STR_HEADER_FAVOURITES, 233)                                      \
  X(STR_FEC_1_2, 176)                                                \
  X(STR_FEC_2_3, 177)                                                \
  X(STR_FEC_3_4, 178)                                                \
  X(STR_FEC_5_6, 179)                                                \
  X(STR_FEC_7_8, 180)                                                \
  X(STR_FEC_8_9, 181)                                                \
  X(STR_FEC_3_5, 182)                                                \
  X(STR_FEC_AUTO, 183)                                               \
  X(STR_FEC_9_10, 184)                                               \
  /* Labels of their own: signal rows, the channel list's groups. */ \
  X(STR_FEC, 2280)                                                   \
  X(STR_TUNER_INPUT, 2281)                                           \
  X(STR_SERVICE, 2282)                                               \
  X(STR_ALL_CHANNELS, 2283)                                          \
  X(STR_FAVOURITE_GROUP_N, 2284)                                     \
  X(STR_NO_EVENT_INFO, 2285)                                         \
  X(STR_MODULATION, 2286)                                            \
  X(STR_MODE_TV, 2287)                                               \
  X(STR_MODE_RADIO, 2288)
