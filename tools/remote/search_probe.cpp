/*
 * Registers the "search-finished" condition for remote scripts. Under the GUI lock, it scans the
 * desktop's direct children for a channel search result window that is both shown and finished.
 */
#include "search_probe.h"

#include "app/install/channel_search_result.h"
#include "conditions.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "widget_probe.h"

namespace {

bool finished(const Args&, std::string*) {
  GuiLockGuard lock;
  Desktop* desktop = desktopPeek();
  if (!desktop) return false;
  for (uint32_t serial : containerChildSerials(desktop))
    if (auto* w = object_as<ChannelSearchResult>(containerFindChild(desktop, serial)))
      if (w->finished && widgetIsShown(w)) return true;
  return false;
}

}  // namespace

void searchProbe_register() {
  remote_addCondition("search-finished", "search-finished: a channel search shown has ended", 0, finished,
                      widgetProbe_tree);
}
