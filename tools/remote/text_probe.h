#pragma once
// What the running receiver makes of broadcast text: a dump section "text" and the condition
// "broadcast-text", both over the character tables that start-up makes available.

// Registers the section and the condition with the remote.
void textProbe_register();
