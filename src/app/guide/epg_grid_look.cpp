/*
 * Draws the guide grid under its lock: background, the scale with the date and half-hour times,
 * each page row with its name and the cells of its visible events, the time line at now, and the
 * information line of the selected event. gridTimeX, gridRowRect and gridInfoRect give the
 * geometry to both drawing and update. update narrows the clip to the area a repaint code touched
 * and then redraws everything through draw. Local times add the configuration's offset to UTC.
 */
#include "app/guide/epg_grid_look.h"

#include <algorithm>

#include "app/guide/epg_grid.h"
#include "app/guide/guide_timer.h"
#include "broadcast/epg/dvb_event.h"
#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "gui/core/widget.h"
#include "gui/tables/table_look.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "runtime/time/time_format.h"
#include "store/channels/records.h"
#include "store/config/config.h"

namespace {

// A colour of the table group by word; here 0 is text, 1 and 2 alternate rows and cells, 3 and 4
// are the selected text and cell, 5 the lines.
uint32_t colour(int32_t word) { return themeColour(kTableColourGroup, word); }

// 0 when there is no configuration.
int64_t localOffset() {
  RecordRef<Configuration> c = configGet();
  return c ? localOffsetSeconds(c.get()) : 0;
}

// The double modulo keeps the time of day in 0..86399 for negative sums: -60 gives 86340.
std::u16string clockText(int64_t utc, int64_t offset) {
  char16_t text[kTimeTextUnits];
  return time_format(((utc + offset) % 86400 + 86400) % 86400, 0, text);
}

// The info line is one normal-font line high, at least 1.
int32_t infoHeight() { return std::max(1, font_lineHeight(themeFont(kFontNormal))); }

// The date goes in the name column; the marks fall every 1800 s from the window start, three for a
// 5400-s window.
void drawScale(EPGGrid* g, GraphicsContext* gc, int64_t offset) {
  const Rect r = widgetRect(g);
  const uint32_t ink = themeColour(0, 0);
  char16_t date[kTimeTextUnits];
  date_formatSeconds(g->windowStart + offset, 3, date);
  GcFontScope font(gc, themeFont(kFontSmall));
  drawText(gc, date, Rect{r.x + 4, r.y, kGridNameWidth - 8, kGridScaleHeight}, kAlignStart, kAlignCentre, ink);
  // A mark and the time at every half hour of the window.
  for (int64_t t = g->windowStart; t < g->windowStart + kGridWindow; t += 1800) {
    const int32_t x = gridTimeX(g, t);
    gc_fillRect(gc, x, r.y + kGridScaleHeight - 10, 2, 10, ink);
    drawText(gc, clockText(t, offset).c_str(), Rect{x + 4, r.y, 80, kGridScaleHeight - 8}, kAlignStart, kAlignCentre,
             ink);
  }
}

// The background and bottom line are drawn even past the last channel, so the empty rows of a
// short last page are cleared.
void drawRow(EPGGrid* g, GraphicsContext* gc, int32_t pageRow, const std::vector<GuideTimerMark>& marks) {
  const Rect row = gridRowRect(g, pageRow);
  const size_t position = static_cast<size_t>(g->firstRow + pageRow);
  const bool cursorRow = pageRow == g->cursorRow;
  gc_fillRect(gc, row.x, row.y, row.width, row.height, colour(pageRow % 2 ? 2 : 1));
  gc_fillRect(gc, row.x, row.y + row.height - 1, row.width, 1, colour(5));
  if (position >= g->rows.size()) return;
  const GridRow& data = g->rows[position];
  const Rect name{row.x, row.y, kGridNameWidth, row.height};
  if (data.channel) {
    std::u16string text(data.channel->name.begin(), data.channel->name.end());
    // A channel with an empty name shows the no-event text.
    drawText(gc, text.empty() ? resString(STR_GUIDE_NO_EVENT) : text.c_str(),
             Rect{name.x + 4, name.y, name.width - 8, name.height}, kAlignStart, kAlignCentre, colour(0));
  }
  int32_t first = 0, end = 0;
  gridVisibleRange(g, data, &first, &end);
  if (first >= end) {
    drawText(gc, resString(STR_GUIDE_NO_EVENT), Rect{row.x + kGridNameWidth + 4, row.y, g->timeWidth - 8, row.height},
             kAlignStart, kAlignCentre, colour(0));
    return;
  }
  for (int32_t i = first; i < end; ++i) {
    const DVBEvent* e = data.events[static_cast<size_t>(i)];
    // The end is summed in 64 bits; gridTimeX clamps both ends, so cells are cut at the window
    // edges.
    const int32_t x0 = gridTimeX(g, e->start), x1 = gridTimeX(g, int64_t{e->start} + e->duration);
    // A cell is at least one pixel wide.
    const Rect cell{x0, row.y + 1, std::max(1, x1 - x0), row.height - 2};
    const bool selected = cursorRow && i == g->selected;
    gc_fillRect(gc, cell.x, cell.y, cell.width, cell.height, selected ? colour(4) : colour(pageRow % 2 ? 1 : 2));
    gc_fillRect(gc, cell.x, cell.y, 1, cell.height, colour(5));
    int32_t textX = cell.x + 4;
    // Only the first matching mark is drawn: the theme icon when it exists, else a small square,
    // red for a recording target and blue for a switch.
    for (const GuideTimerMark& m : marks)
      if (m.channelId == e->channel && m.eventId == e->eventId) {
        if (const Image* icon = themeIcon(m.target ? kGuideIconRecord : kGuideIconSwitch)) {
          drawImageAligned(gc, icon, Rect{textX, cell.y, 20, cell.height}, kAlignStart, kAlignCentre);
          textX += 22;
        } else {
          gc_fillRect(gc, textX, cell.y + cell.height / 2 - 4, 8, 8, m.target ? 0xFFCC2020 : 0xFF2080CC);
          textX += 12;
        }
        break;
      }
    // The title is drawn only when some width is left after the mark.
    if (e->title && cell.x + cell.width - 2 > textX)
      drawText(gc, e->title, Rect{textX, cell.y, cell.x + cell.width - 2 - textX, cell.height}, kAlignStart,
               kAlignCentre, selected ? colour(3) : colour(0));
  }
}

void drawTimeLine(EPGGrid* g, GraphicsContext* gc) {
  // No line outside the window.
  if (g->now < g->windowStart || g->now >= g->windowStart + kGridWindow) return;
  const Rect r = widgetRect(g);
  const int32_t x = gridTimeX(g, g->now);
  // A short last page has fewer rows; max(0, ...) keeps the height from going negative.
  const int32_t rows = std::min<int32_t>(g->rowsPerPage, static_cast<int32_t>(g->rows.size()) - g->firstRow);
  gc_fillRect(gc, x, r.y + kGridScaleHeight - 10, 2, 10 + std::max(0, rows) * kGridRowHeight, 0xFFE03030);
}

void drawInfo(EPGGrid* g, GraphicsContext* gc, int64_t offset) {
  const Rect info = gridInfoRect(g);
  gc_fillRect(gc, info.x, info.y, info.width, info.height, themeColour(0, 1));
  std::u16string text = resString(STR_GUIDE_NO_EVENT);
  if (const DVBEvent* e = gridSelectedEvent(g)) {
    // Reads as start, a dash, the end, then the title.
    text = clockText(e->start, offset) + u" - " + clockText(int64_t{e->start} + e->duration, offset) + u"  ";
    if (e->title) text += e->title;
  }
  drawText(gc, text.c_str(), Rect{info.x + 4, info.y, info.width - 8, info.height}, kAlignStart, kAlignCentre,
           themeColour(0, 0));
}

void narrow(GraphicsContext* gc, Rect r) { rectClipContext(gc, r); }

}  // namespace

