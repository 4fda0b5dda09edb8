#pragma once
// Ctrl+C in the terminal (SIGINT) and SIGTERM ask the program to end in order instead of killing it.
// The two signals are blocked in the calling thread, and so in every thread it starts afterwards, and
// are taken by one watcher thread, which calls `onSignal` with the signal number as an ordinary
// function call (never from a signal handler). Call it first thing in main, before any thread starts.
void host_watchTermination(void (*onSignal)(int signal));
// Ends the watcher (waiting for it) and unblocks the two signals again.
void host_stopWatchingTermination();
