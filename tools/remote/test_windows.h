#pragma once
// Test windows for scripts: a plain window of one colour with two buttons side by side (linked for
// the arrow keys) that turn yellow while they hold the focus. KEY_EXIT closes the focused window: it
// posts its own destruction, as a real window does.
#include <cstdint>
#include <string>

// Builds, shows and focuses the window (its first button) under the toolkit lock. False when the
// window cannot be made.
bool testWindow_open(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
