#pragma once
// The looks of progress bars (six image pieces, or two plain rectangles without them) and of
// progress cells (caption left, percentage right, on the row's fill).
#include <cstdint>

#include "gui/core/look.h"

class ProgressBar;

class ProgressBarLook : public Look {
 public:
  ORB_CLASS(ProgressBarLook, 58, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  // A set value (code 18, the previous value as argument) draws only the difference.
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
};

class ProgressCellLook : public Look {
 public:
  ORB_CLASS(ProgressCellLook, 60, Look)
  int draw(Widget* w, GraphicsContext* gc) override;
  int update(Widget* w, GraphicsContext* gc, const LookChange* change) override;
};

ProgressBarLook* progressBarLook();
ProgressCellLook* progressCellLook();

// Where a value's fill ends, from the bar's left edge, with pieces whose frame-left is `k` wide:
// k + the value's share of w - 2k; 0 when w - 2k is negative.
int32_t barPosition(const ProgressBar* bar, int32_t value, int32_t width, int32_t k);
