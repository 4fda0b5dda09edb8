// The timer record readers over untrusted bytes, with the store's record checks (read never past the
// end; what is read writes and reads back to the same bytes).
#include "../store/record_fuzz.cpp"
#include "pvr/timers/timer.h"
