#pragma once
// The on-screen manager's parts that another family of screens builds: the channel bar. The family
// registers its operations at start-up; until one is registered the manager has no channel bar and
// shows none. Registered once, before the manager is built; read on the event task.
#include <cstdint>
#include <vector>

#include "gui/core/rect.h"

class Widget;

struct OsdChannelBarOps {
  Widget* (*create)() = nullptr;                                 // built with the manager
  void (*show)(Widget* bar, int refresh, int detail) = nullptr;  // show, or refresh when shown
  void (*hide)(Widget* bar) = nullptr;
  int (*isShown)(Widget* bar) = nullptr;
  // True for the bar itself and the windows it opens beside it (status box, linked-service mark):
  // a notice does not count those as a screen that has the focus.
  int (*isPart)(Widget* bar, Widget* window) = nullptr;
  // The rectangles the bar of a style and its windows can take at their largest: the state indicator
  // stays outside them.
  std::vector<Rect> (*reach)(int32_t style) = nullptr;
};

void osd_registerChannelBar(const OsdChannelBarOps& ops);
// The registered operations; every member null when none are.
const OsdChannelBarOps& osd_channelBarOps();
