#pragma once
// The timers in the running receiver: a dump section "timers" (the scheduler's state and every timer
// with its next occurrence) and conditions that add a timer and look at the stored ones.

// Registers the section and the conditions with the remote.
void timersProbe_register();
