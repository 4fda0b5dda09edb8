#pragma once
// The channel bar, volume display, signal information and channel list for scripts: until the
// viewing states open them from the keys, the step "viewing WHAT" does. The "viewing" section of the
// dump tells what each shows; conditions wait for them.
#include <string>

// "bar" (the configured style), "bar1" .. "bar4", "volume", "signal", "list". False for another
// name or when the screen cannot be opened.
bool viewing_open(const std::string& what);
bool viewing_knows(const std::string& what);
const char* viewing_names();
// The dump section and the conditions "bar-shown 0|1", "volume-shown 0|1", "list-open 0|1".
void viewing_register();
