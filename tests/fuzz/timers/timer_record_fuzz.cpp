// The timer record readers over untrusted bytes, with the store's record checks (read never past the
// end; what is read writes and reads back to the same bytes).
// The timer declarations come first: the shared fuzz body names the reader and writer.
// clang-format off
#include "pvr/timers/timer.h"
#include "../store/record_fuzz.cpp"
// clang-format on
