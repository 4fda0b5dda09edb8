#pragma once
// The drawer of the guide grid: the date and time scale, the channel names, the event cells of the
// visible window (the selected one highlighted, a mark on events with a timer), the time line and the
// information line of the selected event. Partial redraws narrow the clip to what a repaint code
// touched.
#include "gui/core/look.h"
#include "gui/core/rect.h"

class EPGGrid;

// Timer marks on event cells.
constexpr int32_t kGuideIconRecord = 16, kGuideIconSwitch = 17;

class EPGGridLook : public Look {
 public:
  ORB_CLASS(EPGGridLook, 179, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
};

// The x of a time on the grid's time area (absolute), clamped to the area.
int32_t gridTimeX(const EPGGrid* grid, int64_t time);
// The rectangle of a row on the page (name column included), of the time scale, of the info line.
Rect gridRowRect(const EPGGrid* grid, int32_t pageRow);
Rect gridInfoRect(const EPGGrid* grid);
