#pragma once
// Every string id the code asks for, by name. Code never writes a string id as a number: it names one
// of these, so this list is the whole set of texts the resource pack must carry (a test checks the
// English bundle and every complete language against it). Add an id here, with its English text in
// assets/texts/en.txt and its translations, before using it.
#include <cstdint>

// Each family of screens lists its own ids in a file of its own.
#include "gui/theme/string_ids_channelbar.h"
#include "gui/theme/string_ids_channels.h"
#include "gui/theme/string_ids_ci.h"
#include "gui/theme/string_ids_guide.h"
#include "gui/theme/string_ids_install.h"
#include "gui/theme/string_ids_managers.h"
#include "gui/theme/string_ids_menus.h"
#include "gui/theme/string_ids_osd.h"
#include "gui/theme/string_ids_pvr.h"
#include "gui/theme/string_ids_update.h"
#include "gui/theme/string_ids_viewing.h"

// Ids looked up in the string bundles: X(name, id).
#define ORB_TOOLKIT_STRING_IDS(X)                                                  \
  /* Multi-tap letters of the digit keys 0-9, first set then second set. */        \
  X(STR_TAP_KEY0, 100)                                                             \
  X(STR_TAP_KEY0_SECOND, 101)                                                      \
  X(STR_TAP_KEY1, 102)                                                             \
  X(STR_TAP_KEY1_SECOND, 103)                                                      \
  X(STR_TAP_KEY2, 104)                                                             \
  X(STR_TAP_KEY2_SECOND, 105)                                                      \
  X(STR_TAP_KEY3, 106)                                                             \
  X(STR_TAP_KEY3_SECOND, 107)                                                      \
  X(STR_TAP_KEY4, 108)                                                             \
  X(STR_TAP_KEY4_SECOND, 109)                                                      \
  X(STR_TAP_KEY5, 110)                                                             \
  X(STR_TAP_KEY5_SECOND, 111)                                                      \
  X(STR_TAP_KEY6, 112)                                                             \
  X(STR_TAP_KEY6_SECOND, 113)                                                      \
  X(STR_TAP_KEY7, 114)                                                             \
  X(STR_TAP_KEY7_SECOND, 115)                                                      \
  X(STR_TAP_KEY8, 116)                                                             \
  X(STR_TAP_KEY8_SECOND, 117)                                                      \
  X(STR_TAP_KEY9, 118)                                                             \
  X(STR_TAP_KEY9_SECOND, 119)                                                      \
  /* The shift marker alone: the key that switches between the two letter sets. */ \
  X(STR_TAP_SHIFT, 120)                                                            \
  X(STR_TAP_SHIFT_SECOND, 121)                                                     \
  /* Prompt answers and the question of a table with unsaved changes. */           \
  X(STR_PROMPT_CANCEL, 124)                                                        \
  X(STR_YES, 125)                                                                  \
  X(STR_NO, 126)                                                                   \
  X(STR_SAVE_CHANGES, 127)                                                         \
  X(STR_OK, 2140)                                                                  \
  /* Help-bar texts beside the key caps of menus, pop-ups and prompts. */          \
  X(STR_HELP_SELECT, 2109)                                                         \
  X(STR_HELP_CONFIRM, 2114)                                                        \
  /* Captions of the rows of a form of every basic widget (the remote's form). */  \
  X(STR_NAME, 230)                                                                 \
  X(STR_DATE, 245)                                                                 \
  X(STR_TIME, 248)                                                                 \
  X(STR_FREQUENCY, 1007)                                                           \
  X(STR_MODE, 1226)                                                                \
  X(STR_PIN, 2141)                                                                 \
  X(STR_ANGLE, 2142)                                                               \
  X(STR_PROGRESS, 2143)                                                            \
  /* Month names of date spin controls: STR_MONTH_JAN - 1 + month. */              \
  X(STR_MONTH_JAN, 157)                                                            \
  X(STR_MONTH_FEB, 158)                                                            \
  X(STR_MONTH_MAR, 159)                                                            \
  X(STR_MONTH_APR, 160)                                                            \
  X(STR_MONTH_MAY, 161)                                                            \
  X(STR_MONTH_JUN, 162)                                                            \
  X(STR_MONTH_JUL, 163)                                                            \
  X(STR_MONTH_AUG, 164)                                                            \
  X(STR_MONTH_SEP, 165)                                                            \
  X(STR_MONTH_OCT, 166)                                                            \
  X(STR_MONTH_NOV, 167)                                                            \
  X(STR_MONTH_DEC, 168)                                                            \
  /* The input box's help text. */                                                 \
  X(STR_INPUT_HELP, 214)                                                           \
  /* The PIN dialog's title and its answer to a wrong PIN. */                      \
  X(STR_ENTER_PIN, 222)                                                            \
  X(STR_WRONG_PIN, 831)                                                            \
  /* The name of a channel that the broadcast leaves unnamed. */                   \
  X(STR_UNNAMED_CHANNEL, 2064)                                                     \
  /* Tables and forms: column headers, help-bar texts, a commit that failed. */    \
  X(STR_HEADER_NUMBER, 229)                                                        \
  X(STR_HEADER_NAME, 230)                                                          \
  X(STR_HELP_PAGE, 2102)                                                           \
  X(STR_HELP_EDIT, 2103)                                                           \
  X(STR_HELP_CHANGE, 2117)                                                         \
  X(STR_HELP_DIGITS, 2118)                                                         \
  X(STR_HELP_SEARCH, 2119)                                                         \
  X(STR_SAVE_FAILED, 2160)

