#pragma once
// The programme guide in the running receiver: a dump section "guide" (the window, the cursor, the
// selected event and its timer, and the events of every row on the page) and conditions on it.

// Registers the section and the conditions with the remote.
void guideProbe_register();
