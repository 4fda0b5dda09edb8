#pragma once
// String ids of the main menu and the settings screens: X(name, id). Part of the list in string_ids.h.

#define ORB_MENUS_STRING_IDS(X)
