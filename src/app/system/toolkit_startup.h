#pragma once
// The toolkit in the running receiver: the desktop, the theme of the configured skin and the event
// manager are built once at start-up, before any window, and taken down at shut-down. Building the
// theme clears the whole screen, so it must come before the first window is drawn.
void toolkit_startUp();
// Ends the event task first (never under the toolkit lock), then lets the windows go and frees the theme.
void toolkit_shutDown();
