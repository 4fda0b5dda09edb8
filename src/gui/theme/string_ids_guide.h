#pragma once
// String ids of the programme guide: X(name, id). Part of the list in string_ids.h.

#define ORB_GUIDE_STRING_IDS(X)   \
  X(STR_GUIDE_EVENT_INFO, 695)    \
  X(STR_GUIDE_NO_EVENT, 820)      \
  X(STR_GUIDE_TITLE, 1003)        \
  X(STR_GUIDE_CONFLICT, 1023)     \
  X(STR_GUIDE_STARTED, 1024)      \
  X(STR_GUIDE_MARGINS_ONLY, 1207) \
  X(STR_GUIDE_EMPTY_GROUP, 1403)  \
  X(STR_GUIDE_HELP_TUNE, 2600)    \
  X(STR_GUIDE_HELP_INFO, 2601)    \
  X(STR_GUIDE_HELP_RECORD, 2602)  \
  X(STR_GUIDE_HELP_SWITCH, 2603)  \
  X(STR_GUIDE_HELP_GROUP, 2604)
