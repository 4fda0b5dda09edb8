#include <algorithm>

#include "graphics/images/image.h"
#include "gui/core/widget.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/look_sources.h"
#include "gui/theme/looks.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"

namespace {

// A text keeps this far from the key cap after it.
constexpr int32_t kHelpTextGap = 2;

bool endsRow(const HelpRow& row, int32_t i) {
  return (row.count > 0 && i >= row.count) || row.items[i].type == kHelpEnd;
}

// One row of items from x, each advancing by its width. A text reaches to the next item (a caption
// wider than its room is shortened there, never drawn under the next key cap); the last one to the
// row's right end.
void drawRow(GraphicsContext* gc, const HelpRow& row, int32_t x, int32_t y, int32_t right) {
  if (!row.items) return;
  for (int32_t i = 0; !endsRow(row, i); i++) {
    const HelpItem& item = row.items[i];
    const int32_t end =
        endsRow(row, i + 1) ? right : std::clamp(x + item.width * kHelpUnit - kHelpTextGap, x, std::max(x, right));
    const Rect cell{x, y, item.type == kHelpText ? end - x : right - x, kHelpRowHeight};
    if (item.type == kHelpIcon) {
      if (const Image* icon = themeIcon(item.value))
        drawImageAligned(gc, icon, cell, kAlignStart, kAlignCentre);
      else
        drawKeyGlyph(gc, item.value, cell, kAlignStart, kAlignCentre);
    } else if (item.type == kHelpText) {
      drawText(gc, resString(item.value), cell, kAlignStart, kAlignCentre, themeColour(1, 3));
    }
    x += item.width * kHelpUnit;
  }
}

}  // namespace

int32_t helpBarRowsShown(int32_t height, int32_t rows) {
  const int32_t room = (height - 8) / kHelpRowHeight;
  return rows < room ? rows : room;
}

int HelpBarLook::draw(Widget* w, GraphicsContext* gc) {
  const Rect r = widgetRect(w);
  drawFramedBox(gc, themeFrame(kBigBorder), r, themeColour(1, 4));
  const auto* source = dynamic_cast<const HelpSource*>(w);
  const HelpDescription* help = source ? source->helpDescription() : nullptr;
  if (!help || !help->rows || help->rowCount < 1) return 1;
  const int32_t rows = helpBarRowsShown(r.height, help->rowCount);
  const int32_t top = r.y + (r.height - rows * kHelpRowHeight) / 2;
  GcFontScope font(gc, themeFont(kFontSmall));
  for (int32_t i = 0; i < rows; i++)
    drawRow(gc, help->rows[i], r.x + kHelpInsetX, top + i * kHelpRowHeight, r.x + r.width - kHelpInsetX);
  return 1;
}

int HelpBarLook::update(Widget* w, GraphicsContext* gc, const LookChange* change) {
  return change && change->code == kChangeHelp ? repaint(w, gc) : 0;
}

HelpBarLook* helpBarLook() { return lookInstance<HelpBarLook>(); }
