/*
 * Holds a bar's range and value, and a table cell that owns one bar as its child. A value change
 * reaches the bar's look as a value change carrying the old value. barShare maps a value to a
 * share of a span; barPercentText turns that share into text and the looks turn it into pixels.
 * The cell places its bar from its own size and position.
 */
#include "gui/widgets/progress_bar.h"

#include "gui/core/look.h"
#include "gui/theme/resources.h"
#include "gui/widgets/progress_looks.h"
#include "gui/widgets/shown_text.h"

int ProgressBar::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  widgetSetLook(static_cast<Widget*>(self), progressBarLook());
  return 1;
}

std::string ProgressBar::shownText() const {
  char16_t text[12];
  return shownUtf8(barPercentText(this, text));
}

ProgressBar* progressBarNew() { return object_create<ProgressBar>(); }

void barSetRange(ProgressBar* bar, int32_t min, int32_t max) {
  if (!bar) return;
  bar->min = min;
  bar->max = max;
  // A new range always restarts at its minimum, without a redraw.
  bar->value = min;
}

int barSetValue(ProgressBar* bar, int32_t value) {
  if (!bar || value < bar->min || value > bar->max) return 0;
  // The old value goes in args[0] before it is overwritten, so the look can draw just the
  // difference.
  LookChange change{kChangeValue, {bar->value, 0}};
  bar->value = value;
  widgetUpdate(widgetLook(bar), bar, &change);
  return 1;
}

int32_t barValue(const ProgressBar* bar) { return bar ? bar->value : 0; }

int32_t barShare(const ProgressBar* bar, int32_t value, int32_t span) {
  if (!bar || bar->max <= bar->min) return 0;
  // The arithmetic is 64-bit so that (value - min) x span cannot overflow. Example: min 0, max
  // 200, value 50 and span 100 give 25.
  return int32_t((int64_t(value) - bar->min) * span / (int64_t(bar->max) - bar->min));
}

char16_t* barPercentText(const ProgressBar* bar, char16_t* buffer) {
  if (!buffer) return buffer;
  uint32_t percent = bar ? uint32_t(barShare(bar, bar->value, 100)) : 0;
  char16_t digits[11];
  int n = 0;
  // Digits are collected lowest first and then reversed: 37 is gathered as 7, 3 and written "37%".
  // A share of 0 still gives one digit, "0%".
  do digits[n++] = char16_t(u'0' + percent % 10);
  while (percent /= 10);
  int i = 0;
  while (n > 0) buffer[i++] = digits[--n];
  buffer[i++] = u'%';
  buffer[i] = 0;
  return buffer;
}

int ProgressCell::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* cell = static_cast<ProgressCell*>(self);
  cell->bar = progressBarNew();
  if (!cell->bar) return 0;
  containerAddChild(cell, cell->bar, 0, 0);
  widgetSetLook(cell, progressCellLook());
  // Resizing first lets move place the bar from the new width: at width 325 the bar sits at x +
  // 108, y + 4 and is 162 wide.
  cell->resize(kCellWidth, kCellHeight);
  cell->move(0, 0);
  return 1;
}

void ProgressCell::classDestroy(Object* self) {
  auto* cell = static_cast<ProgressCell*>(self);
  widgetDestroy(cell->bar);
  cell->bar = nullptr;
}

void ProgressCell::move(int32_t x, int32_t y) {
  WidgetContainer::move(x, y);
  // The bar's position is taken from the cell's current width, so moving before a resize would use
  // the old width.
  widgetMove(bar, x + widgetRect(this).width / 3, y + 4);
}

void ProgressCell::resize(int32_t width, int32_t height) {
  WidgetContainer::resize(width, height);
  widgetResize(bar, width / 2, height);
}

std::string ProgressCell::shownText() const { return caption ? shownUtf8(resString(caption)) : std::string(); }

ProgressCell* progressCellNew() { return object_create<ProgressCell>(); }
void cellSetCaption(ProgressCell* cell, int32_t stringId) {
  if (cell) cell->caption = stringId;
}
void cellSetRow(ProgressCell* cell, int32_t row) {
  if (cell) cell->row = row;
}
ProgressBar* cellBar(ProgressCell* cell) { return cell ? cell->bar : nullptr; }
