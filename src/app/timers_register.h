#pragma once
// Plugs the timers into the receiver: the Timer kind's readers for restores, the removal of a deleted
// channel's timers, and the scheduler as a service started on every boot and stopped at shutdown.
void timers_register();
