#pragma once
// Toolkit windows for scripts: each opens one kind of window of the toolkit with fixed contents, so
// that journeys can drive it with keys and look at it. Answers and choices are printed on standard
// output ("[test-gui] ...") and shown in the dump.
#include <string>

// "menu", "list", "combo", "prompt-timeout", "prompt-ok", "time", "digit-bar", "table" (test_table.h). False for
// another name or when the window cannot be made.
bool testGui_open(const std::string& what);
// The names testGui_open knows, for the help text.
const char* testGui_names();
bool testGui_knows(const std::string& what);
