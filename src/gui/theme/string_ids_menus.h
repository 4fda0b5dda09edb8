#pragma once
// String ids of the main menu and the settings screens: X(name, id). Part of the list in string_ids.h.

#define ORB_MENUS_STRING_IDS(X)                                            \
  /* Main menu. */                                                         \
  X(STR_MENU_MAIN, 264)                                                    \
  X(STR_MENU_CHANNEL_MANAGER, 265)                                         \
  X(STR_MENU_RECORDINGS, 266)                                              \
  X(STR_MENU_TIMERS, 268)                                                  \
  X(STR_MENU_TOOLS, 269)                                                   \
  X(STR_MENU_SYSTEM_SETTINGS, 270)                                         \
  X(STR_MENU_PARENTAL, 271)                                                \
  X(STR_MENU_INSTALLATION, 272)                                            \
  X(STR_MENU_CAS, 1050)                                                    \
  X(STR_FAVOURITES, 1008)                                                  \
  X(STR_SERIAL_RECEIVED, 570)                                              \
  X(STR_SERIAL_ENDED, 571)                                                 \
  X(STR_BACK_CAPTION, 2100)                                                \
  /* System settings and its pages. */                                     \
  X(STR_MENU_LANGUAGE, 317)                                                \
  X(STR_MENU_AUDIO_LANGUAGE, 318)                                          \
  X(STR_MENU_TIME_ZONE, 319)                                               \
  X(STR_MENU_TV_SETTINGS, 320)                                             \
  X(STR_MENU_OSD_SETTINGS, 321)                                            \
  X(STR_MENU_LOCATION, 322)                                                \
  X(STR_MENU_VERSION, 323)                                                 \
  X(STR_MENU_FIRST_INSTALLATION, 324)                                      \
  X(STR_MENU_UPDATE, 325)                                                  \
  X(STR_MENU_TIME_AND_DATE, 1355)                                          \
  X(STR_MENU_RECORDING_SETTINGS, 911)                                      \
  X(STR_FIRST_INSTALLATION_QUESTION, 496)                                  \
  X(STR_MENU_ON, 760)                                                      \
  X(STR_MENU_OFF, 761)                                                     \
  X(STR_MENU_MINUTES, 2700)                                                \
  /* OSD settings. */                                                      \
  X(STR_OSD_DISPLAY_MODE, 467)                                             \
  X(STR_OSD_TIMEOUT, 468)                                                  \
  X(STR_OSD_TIME_1, 475) /* 475 .. 484: 1 .. 10 s */                       \
  X(STR_OSD_TIME_2, 476)                                                   \
  X(STR_OSD_TIME_3, 477)                                                   \
  X(STR_OSD_TIME_4, 478)                                                   \
  X(STR_OSD_TIME_5, 479)                                                   \
  X(STR_OSD_TIME_6, 480)                                                   \
  X(STR_OSD_TIME_7, 481)                                                   \
  X(STR_OSD_TIME_8, 482)                                                   \
  X(STR_OSD_TIME_9, 483)                                                   \
  X(STR_OSD_TIME_10, 484)                                                  \
  X(STR_OSD_LCN, 1067)                                                     \
  X(STR_OSD_STANDARD, 1161)                                                \
  X(STR_OSD_COMPACT, 1162)                                                 \
  X(STR_OSD_FULL, 1163)                                                    \
  X(STR_OSD_RENUMBER, 1171)                                                \
  X(STR_OSD_TRANSPARENCY, 1399)                                            \
  /* TV settings. */                                                       \
  X(STR_TV_STANDARD, 367)                                                  \
  X(STR_TV_ASPECT, 368)                                                    \
  X(STR_TV_RF_CHANNEL, 369)                                                \
  X(STR_TV_OUTPUT, 370)                                                    \
  X(STR_TV_DISPLAY_43, 371)                                                \
  X(STR_TV_SCREEN_FORMAT, 372)                                             \
  X(STR_TV_STANDBY_MODE, 373)                                              \
  X(STR_TV_SCART, 374)                                                     \
  X(STR_TV_SLEEP, 375)                                                     \
  X(STR_TV_PAL, 376)                                                       \
  X(STR_TV_SECAM, 377)                                                     \
  X(STR_TV_NTSC, 378)                                                      \
  X(STR_TV_AUTO, 379)                                                      \
  X(STR_TV_4_3, 380)                                                       \
  X(STR_TV_16_9, 381)                                                      \
  X(STR_TV_CVBS, 452)                                                      \
  X(STR_TV_SVIDEO, 453)                                                    \
  X(STR_TV_RGB, 454)                                                       \
  X(STR_TV_YPBPR, 455)                                                     \
  X(STR_TV_LETTERBOX, 456)                                                 \
  X(STR_TV_PANSCAN, 457)                                                   \
  X(STR_TV_NORMAL, 458)                                                    \
  X(STR_TV_ZOOM, 459)                                                      \
  X(STR_TV_WIDE, 460)                                                      \
  X(STR_TV_FIT, 461)                                                       \
  X(STR_TV_STANDBY, 463)                                                   \
  X(STR_TV_MASTER, 464)                                                    \
  X(STR_TV_SLAVE, 465)                                                     \
  X(STR_TV_NO_MODULATOR, 730)                                              \
  /* Recording settings. */                                                \
  X(STR_REC_USB_STORE, 259)                                                \
  X(STR_REC_1_HOUR, 902)                                                   \
  X(STR_REC_2_HOURS, 903)                                                  \
  X(STR_REC_4_HOURS, 904)                                                  \
  X(STR_REC_DURATION, 908)                                                 \
  X(STR_REC_INTERNAL_DISK, 910)                                            \
  X(STR_REC_START_MARGIN, 1205)                                            \
  X(STR_REC_END_MARGIN, 1206)                                              \
  X(STR_REC_EPG_ON_DISK, 1249)                                             \
  /* Parental control and the PIN change. */                               \
  X(STR_CHANGE_PIN, 313)                                                   \
  X(STR_PINS_DIFFER, 830)                                                  \
  X(STR_PARENTAL_RECORDINGS_LOCK, 2020)                                    \
  X(STR_PARENTAL_CHANNEL_LOCK, 2021)                                       \
  X(STR_PARENTAL_RATING_LIMIT, 2022)                                       \
  X(STR_PARENTAL_RECORDING_LOCK, 2023)                                     \
  X(STR_PARENTAL_MULTIFEED_LOCK, 2024)                                     \
  X(STR_PARENTAL_RATING_OFF, 2025)                                         \
  X(STR_PARENTAL_RATING_ALL, 2026)                                         \
  X(STR_PARENTAL_RATING_6, 2027)                                           \
  X(STR_PARENTAL_RATING_12, 2028)                                          \
  X(STR_PARENTAL_RATING_17, 2029)                                          \
  X(STR_PARENTAL_RATING_ADULT, 2030)                                       \
  X(STR_PIN_CURRENT, 2031)                                                 \
  X(STR_PIN_NEW, 2032)                                                     \
  X(STR_PIN_AGAIN, 2033)                                                   \
  /* Language names by index (2080 .. 2090), tools, conditional access. */ \
  X(STR_LANGUAGE_ENGLISH, 2080)                                            \
  X(STR_LANGUAGE_GERMAN, 2081)                                             \
  X(STR_LANGUAGE_FRENCH, 2082)                                             \
  X(STR_LANGUAGE_SPANISH, 2083)                                            \
  X(STR_LANGUAGE_ITALIAN, 2084)                                            \
  X(STR_LANGUAGE_PORTUGUESE, 2085)                                         \
  X(STR_LANGUAGE_TURKISH, 2086)                                            \
  X(STR_LANGUAGE_ARABIC, 2087)                                             \
  X(STR_LANGUAGE_SWEDISH, 2088)                                            \
  X(STR_LANGUAGE_CZECH, 2089)                                              \
  X(STR_LANGUAGE_SLOVAK, 2090)                                             \
  X(STR_TOOLS_CALCULATOR, 2701)                                            \
  X(STR_TOOLS_CALENDAR, 2702)                                              \
  X(STR_CAS_NO_MODULE, 2703)                                               \
  X(STR_SUBTITLES, 2704)                                                   \
  X(STR_CALCULATOR_KEYS, 2705)                                             \
  X(STR_WEEKDAY_MONDAY, 2706) /* 2706 .. 2712: Monday .. Sunday */         \
  X(STR_WEEKDAY_TUESDAY, 2707)                                             \
  X(STR_WEEKDAY_WEDNESDAY, 2708)                                           \
  X(STR_WEEKDAY_THURSDAY, 2709)                                            \
  X(STR_WEEKDAY_FRIDAY, 2710)                                              \
  X(STR_WEEKDAY_SATURDAY, 2711)                                            \
  X(STR_WEEKDAY_SUNDAY, 2712)                                              \
  /* Track dialogs. */                                                     \
  X(STR_MULTIFEED, 2720)
