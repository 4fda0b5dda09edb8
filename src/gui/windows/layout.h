#pragma once
// Rows of controls placed inside a window's content area. A layout lives only while a screen is
// built: layoutApply places the cells, adds them to the container and destroys the layout.
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/core/rect.h"

class Widget;
class WidgetContainer;

// Alignment codes, horizontal and vertical.
enum LayoutAlign : int32_t {
  kLayoutBottomOut = 0xF000000,  // vertical only: bottom, moved down by the margin
  kLayoutEnd = 0xF000001,        // right / bottom
  kLayoutCentre = 0xF000002,
  kLayoutStart = 0xF000003,   // left / top
  kLayoutTopOut = 0xF000004,  // vertical only: top, moved up by the margin
};

struct RowLayout {
  struct Cell {
    Widget* widget;
    int32_t halign, valign;
  };
  std::vector<Cell> cells;
  int32_t x = 0, y = 0, width = 0, height = 0;  // computed
  int32_t halign = kLayoutStart, valign = kLayoutStart;
  int32_t gap = 2, margin = 2;
};

struct TableLayout {
  std::vector<std::unique_ptr<RowLayout>> rows;
  Rect content;  // relative to the container
};

// For the content rectangle of an ApplicationWindow or Dialog, else the container's insets.
TableLayout* layoutCreate(WidgetContainer* container);
// A new row, kept top rows first, then centre, then bottom (equal codes in insertion order).
RowLayout* layoutAddRow(TableLayout* layout, int32_t halign, int32_t valign);
// Left cells first, then centre, then right (equal codes in insertion order).
void rowAddCell(RowLayout* row, Widget* widget, int32_t halign, int32_t valign);
// Places every cell, adds it to the container (which grows when the layout does not fit) and
// destroys the layout.
void layoutApply(TableLayout* layout, WidgetContainer* container, int32_t halign, int32_t valign);
