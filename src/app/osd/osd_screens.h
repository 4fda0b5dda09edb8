#pragma once
// Opening a screen by its class: the manager, the viewing states and the menus open the screens of
// other families this way, so a family absent from a build is simply not opened. Event task only.
#include "runtime/object.h"

class Widget;

// Builds the class by id with `argument` (its init reads it), shows it and gives it the focus. Null
// when the class has no C++ type in this build, is not a window, or cannot be built.
Widget* osdOpenScreen(ClassId id, void* argument = nullptr);
// The registered class of that name that can be built as a screen; kNoClass when there is none.
ClassId osdScreenClass(const char* name);
