#pragma once
// String ids of timers, recordings, timeshift and playback: X(name, id). Part of the list in string_ids.h.

#define ORB_PVR_STRING_IDS(X)
