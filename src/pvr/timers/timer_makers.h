#pragma once
// The timers other parts make: the sleep timer, the instant recording of the record key, and a timer
// for a programme-guide event.
#include <cstdint>

#include "pvr/timers/timer.h"

class DVBEvent;

// Sets the sleep timer (id 0: standby in `minutes`), replacing one that exists; 0 minutes removes it.
// Saves and wakes the scheduler. 1 when done.
int timerSetSleep(int minutes);
// Makes and stores the instant recording of the channel, starting now, to `target` (kTimerToDisk or
// kTimerToUsb); any other target: the internal disk when it is mounted, else the USB store. The new
// timer's id, 0 when it could not be stored.
uint32_t timerMakeInstant(uint32_t channelId, bool radio, uint16_t target = 0);

// Event timer types: 0 switch, 1 record to the internal disk, 2 record to the USB store.
// A new timer (not stored; the caller owns it) for the event: channel (a radio channel's timer has
// media variant 1), event id, title, start and duration; recordings start earlier by the margin before and last longer
// by both margins (configured minutes). The duration is kept within 0..65535 s. Null for a null event.
Timer* timerFromEvent(const DVBEvent* event, int type);
