/*
 * Gives the channel bar a mosaic mode for services flagged as mosaic: refresh reads the cells of
 * the current channel, keys move a cursor over them or tune the cell's linked service, and the bar
 * is shown either as a painted grid or as text lines. Cells and cursor live in the bar, so refresh
 * has to run before keys or painting see a new channel.
 */
#include "app/channelbar/bar_mosaic.h"

#include <algorithm>

#include "app/channelbar/channel_bar.h"
#include "app/channelbar/link_dialog.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_epg.h"
#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "gui/core/keys.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int32_t kInset = 8, kGap = 8;

int32_t lineHeight() {
  const int32_t h = font_lineHeight(themeFont(kFontNormal));
  // The normal font's line height, 24 when it gives none.
  return h > 0 ? h : 24;
}

// The cell's text: the linked channel's number and name when the lists hold it, else its ids.
std::u16string cellText(const LinkedService& l) {
  if (RecordRef<Channel> c = channelByIds(l.originalNetworkId, l.transportStreamId, l.serviceId))
    return barNumberAndName(c.get());
  const BarText name = linkedServiceName(l);
  return std::u16string(name.begin(), name.end());
}

std::u16string bundle(int32_t id) {
  const char16_t* s = resBundleString(id);
  // A missing bundle string becomes empty text rather than a null pointer.
  return s ? s : u"";
}

}  // namespace

bool barMosaicRefresh(ChannelBar* bar, bool newChannel) {
  if (!bar) return false;
  RecordRef<Channel> c = tvCurrentChannel();
  // The mosaic flag follows the current channel at each refresh; no current channel clears it.
  bar->mosaic = c && (c->serviceFlags & kServiceMosaic) ? 1 : 0;
  // A new or non-mosaic channel drops the old cells and cursor; otherwise the previous cells stay
  // if reading them now fails.
  if (newChannel || !bar->mosaic) bar->cells = MosaicCells{}, bar->cellCursor = 0;
  if (!bar->mosaic) return false;
  MosaicCells cells;
  if (tvMosaicCells(c.get(), tvMainInput(), &cells)) bar->cells = cells;
  // Keeps the cursor inside the cells; with none it becomes 0.
  bar->cellCursor = std::clamp(bar->cellCursor, 0, std::max(0, bar->cells.count - 1));
  return true;
}

int32_t barMosaicColumns(const ChannelBar* bar) {
  // The column count is held between 1 and kMosaicColumnsMax, so the grid arithmetic never divides
  // by zero.
  return bar ? std::clamp(bar->cells.columns, 1, kMosaicColumnsMax) : 1;
}

int32_t barMosaicMove(int32_t cursor, int32_t count, int32_t columns, intptr_t key) {
  if (count <= 0) return 0;
  int32_t to = cursor;
  // Left and Right wrap around; Up and Down move a row and stay put off the grid: 5 cells in 3
  // columns, cursor 4, Up gives 1, Down stays 4, Right gives 0.
  if (key == kKeyLeft) to = (cursor + count - 1) % count;
  if (key == kKeyRight) to = (cursor + 1) % count;
  if (key == kKeyUp) to = cursor - columns;
  if (key == kKeyDown) to = cursor + columns;
  return to >= 0 && to < count ? to : cursor;
}

int barMosaicKey(ChannelBar* bar, intptr_t key) {
  if (!bar || !bar->mosaic) return 0;
  switch (key) {
    // Every key listed is consumed while the mosaic shows, whether or not anything changes; Audio
    // is swallowed with no action.
    case kKeyOk:
      // OK tunes the cursor's cell through the registered link hook, when both cells and hook
      // exist.
      if (bar->cells.count > 0)
        if (LinkTune tune = linkTuneHook()) tune(bar->cells.cells[bar->cellCursor]);
      return 1;
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown: {
      const int32_t to = barMosaicMove(bar->cellCursor, bar->cells.count, barMosaicColumns(bar), key);
      if (to != bar->cellCursor) bar->cellCursor = to, widgetRedraw(bar);
      return 1;
    }
    case kKeyInfo:
      // INFO only sets the bar's detail flag here.
      bar->detail = 1;
      return 1;
    case kKeyAudio:
      return 1;
    default:
      return 0;
  }
}

