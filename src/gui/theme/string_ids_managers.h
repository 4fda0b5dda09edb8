#pragma once
// String ids of the timer, recording and disk managers: X(name, id). Part of the list in string_ids.h.

#define ORB_MANAGERS_STRING_IDS(X)
