#pragma once
// The present and following events of a channel for the bar, with their texts: read from the
// present/following sections the SI manager holds for the input. Tests put a source of their own in
// its place. The source is set at start-up or by a test before any bar asks; read on the event task.
#include "app/channelbar/bar_content.h"

// Fills out[0] (present) and out[1] (following); each valid flag tells whether it was found. The
// number found.
using BarEventSource = int (*)(const Channel* channel, int input, BarEvent out[2]);
void barSetEventSource(BarEventSource source);  // null: the SI manager's sections
int barFetchEvents(const Channel* channel, int input, BarEvent out[2]);
