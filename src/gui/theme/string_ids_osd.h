#pragma once
// String ids of the on-screen manager, its notices and the viewing states, the channel bar and channel list: X(name, id). Part of the list in string_ids.h.

#define ORB_OSD_STRING_IDS(X)
