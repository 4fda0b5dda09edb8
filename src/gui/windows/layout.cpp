/*
 * Places widgets in rows inside a container's content rectangle. layoutCreate records that
 * rectangle; layoutAddRow and rowAddCell keep rows and cells ordered by their alignment codes;
 * layoutApply then sizes each row, grows the container if the table does not fit, gives each row a
 * y from its vertical code and each cell an x from its horizontal code, adds every cell to the
 * container and deletes the layout. Calls must run create, add rows and cells, then apply exactly
 * once; the layout pointer is gone after apply, and the layout never owns the widgets.
 */
#include "gui/windows/layout.h"

#include <algorithm>

#include "gui/core/widget_container.h"
#include "gui/windows/app_window.h"
#include "gui/windows/dialog.h"

namespace {

bool isTop(int32_t v) { return v == kLayoutStart || v == kLayoutTopOut; }
bool isBottom(int32_t v) { return v == kLayoutEnd || v == kLayoutBottomOut; }

// The offset of a part of `size` inside `room` by a horizontal code; other codes leave `current`.
int32_t alignIn(int32_t code, int32_t room, int32_t size, int32_t current) {
  switch (code) {
    case kLayoutStart:
      return 0;
    case kLayoutCentre:
      return (room - size) / 2;
    case kLayoutEnd:
      return room - size;
    default:
      return current;
  }
}

// Each cell adds its width plus a gap on both sides, and the two outer gaps are removed at the
// end, so neighbours are 2 * gap apart: cells 40 and 60 with gap 2 give 104. Height is the tallest
// cell plus a margin above and below; an empty row is 0 by 0.
void sizeRow(RowLayout& row) {
  row.width = 0;
  row.height = 0;
  for (const auto& c : row.cells) {
    const Rect r = widgetRect(c.widget);
    row.width += r.width + 2 * row.gap;
    row.height = std::max(row.height, r.height + 2 * row.margin);
  }
  if (!row.cells.empty()) row.width -= 2 * row.gap;
}

// Cell x offsets inside the row: left cells from the left, right cells from the right edge, centre
// cells as one group in the middle, whatever the others are.
std::vector<int32_t> cellOffsets(const RowLayout& row) {
  std::vector<int32_t> xs(row.cells.size());
  int32_t left = 0, centreWidth = 0;
  for (size_t i = 0; i < row.cells.size(); i++) {
    const int32_t w = widgetRect(row.cells[i].widget).width;
    if (row.cells[i].halign == kLayoutStart) {
      // Left cells run from 0 with 2 * gap between them: widths 40 and 30 with gap 2 give offsets
      // 0 and 44.
      xs[i] = left + (left ? row.gap : 0);
      left = xs[i] + w + row.gap;
    } else if (row.cells[i].halign == kLayoutCentre) {
      centreWidth += w + 2 * row.gap;
    }
  }
  int32_t right = row.width;
  // The centre group's total width without its outer gaps is centred in the row width.
  int32_t centre = (row.width - (centreWidth ? centreWidth - 2 * row.gap : 0)) / 2;
  // Walking backwards places the last right cell at the right edge and earlier ones leftwards.
  // Cells with any other horizontal code keep offset 0.
  for (size_t i = row.cells.size(); i-- > 0;) {
    const int32_t w = widgetRect(row.cells[i].widget).width;
    if (row.cells[i].halign == kLayoutEnd) {
      right -= w;
      xs[i] = right;
      right -= 2 * row.gap;
    }
  }
  for (size_t i = 0; i < row.cells.size(); i++)
    if (row.cells[i].halign == kLayoutCentre) {
      xs[i] = centre;
      centre += widgetRect(row.cells[i].widget).width + 2 * row.gap;
    }
  return xs;
}

// Top codes sit one margin below the row top, centre cells are centred in the row height, and
// every other code sits one margin above the row bottom.
int32_t cellY(const RowLayout& row, const RowLayout::Cell& c) {
  const int32_t h = widgetRect(c.widget).height;
  if (isTop(c.valign)) return row.margin;
  if (c.valign == kLayoutCentre) return (row.height - h) / 2;
  return row.height - h - row.margin;
}

}  // namespace

// Returns nullptr for a null container. In the insets case the content is the rectangle inside
// left, top, right and bottom insets: a 200 by 100 container with insets of 4 gives {4, 4, 192,
// 92}.
TableLayout* layoutCreate(WidgetContainer* c) {
  if (!c) return nullptr;
  auto* layout = new TableLayout;
  if (auto* app = object_as<ApplicationWindow>(c)) {
    layout->content = appContentRect(app);
  } else if (auto* dialog = object_as<Dialog>(c)) {
    // Relative to the dialog, as cells are added.
    layout->content = dialogInnerRect(dialog);
  } else {
    const Rect r = widgetRect(c);
    layout->content = {c->insets[0], c->insets[1], r.width - c->insets[0] - c->insets[2],
                       r.height - c->insets[1] - c->insets[3]};
  }
  return layout;
}

