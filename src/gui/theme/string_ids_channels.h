#pragma once
// String ids of the channel manager and its dialogs: X(name, id). Part of the list in string_ids.h.

#define ORB_CHANNELS_STRING_IDS(X)
