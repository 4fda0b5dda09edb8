#pragma once
// The widget tree in the remote: the "widgets" section of the dump, and the conditions "widget" and
// "widget-text" (a widget of a class, or showing a text, shown or focused).
#include <string>

void widgetProbe_register();
// The tree as indented lines, for a failed wait.
std::string widgetProbe_tree();
