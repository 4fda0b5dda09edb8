#pragma once
// The scheduler: the task "appScheduler" (a store Thread) that waits for the earliest timer, fires
// it (moves or deletes the stored timer, saves, then calls the handler of its kind with a copy), and
// watches the end of the running recordings and of the switch timer TV control holds.
//
// Wait rules: the task never waits longer than 5 s at a time, so a changed clock, a new timer or the
// end of a recording is noticed within 5 s even without a wake message. A recording whose end has
// passed is announced (event 51) once, then again only every 5 s while it still runs; the task then
// waits 500 ms on its queue instead of spinning.
//
// Locking rule: the message queue and the handler table have locks of their own, never held while a
// handler, a hook or the store runs. Handlers run on the scheduler task and may block.
#include <cstdint>

#include "pvr/timers/timer.h"

// A handler of a timer kind, called on the scheduler task with a copy of the timer that fired.
using TimerHandler = int (*)(const TimerValues& timer);

// Creates the handler table (kinds 0, 1 and 2) and registers the time-event callback with the
// receiver clock, once. The receiver clock comes from the host, so it is not set back from the
// time stored at standby.
void schedulerGet();
// Starts the task when it does not run; otherwise purges expired timers and asks the task to look
// again. Every change of the timers or of the running recordings calls it.
void schedulerWake();
// Asks the task to end and waits for it (at most about 5 s).
void schedulerStop();
// Shutdown: stops the task for good, so that a recording stopped later in the shutdown (which wakes
// the scheduler) cannot start it again; wakes do nothing until schedulerOpen (start-up).
void schedulerClose();
void schedulerOpen();
bool schedulerRunning();

// Replaces the handler of a kind (null: none, the timer then fires without effect).
void schedulerSetHandler(uint32_t kind, TimerHandler handler);
// How many timers fired, and how many passes the task made, since start-up (diagnostics: the dump
// shows them, tests wait on them).
uint64_t schedulerFired();
uint64_t schedulerPasses();
