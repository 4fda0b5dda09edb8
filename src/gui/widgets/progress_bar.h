#pragma once
// A progress bar over a range, and a table cell that shows a caption, a bar and its percentage.
#include <cstdint>
#include <string>

#include "gui/core/widget_container.h"

class ProgressBar : public Widget {
 public:
  ORB_CLASS(ProgressBar, 59, Widget)
  static int classInit(Object* self, void* argument);
  std::string shownText() const override;  // the percentage

  int32_t min = 0, max = 100, value = 0;
};

ProgressBar* progressBarNew();
// Sets the range and puts the value at its minimum.
void barSetRange(ProgressBar* bar, int32_t min, int32_t max);
// Refused (0) outside the range; otherwise stored and the difference drawn.
int barSetValue(ProgressBar* bar, int32_t value);
int32_t barValue(const ProgressBar* bar);
// (value - min) x 100 / (max - min) followed by "%" ("0%" for an empty range); 12 units suffice.
char16_t* barPercentText(const ProgressBar* bar, char16_t* buffer);
// The same share of `span` pixels, computed wide: 0 for an empty range.
int32_t barShare(const ProgressBar* bar, int32_t value, int32_t span);

constexpr int32_t kCellWidth = 325, kCellHeight = 32;

class ProgressCell : public WidgetContainer {
 public:
  ORB_CLASS(ProgressCell, 61, WidgetContainer)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);               // destroys its bar
  void move(int32_t x, int32_t y) override;             // the bar to (x + w / 3, y + 4)
  void resize(int32_t width, int32_t height) override;  // the bar to (w / 2, h)
  std::string shownText() const override;               // the caption

  ProgressBar* bar = nullptr;
  int32_t row = 0;
  int32_t caption = 0;  // string id
};

ProgressCell* progressCellNew();
void cellSetCaption(ProgressCell* cell, int32_t stringId);
void cellSetRow(ProgressCell* cell, int32_t row);
ProgressBar* cellBar(ProgressCell* cell);
