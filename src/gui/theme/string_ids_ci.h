#pragma once
// String ids of the common-interface module's menus: X(name, id). Part of the list in string_ids.h.

#define ORB_CI_STRING_IDS(X) X(STR_CI_NO_ANSWER, 2180)