// Every id looked up in a bundle.
// One family per line (clang-format reflows a list of macro calls differently on each pass).
// clang-format off
#define ORB_BUNDLE_STRING_IDS(X) \
  ORB_TOOLKIT_STRING_IDS(X) \
  ORB_OSD_STRING_IDS(X) \
  ORB_CHANNELBAR_STRING_IDS(X) \
  ORB_PVR_STRING_IDS(X) \
  ORB_INSTALL_STRING_IDS(X) \
  ORB_CHANNELS_STRING_IDS(X) \
  ORB_GUIDE_STRING_IDS(X) \
  ORB_MENUS_STRING_IDS(X) \
  ORB_UPDATE_STRING_IDS(X) \
  ORB_MANAGERS_STRING_IDS(X) \
  ORB_VIEWING_STRING_IDS(X) \
  ORB_CI_STRING_IDS(X)
// clang-format on

// Ids built into the receiver, never looked up in a bundle: X(name, id, text).
#define ORB_BUILTIN_STRING_IDS(X)                   \
  X(STR_TSID, 961, u"TSID")                         \
  X(STR_ONID, 962, u"ONID")                         \
  X(STR_SATELLITE_LIST, 963, u"Satellite List")     \
  X(STR_TRANSPONDER_LIST, 964, u"Transponder List") \
  X(STR_SAVE, 965, u"Save")                         \
  X(STR_CLOSE, 966, u"Close")                       \
  X(STR_RESOURCE_SETTING, 967, u"Resource Setting") \
  X(STR_DEFAULT_TRANS, 968, u"Default Trans.")      \
  X(STR_KEY_F1, 969, u"F1-")                        \
  X(STR_KEY_F2, 970, u"F2-")                        \
  X(STR_KEY_F3, 971, u"F3-")                        \
  X(STR_KEY_F4, 972, u"F4-")                        \
  X(STR_KEY_F5, 973, u"F5-")                        \
  X(STR_KEY_F6, 974, u"F6-")                        \
  X(STR_KEY_DEL, 975, u"Del-")                      \
  X(STR_ENTER_YES, 976, u"Enter-YES")               \
  X(STR_ESC_NO, 977, u"Esc-NO")                     \
  X(STR_UP_DOWN_SELECT, 978, u"Up/Down-Select")     \
  X(STR_ENTER_OPEN_MENU, 979, u"Enter-Open Menu")   \
  X(STR_ENTER_CONFIRM, 980, u"Enter-Confirm")       \
  X(STR_ESC_CANCEL, 981, u"Esc-Cancel")             \
  X(STR_ENTER_OK, 982, u"Enter-OK")                 \
  X(STR_F2_EDIT_ANGLE, 983, u"F2-Edit Angle")

// The first and last built-in id: ids in this range never come from a bundle.
constexpr int32_t kBuiltinStringFirst = 961;
constexpr int32_t kBuiltinStringLast = 983;

#define ORB_STRING_ID_ENUMERATOR(name, id, ...) name = id,
enum StringId : int32_t {
  ORB_BUNDLE_STRING_IDS(ORB_STRING_ID_ENUMERATOR) ORB_BUILTIN_STRING_IDS(ORB_STRING_ID_ENUMERATOR)
};
#undef ORB_STRING_ID_ENUMERATOR