std::vector<BarLine> barMosaicLines(const ChannelBar* bar) {
  std::vector<BarLine> out;
  if (!bar || !bar->mosaic) return out;
  RecordRef<Channel> c = tvCurrentChannel();
  out.push_back({barNumberAndName(c.get()), {}});
  // The text form mirrors the grid: heading, the waiting text when there are no cells, then one
  // line a cell with the cursor's marked by "> ".
  if (bar->cells.count == 0) out.push_back({bundle(STR_MOSAIC_WAITING), {}});
  for (int32_t i = 0; i < bar->cells.count; ++i)
    out.push_back({(i == bar->cellCursor ? u"> " : u"") + cellText(bar->cells.cells[i]), {}});
  return out;
}

void barMosaicPaint(const ChannelBar* bar, GraphicsContext* gc, Rect r) {
  const uint32_t ink = themeColour(3, 0);
  const int32_t h = lineHeight(), x = r.x + kInset, width = r.width - 2 * kInset;
  RecordRef<Channel> c = tvCurrentChannel();
  drawText(gc, barNumberAndName(c.get()).c_str(), Rect{x, r.y + kInset, width, h}, kAlignStart, kAlignCentre, ink);
  // Heading and hint share the first line, aligned to opposite ends.
  drawText(gc, bundle(STR_MOSAIC_HINT).c_str(), Rect{x, r.y + kInset, width, h}, kAlignEnd, kAlignCentre, ink);
  // The grid between the heading and the bottom row (icons and signal bars).
  const Rect grid{x, r.y + kInset + h + kGap, width, r.height - 2 * kInset - 2 * h - 2 * kGap};
  // The grid leaves two insets, two line heights and two gaps: a 300-pixel bar with 24-pixel lines
  // gives 300 - 16 - 48 - 16 = 220.
  if (bar->cells.count == 0) {
    drawText(gc, bundle(STR_MOSAIC_WAITING).c_str(), grid, kAlignCentre, kAlignCentre, ink);
    return;
  }
  const int32_t columns = barMosaicColumns(bar), rows = (bar->cells.count + columns - 1) / columns;
  // Gaps come off before dividing: a 600-wide grid in 3 columns gives cells 194 wide.
  const int32_t w = (grid.width - (columns - 1) * kGap) / columns, ch = (grid.height - (rows - 1) * kGap) / rows;
  // Each cell leaves the mosaic's picture seen through it; the service's name on a strip at its foot.
  GcFontScope font(gc, themeFont(kFontSmall));
  // The foot strip is one small-font line plus 8 pixels high.
  const int32_t strip = font_lineHeight(themeFont(kFontSmall)) + 8;
  for (int32_t i = 0; i < bar->cells.count; ++i) {
    const Rect cell{grid.x + i % columns * (w + kGap), grid.y + i / columns * (ch + kGap), w, ch};
    const bool at = i == bar->cellCursor;
    gc_clearRect(gc, cell.x, cell.y, cell.width, cell.height);
    const Rect foot{cell.x, cell.y + cell.height - strip, cell.width, strip};
    // The cursor's cell gets its own strip colour, a focus ring and its own text colour; the
    // others a plain outline.
    gc_fillRect(gc, foot.x, foot.y, foot.width, foot.height, at ? themeColour(2, 4) : themeColour(3, 1));
    if (at)
      drawFocusRing(gc, cell, themeColour(2, 0));
    else
      gc_drawRect(gc, cell.x, cell.y, cell.width, cell.height, themeColour(1, 0));
    // The name is inset 6 pixels on each side of the strip.
    drawText(gc, cellText(bar->cells.cells[i]).c_str(), Rect{foot.x + 6, foot.y, foot.width - 12, foot.height},
             kAlignCentre, kAlignCentre, at ? themeColour(2, 0) : ink);
  }
}
