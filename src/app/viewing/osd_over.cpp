/*
 * Tells whether a shown widget overlaps an area of the picture: a desktop child other than the OSD
 * manager and the asking widget, or an OSD manager child other than its indicator.
 */
#include "app/viewing/osd_over.h"

#include "app/osd/osd_indicator.h"
#include "app/osd/osd_manager.h"
#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"

namespace {

bool anyShown(WidgetContainer* c, const Widget* except1, const Widget* except2, const Rect& area) {
  for (uint32_t serial : containerChildSerials(c)) {
    Widget* w = live_findAs<Widget>(serial);
    if (!w || w == except1 || w == except2 || !widgetIsShown(w)) continue;
    const Rect r = rectIntersect(widgetRect(w), area);
    // Only an overlap of positive width and height counts; widgets that merely touch the area's
    // edge do not.
    if (r.width > 0 && r.height > 0) return true;
  }
  return false;
}

}  // namespace

bool viewOsdOverPicture(const Widget* self, const Rect& area) {
  Desktop* desktop = desktopPeek();
  if (!desktop) return false;
  OSDManager* m = osdManagerPeek();
  return anyShown(desktop, m, self, area) || (m && anyShown(m, m->indicator, nullptr, area));
}