// Example: timeWidth 448 and a time 2700 s into the window give r.x + 128 + 2700 * 448 / 5400 =
// r.x + 352.
int32_t gridTimeX(const EPGGrid* g, int64_t time) {
  const Rect r = widgetRect(g);
  const int64_t t = std::clamp<int64_t>(time - g->windowStart, 0, kGridWindow);
  return r.x + kGridNameWidth + static_cast<int32_t>(t * g->timeWidth / kGridWindow);
}

// Rows start below the scale, one row height apart.
Rect gridRowRect(const EPGGrid* g, int32_t pageRow) {
  const Rect r = widgetRect(g);
  return Rect{r.x, r.y + kGridScaleHeight + pageRow * kGridRowHeight, r.width, kGridRowHeight};
}

// The info line sits at the bottom of the widget.
Rect gridInfoRect(const EPGGrid* g) {
  const Rect r = widgetRect(g);
  const int32_t h = infoHeight();
  return Rect{r.x, r.y + r.height - h, r.width, h};
}

// The offset and the timer marks are gathered before the lock; the lock is held through all
// drawing, so the rows cannot change during a paint.
int EPGGridLook::draw(Widget* w, GraphicsContext* gc) {
  auto* g = object_as<EPGGrid>(w);
  if (!g) return 0;
  const Rect r = widgetRect(g);
  const int64_t offset = localOffset();
  const std::vector<GuideTimerMark> marks = guideTimerMarks();
  gridLock(g);
  gc_fillRect(gc, r.x, r.y, r.width, r.height, themeColour(0, 1));
  drawScale(g, gc, offset);
  {
    // Names and titles in the small font, so that more of them fits a cell.
    GcFontScope font(gc, themeFont(kFontSmall));
    for (int32_t i = 0; i < g->rowsPerPage; ++i) drawRow(g, gc, i, marks);
  }
  drawTimeLine(g, gc);
  drawInfo(g, gc, offset);
  gridUnlock(g);
  return 1;
}

