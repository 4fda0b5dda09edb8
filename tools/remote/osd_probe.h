#pragma once
// The on-screen manager in the remote: a dump section "osd" (whether it is the root, its state id,
// the notice shown and those pending, the indicator, the application nesting, the no-signal watch)
// and the conditions "osd-state N" and "notice CODE shown|pending|hidden"; "stream-file PATH
// present|absent" takes a stream file of the root away from the tuner or gives it back, and
// "osd-indicate CODE" shows the state indicator.

void osdProbe_register();
