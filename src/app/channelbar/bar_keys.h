#pragma once
// The channel bar's keys, by style. What the bar does not take goes on to the on-screen manager
// through the forward hook it registers (none registered: the key is not consumed).
#include <cstdint>

#include "gui/core/ui_event.h"

class ChannelBar;

// 1 when the bar took the pressed key.
int channelBarKey(ChannelBar* bar, intptr_t key);
// Hands a key the bar did not take to the manager; what it gave (0 without a hook). Re-entry (the
// manager handing it back) is refused.
int barForwardKey(const UiEvent* event);
using BarKeyForward = int (*)(const UiEvent* event);
void channelBarSetKeyForward(BarKeyForward forward);  // at start-up
