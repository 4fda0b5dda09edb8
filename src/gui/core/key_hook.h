#pragma once
// Keys into the widget tree: the hook on the input listener chain turns key events into key events of
// the toolkit for the focused widget, and the power key into standby.
#include <cstdint>

#include "gui/core/ui_event.h"
#include "runtime/input/key_event.h"

class Widget;

// Non-zero when consumed.
int keyHook(KeyEvent* event);
// The top-level window sees the key first, then the widget, then the arrow links move the focus.
int keyDispatch(Widget* w, const UiEvent* event);
int keyInject(Widget* w, intptr_t code, intptr_t pressedOrReleased);

// Set when the power key put the receiver in standby; TV control takes it.
bool keyStandbyRequested();
void keyClearStandbyRequest();
