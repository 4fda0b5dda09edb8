#pragma once
// Ends the program once the receiver has shut down in order: standard output flushed and, in an
// AddressSanitizer build, the leak check run; then the process ends without destroying its static
// objects. A task that a stop let go (a body still busy when its thread was stopped) may still be
// finishing its last call, and destroying the statics under it (the store's indexes, the pools) would
// be a use after destruction; every file was written whole before (through a temporary file).
[[noreturn]] void host_endProcess(int code);
