#pragma once
// A form of every basic widget for scripts: a name box (multi-tap letters on the digit keys), a
// masked PIN box, time, date, angle and frequency spin groups, a switch button that moves a progress
// bar, a progress cell, a picture and a help bar. OK moves to the next row (after the switch, back to
// the name); KEY_COLOUR_2 steps the switch; KEY_EXIT closes the form.
#include <cstdint>

// Builds, shows and focuses the form (its name box) at x, y under the toolkit lock. False when it
// cannot be made.
bool widgetForm_open(int32_t x, int32_t y);
