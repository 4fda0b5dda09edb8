#pragma once
// String ids of the timer, recording and disk managers: X(name, id). Part of the list in string_ids.h.

#define ORB_MANAGERS_STRING_IDS(X)                                                         \
  /* The timer list: title, sort orders, column headers. */                                \
  X(STR_MGR_TIMERS, 293)                                                                   \
  X(STR_MGR_SORT_CHANNEL, 276)                                                             \
  X(STR_MGR_SORT_TIMER_NAME, 277)                                                          \
  X(STR_MGR_SORT_START, 280)                                                               \
  X(STR_MGR_SORT_CHANNEL_NAME, 2800)                                                       \
  X(STR_MGR_COL_NUMBER, 286)                                                               \
  X(STR_MGR_COL_CHANNEL, 287)                                                              \
  X(STR_MGR_COL_SCRAMBLED, 288)                                                            \
  X(STR_MGR_COL_NAME, 290)                                                                 \
  X(STR_MGR_COL_TARGET, 292)                                                               \
  /* The timer editor: titles, rows, repeat modes 0-7 (consecutive ids) and 8, targets. */ \
  X(STR_MGR_NEW_TIMER, 811)                                                                \
  X(STR_MGR_EDIT_TIMER, 813)                                                               \
  X(STR_MGR_REPEAT, 294)                                                                   \
  X(STR_MGR_START, 295)                                                                    \
  X(STR_MGR_END, 296)                                                                      \
  X(STR_MGR_REPEAT_ONCE, 297)                                                              \
  X(STR_MGR_REPEAT_2DAYS, 298)                                                             \
  X(STR_MGR_REPEAT_3DAYS, 299)                                                             \
  X(STR_MGR_REPEAT_4DAYS, 300)                                                             \
  X(STR_MGR_REPEAT_5DAYS, 301)                                                             \
  X(STR_MGR_REPEAT_6DAYS, 302)                                                             \
  X(STR_MGR_REPEAT_DAILY, 303)                                                             \
  X(STR_MGR_REPEAT_WEEKLY, 304)                                                            \
  X(STR_MGR_REPEAT_WEEKDAYS, 1252)                                                         \
  X(STR_MGR_TARGET_SWITCH, 305)                                                            \
  X(STR_MGR_TARGET_DISK, 306)                                                              \
  X(STR_MGR_TARGET_USB, 307)                                                               \
  X(STR_MGR_DELETE, 667)                                                                   \
  X(STR_MGR_TIMER_CONFLICT, 1023)                                                          \
  X(STR_MGR_CHANNEL_GONE, 1025)                                                            \
  X(STR_MGR_CHOOSE_CHANNEL, 2801)                                                          \
  /* The recordings screen: stores, sort orders, headers, information labels. */           \
  X(STR_MGR_STORE_DISK, 258)                                                               \
  X(STR_MGR_STORE_USB, 259)                                                                \
  X(STR_MGR_SORT_LIST, 274)                                                                \
  X(STR_MGR_SORT_NAME, 275)                                                                \
  X(STR_MGR_SORT_DATE, 278)                                                                \
  X(STR_MGR_SORT_SIZE, 279)                                                                \
  X(STR_MGR_COL_TITLE, 238)                                                                \
  X(STR_MGR_SIZE, 242)                                                                     \
  X(STR_MGR_DURATION, 249)                                                                 \
  X(STR_MGR_RENAME, 937)                                                                   \
  X(STR_MGR_STORE_MISSING, 1064)                                                           \
  X(STR_MGR_RECORDINGS, 2802)                                                              \
  X(STR_MGR_CAPACITY, 2803)                                                                \
  X(STR_MGR_FREE, 2804)                                                                    \
  X(STR_MGR_NEW_FOLDER, 2805)                                                              \
  X(STR_MGR_DELETE_FAILED, 2806)                                                           \
  /* The disk reset and the copy. */                                                       \
  X(STR_MGR_RESET_ASK, 914)                                                                \
  X(STR_MGR_RESETTING, 915)                                                                \
  X(STR_MGR_COPYING, 916)                                                                  \
  X(STR_MGR_COPY_FAILED, 919)                                                              \
  X(STR_MGR_COPY_DONE, 920)                                                                \
  /* The list player, and the help of the recordings screen and the disk manager. */       \
  X(STR_MGR_PICTURE_UNREADABLE, 2807)                                                      \
  X(STR_MGR_HELP_DELETE, 2808)                                                             \
  X(STR_MGR_HELP_RENAME, 2809)                                                             \
  X(STR_MGR_HELP_LOCK, 2810)                                                               \
  X(STR_MGR_HELP_PLAY, 2811)                                                               \
  X(STR_MGR_HELP_KEYS, 2812)                                                               \
  X(STR_MGR_HELP_RESET, 2813)                                                              \
  X(STR_MGR_HELP_CLOSE, 2814)
