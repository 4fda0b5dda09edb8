#pragma once
// A partial redraw by the widget's look, only for a widget in the Desktop's tree: a control still
// being built (not yet in a window) counts as shown, but has no place on the screen yet.
#include <cstdint>

class Widget;

int partialUpdate(Widget* w, int32_t code, intptr_t arg = 0);