RowLayout* layoutAddRow(TableLayout* layout, int32_t halign, int32_t valign) {
  if (!layout) return nullptr;
  auto row = std::make_unique<RowLayout>();
  row->halign = halign;
  row->valign = valign;
  RowLayout* result = row.get();
  // Rows are kept in descending code order: top-out, top, centre, bottom, bottom-out; a new row
  // goes after others of its code.
  auto at = std::find_if(layout->rows.begin(), layout->rows.end(), [&](const auto& r) { return r->valign < valign; });
  layout->rows.insert(at, std::move(row));
  return result;
}

void rowAddCell(RowLayout* row, Widget* widget, int32_t halign, int32_t valign) {
  if (!row || !widget) return;
  // Cells are kept in descending code order, left, then centre, then right; a new cell goes after
  // others of its code.
  auto at = std::find_if(row->cells.begin(), row->cells.end(), [&](const auto& c) { return c.halign < halign; });
  row->cells.insert(at, {widget, halign, valign});
}

void layoutApply(TableLayout* layout, WidgetContainer* c, int32_t halign, int32_t valign) {
  if (!layout) return;
  // A null container still frees the layout, placing nothing.
  if (!c) {
    delete layout;
    return;
  }
  // The table is as wide as its widest row and as tall as all rows together.
  int32_t width = 0, height = 0;
  for (auto& row : layout->rows) {
    sizeRow(*row);
    width = std::max(width, row->width);
    height += row->height;
  }
  // A layout that does not fit grows the container rather than clipping the controls.
  const Rect r = widgetRect(c);
  // Example: a 100-wide container with insets 4 and 4 and a 110-wide table needs 118 and is
  // widened to 118; the content grows in size while its origin stays.
  const int32_t needW = c->insets[0] + width + c->insets[2], needH = c->insets[1] + height + c->insets[3];
  if (needW > r.width || needH > r.height) {
    widgetResize(c, std::max(r.width, needW), std::max(r.height, needH));
    layout->content.width = std::max(layout->content.width, width);
    layout->content.height = std::max(layout->content.height, height);
  }
  // Top rows stack downward from 0 in list order; a top-out row is raised by its margin yet still
  // advances the stack by its full height. Each row's x aligns it within the table width.
  int32_t top = 0, bottom = height, centreHeight = 0;
  for (auto& row : layout->rows) {
    row->x = alignIn(row->halign, width, row->width, 0);
    if (isTop(row->valign)) {
      row->y = top - (row->valign == kLayoutTopOut ? row->margin : 0);
      top += row->height;
    } else if (row->valign == kLayoutCentre) {
      centreHeight += row->height;
    }
  }
  // Walking from the last row stacks bottom rows upward from the table height, so the last bottom
  // row ends lowest.
  for (auto it = layout->rows.rbegin(); it != layout->rows.rend(); ++it)
    if (isBottom((*it)->valign)) {
      bottom -= (*it)->height;
      (*it)->y = bottom + ((*it)->valign == kLayoutBottomOut ? (*it)->margin : 0);
    }
  // Centre rows form one block centred between the two stacks: height 100, top rows 20, bottom
  // rows 30 and centre rows 30 give centreY = 20 + (70 - 20 - 30) / 2 = 30.
  int32_t centreY = top + (bottom - top - centreHeight) / 2;
  for (auto& row : layout->rows)
    if (row->valign == kLayoutCentre) {
      row->y = centreY;
      centreY += row->height;
    }
  const Rect content = layout->content;
  // The whole table is then aligned inside the content; start and top-out codes leave it at the
  // content's left or top edge.
  const int32_t lx = content.x + alignIn(halign, content.width, width, 0);
  int32_t ly = content.y;
  if (valign == kLayoutCentre)
    ly += (content.height - height) / 2;
  else if (isBottom(valign))
    ly += content.height - height;
  for (auto& row : layout->rows) {
    const std::vector<int32_t> xs = cellOffsets(*row);
    for (size_t i = 0; i < row->cells.size(); i++)
      containerAddChild(c, row->cells[i].widget, lx + row->x + xs[i], ly + row->y + cellY(*row, row->cells[i]));
  }
  // The rows go with the layout; the caller's pointer must not be used after this.
  delete layout;
}
