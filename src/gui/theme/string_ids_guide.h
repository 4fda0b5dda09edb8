#pragma once
// String ids of the programme guide: X(name, id). Part of the list in string_ids.h.

#define ORB_GUIDE_STRING_IDS(X)
