#pragma once
// Whether the on-screen display shows something over `area` of the picture besides the state
// indicator: a child of the on-screen manager (the channel bar, the volume, a notice, the digits) or a
// window other than the manager and `self`. The subtitle screen gives way to it: the screen is composed
// one window over another, so what lies beneath the subtitles would not be seen. Event task, under the
// toolkit lock.
#include "gui/core/rect.h"

class Widget;

bool viewOsdOverPicture(const Widget* self, const Rect& area);