// Each case narrows the clip and then runs the full draw; the rows area starts 10 px above the
// rows to take in the scale ticks the time line covers.
int EPGGridLook::update(Widget* w, GraphicsContext* gc, const LookChange* change) {
  auto* g = object_as<EPGGrid>(w);
  if (!g || !change) return 0;
  const Rect r = widgetRect(g);
  const Rect info = gridInfoRect(g);
  const Rect rowsArea{r.x, r.y + kGridScaleHeight - 10, r.width, 10 + g->rowsPerPage * kGridRowHeight};
  switch (change->code) {
    case kRepaintUp:
    case kRepaintDown:
    case kRepaintLeft:
    case kRepaintRight: {
      // The old and the new cell lie in the rows next to the cursor and the cursor row: draw those rows
      // and the information line.
      const int32_t from = std::max(0, g->cursorRow - 1), to = std::min(g->rowsPerPage - 1, g->cursorRow + 1);
      const Rect top = gridRowRect(g, from), bottom = gridRowRect(g, to);
      narrow(gc, rectUnion(Rect{top.x, top.y, top.width, bottom.y + bottom.height - top.y}, info));
      return draw(w, gc);
    }
    case kRepaintTimeLine:
      narrow(gc, rowsArea);
      return draw(w, gc);
    case kRepaintInfo:
      narrow(gc, info);
      return draw(w, gc);
    // The row comes from the repaint argument; the info line is drawn with it, as makeTimer's
    // repaint changes both.
    case kRepaintRow:
      narrow(gc, rectUnion(gridRowRect(g, static_cast<int32_t>(change->args[0])), info));
      return draw(w, gc);
    case kRepaintName: {
      const Rect row = gridRowRect(g, static_cast<int32_t>(change->args[0]));
      narrow(gc, Rect{row.x, row.y, kGridNameWidth, row.height});
      return draw(w, gc);
    }
    // Paging, scrolling, group changes, event arrival and any other code redraw the whole grid.
    default:
      return draw(w, gc);
  }
}
