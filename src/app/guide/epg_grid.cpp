/*
 * Keeps the guide grid's model and turns key moves into repaint codes. The model holds channel
 * rows with owned event copies, a time window, and a cursor made of top row, page row and selected
 * event index. gridBuildRows fills the rows from the channel source and gridInsert adds copies in
 * start order. The move functions change the cursor or window and reselect through
 * gridVisibleRange and gridSelectAtCursorTime, with the caller holding the grid lock. The grid
 * last created is published in g_grid, and gridTick and gridRealign follow the clock, lock for
 * themselves and redraw through gridRepaint.
 */
#include "app/guide/epg_grid.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "broadcast/epg/dvb_event.h"
#include "broadcast/tv/tv_control.h"
#include "graphics/fonts/font.h"
#include "gui/core/look.h"
#include "gui/theme/theme.h"
#include "runtime/text/utf8.h"
#include "runtime/time/clock.h"
#include "store/channels/records.h"

namespace {

// Holds the grid last created; classDestroy clears it only while it still points to the grid being
// destroyed.
std::atomic<EPGGrid*> g_grid{nullptr};
// Raised by gridClockChanged from any task and taken with exchange by the next gridTick, so
// several clock settings between two ticks count once.
std::atomic<bool> g_clockChanged{false};

// Collects the channels of the current TV mode's list in list order, leaving out entries for which
// tvListAt gives an empty reference.
std::vector<RecordRef<Channel>> currentList() {
  std::vector<RecordRef<Channel>> out;
  const int mode = tvMode();
  const int n = tvListSize(mode);
  for (int i = 0; i < n; ++i)
    if (RecordRef<Channel> c = tvListAt(mode, i)) out.push_back(std::move(c));
  return out;
}
// The source gridBuildRows reads; gridSetChannelSource replaces it, and a null source restores
// currentList.
GridChannelSource g_source = currentList;

int64_t windowEnd(const EPGGrid* g) { return g->windowStart + kGridWindow; }

// Deletes every owned copy and empties the vector, so the row keeps no pointer to a deleted event.
void freeEvents(GridEvents& events) {
  for (DVBEvent* e : events) eventDelete(e);
  events.clear();
}

int32_t channelCount(const EPGGrid* g) { return static_cast<int32_t>(g->rows.size()); }

// The step of a scroll: the old last row becomes the top row.
int32_t scrollStep(const EPGGrid* g) { return std::max(1, g->rowsPerPage - 1); }

// Clamps the position into 0..n-1 (0 for no rows), then puts the top row at the start of the page
// holding it. Example: rowsPerPage 8, position 19 gives firstRow 16 and cursorRow 3. rowsPerPage
// is at least 1 through gridRowsFor, which the division needs.
void placeCursorAt(EPGGrid* g, int32_t position) {
  const int32_t n = channelCount(g);
  position = std::clamp(position, 0, std::max(0, n - 1));
  g->firstRow = position / g->rowsPerPage * g->rowsPerPage;
  g->cursorRow = position - g->firstRow;
}

// Used after paging; -1 when there is no cursor row or nothing in it shows.
void selectFirstVisible(EPGGrid* g) {
  GridRow* row = gridCursorRow(g);
  int32_t first = 0, end = 0;
  if (row) gridVisibleRange(g, *row, &first, &end);
  // gridVisibleRange reports first == end when nothing shows, so first < end tests for a non-empty
  // range.
  g->selected = first < end ? first : -1;
}

}  // namespace

void gridSetChannelSource(GridChannelSource source) { g_source = source ? source : currentList; }

// Both ends must clear the window edges by more than kGridEdge. Example: window 18000..23400 hides
// an event starting at 23340 (not below 23340) and one ending at 18060 (not above 18060).
bool gridEventVisible(const DVBEvent* e, int64_t windowStart) {
  if (!e || e->untimed) return false;
  const int64_t start = e->start, end = start + e->duration;
  return start < windowStart + kGridWindow - kGridEdge && end > windowStart + kGridEdge;
}

// Height left after the info line (one font line) and the scale, in whole rows, at least 1.
// Example: height 340, font 20 gives (340 - 20 - 48) / 32 = 8.
int32_t gridRowsFor(int32_t height, int32_t fontHeight) {
  return std::max(1, (height - fontHeight - kGridScaleHeight) / kGridRowHeight);
}

// Rounds the opening time down to its half hour: now 3700 gives a window starting at 3600.
int EPGGrid::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* g = static_cast<EPGGrid*>(self);
  const int64_t now = argument ? *static_cast<const int64_t*>(argument) : clock_now();
  g->now = g->previousNow = now;
  g->windowStart = g->openedStart = now - now % 1800;
  g->cursorTime = g->windowStart;
  RecordRef<Channel> onAir = tvCurrentChannel();
  g->onAirId = onAir ? onAir->serial : 0;
  widgetSetBounds(g, 0, 0, kGridWidth, kGridHeight);
  // Sizing before the rows are built sets timeWidth and rowsPerPage, which placeCursorAt inside
  // gridBuildRows divides by; with no rows yet, resize moves no cursor.
  g->resize(kGridWidth, kGridHeight);
  // Group 0 with the on-air channel under the cursor; when the source is empty the rows stay
  // empty.
  gridBuildRows(g, 0, g->onAirId);
  g_grid.store(g);
  return 1;
}

void EPGGrid::classDestroy(Object* self) {
  auto* g = static_cast<EPGGrid*>(self);
  EPGGrid* expected = g;
  // Clears g_grid only when it still holds this grid, so a newer grid stays published.
  g_grid.compare_exchange_strong(expected, nullptr);
  for (GridRow& row : g->rows) freeEvents(row.events);
  // Swapping with an empty vector releases the storage as well as the rows.
  GridRows().swap(g->rows);
}

void EPGGrid::resize(int32_t width, int32_t height) {
  Widget::resize(width, height);
  const Rect r = widgetRect(this);
  // timeWidth stays at least 1, as it divides the window in gridTick and gridTickPeriodMs.
  timeWidth = std::max(1, r.width - kGridNameWidth);
  // The position is read before rowsPerPage changes, so the cursor stays on the same channel while
  // its page is recomputed.
  const int32_t position = gridCursorPosition(this);
  rowsPerPage = gridRowsFor(r.height, font_lineHeight(themeFont(kFontNormal)));
  if (!rows.empty()) placeCursorAt(this, position);
}

// "window S; group G; row R of N; selected ID TITLE; timer T; page: NAME [ID@START ...] | ..." with
// the times in UTC seconds.
std::string EPGGrid::shownText() const {
  // The lock and gridSelectedEvent need a non-const grid.
  auto* self = const_cast<EPGGrid*>(this);
  std::lock_guard guard(self->lock);
  char text[128];
  // The row is shown counting from 1.
  std::snprintf(text, sizeof text, "window %lld; group %d; row %d of %d; ", static_cast<long long>(windowStart), group,
                gridCursorPosition(this) + 1, channelCount(this));
  std::string out = text;
  if (const DVBEvent* e = gridSelectedEvent(self))
    out += "selected " + std::to_string(e->eventId) + " " + (e->title ? wstr_toUtf8String(e->title) : "");
  else
    out += "selected none";
  out += "; timer " + std::to_string(timerId) + "; page:";
  // Stops at the page end or the last channel, whichever comes first.
  for (int32_t i = 0; i < rowsPerPage && firstRow + i < channelCount(this); ++i) {
    const GridRow& row = rows[static_cast<size_t>(firstRow + i)];
    out += i ? " | " : " ";
    if (row.channel)
      out += wstr_toUtf8String(std::u16string(row.channel->name.begin(), row.channel->name.end()).c_str());
    out += " [";
    int32_t first = 0, end = 0;
    gridVisibleRange(this, row, &first, &end);
    for (int32_t k = first; k < end; ++k) {
      const DVBEvent* e = row.events[static_cast<size_t>(k)];
      out += (k > first ? " " : "") + std::to_string(e->eventId) + "@" + std::to_string(e->start);
    }
    out += "]";
  }
  return out;
}

EPGGrid* gridNew(int64_t now) { return object_create<EPGGrid>(&now); }
void gridLock(EPGGrid* grid) {
  // Null is tolerated; the mutex is recursive, so a task already holding it may lock again and
  // must unlock as often.
  if (grid) grid->lock.lock();
}
void gridUnlock(EPGGrid* grid) {
  if (grid) grid->lock.unlock();
}
EPGGrid* gridCurrent() { return g_grid.load(); }

// 0 for a null grid, as for the first channel.
int32_t gridCursorPosition(const EPGGrid* g) { return g ? g->firstRow + g->cursorRow : 0; }

GridRow* gridCursorRow(EPGGrid* g) {
  const int32_t p = gridCursorPosition(g);
  // Null when there is no grid or no rows.
  return g && p >= 0 && p < channelCount(g) ? &g->rows[static_cast<size_t>(p)] : nullptr;
}

DVBEvent* gridSelectedEvent(EPGGrid* g) {
  GridRow* row = gridCursorRow(g);
  // selected indexes the cursor row, so it is checked against that row's size before use.
  if (!row || g->selected < 0 || g->selected >= static_cast<int32_t>(row->events.size())) return nullptr;
  return row->events[static_cast<size_t>(g->selected)];
}

// The first loop skips events that do not show but start before the window end (ended before it,
// untimed, or only touching an edge); the second extends over the events that show in a row of
// each other. A hidden event after a visible one ends the range, and an empty range is reported as
// n, n.
void gridVisibleRange(const EPGGrid* g, const GridRow& row, int32_t* first, int32_t* end) {
  // Events are in start order: skip those that end before the window, stop at the first that starts
  // after it.
  const int32_t n = static_cast<int32_t>(row.events.size());
  int32_t i = 0;
  while (i < n && !gridEventVisible(row.events[static_cast<size_t>(i)], g->windowStart) &&
         row.events[static_cast<size_t>(i)]->start < windowEnd(g))
    ++i;
  int32_t j = i;
  while (j < n && gridEventVisible(row.events[static_cast<size_t>(j)], g->windowStart)) ++j;
  *first = i < j ? i : n;
  *end = i < j ? j : n;
}

// Picks the first visible event for which eventContains holds the cursor time, else the first
// visible one, else none (-1).
void gridSelectAtCursorTime(EPGGrid* g) {
  GridRow* row = gridCursorRow(g);
  g->selected = -1;
  if (!row) return;
  int32_t first = 0, end = 0;
  gridVisibleRange(g, *row, &first, &end);
  for (int32_t i = first; i < end; ++i)
    if (eventContains(row->events[static_cast<size_t>(i)], static_cast<uint32_t>(g->cursorTime))) {
      g->selected = i;
      return;
    }
  if (first < end) g->selected = first;
}

// Moves the window by a whole window (5400 s) and the cursor time to its new start; a null grid or
// direction 0 moves nothing.
int32_t gridPage(EPGGrid* g, int direction) {
  if (!g || direction == 0) return kRepaintNone;
  g->windowStart += direction > 0 ? kGridWindow : -kGridWindow;
  g->cursorTime = g->windowStart;
  selectFirstVisible(g);
  return direction > 0 ? kRepaintPageForward : kRepaintPageBack;
}

int32_t gridLeft(EPGGrid* g) {
  GridRow* row = gridCursorRow(g);
  // Steps left only onto an event that still shows; otherwise the window pages back.
  if (row && g->selected > 0) {
    DVBEvent* e = row->events[static_cast<size_t>(g->selected - 1)];
    if (gridEventVisible(e, g->windowStart)) {
      --g->selected;
      // An event that began before the window puts the cursor time at the window start, so up and
      // down moves select by a time inside the window.
      g->cursorTime = std::max<int64_t>(e->start, g->windowStart);
      return kRepaintLeft;
    }
  }
  return gridPage(g, -1);
}

int32_t gridRight(EPGGrid* g) {
  GridRow* row = gridCursorRow(g);
  // Steps right only onto a visible next event; otherwise the window pages forward.
  if (row && g->selected >= 0 && g->selected + 1 < static_cast<int32_t>(row->events.size())) {
    DVBEvent* e = row->events[static_cast<size_t>(g->selected + 1)];
    if (gridEventVisible(e, g->windowStart)) {
      ++g->selected;
      g->cursorTime = e->start;
      return kRepaintRight;
    }
  }
  return gridPage(g, +1);
}

// Wrap example: 20 channels, 8 per page, cursor on channel 0 gives firstRow 12 and cursorRow 7.
// Scroll example: firstRow 16, cursorRow 0 gives firstRow 9 (step 7) and cursorRow 6.
int32_t gridUp(EPGGrid* g) {
  const int32_t n = channelCount(g);
  if (!g || n == 0) return kRepaintNone;
  const int32_t p = gridCursorPosition(g);
  int32_t code = kRepaintUp;
  if (p == 0) {
    // From the first channel to the last one, on the last page.
    g->firstRow = std::max(0, n - g->rowsPerPage);
    g->cursorRow = n - 1 - g->firstRow;
    code = kRepaintScrolled;
  } else if (g->cursorRow > 0) {
    --g->cursorRow;
  } else {
    g->firstRow = std::max(0, g->firstRow - scrollStep(g));
    g->cursorRow = p - 1 - g->firstRow;
    code = kRepaintScrolled;
  }
  gridSelectAtCursorTime(g);
  return code;
}

// From the last channel the cursor wraps to the top. Scroll example: firstRow 0, cursorRow 7 gives
// firstRow 7 and cursorRow 1, so the old last row becomes the top row.
int32_t gridDown(EPGGrid* g) {
  const int32_t n = channelCount(g);
  if (!g || n == 0) return kRepaintNone;
  const int32_t p = gridCursorPosition(g);
  int32_t code = kRepaintDown;
  if (p == n - 1) {
    g->firstRow = 0;
    g->cursorRow = 0;
    code = kRepaintScrolled;
  } else if (g->cursorRow < g->rowsPerPage - 1) {
    ++g->cursorRow;
  } else {
    // Keeps the top row on an existing channel.
    g->firstRow = std::min(n - 1, g->firstRow + scrollStep(g));
    g->cursorRow = p + 1 - g->firstRow;
    code = kRepaintScrolled;
  }
  gridSelectAtCursorTime(g);
  return code;
}

// Group G keeps channels with favourites bit G-1 (group 3 tests 0x04). An empty result returns
// false before the old rows are touched, so the grid stays as it was.
bool gridBuildRows(EPGGrid* g, int32_t group, uint32_t keep) {
  std::vector<RecordRef<Channel>> channels = g_source();
  if (group > 0) {
    const uint8_t bit = static_cast<uint8_t>(1u << (group - 1));
    std::erase_if(channels, [bit](const RecordRef<Channel>& c) { return !(c->favourites & bit); });
  }
  if (channels.empty()) return false;
  GridRows rows;
  rows.reserve(channels.size());
  for (RecordRef<Channel>& c : channels) {
    GridRow row;
    // The events already collected for a channel that stays move with it.
    for (GridRow& old : g->rows)
      if (old.channel && old.channel->serial == c->serial) {
        // Swapping leaves the old row's events empty, so the cleanup after the loop deletes only
        // the events of channels that left.
        row.events.swap(old.events);
        break;
      }
    row.channel = std::move(c);
    rows.push_back(std::move(row));
  }
  for (GridRow& old : g->rows) freeEvents(old.events);
  g->rows.swap(rows);
  g->group = group;
  // A keep id not found in the new rows puts the cursor on the first channel.
  if (!gridCursorOnChannel(g, keep)) placeCursorAt(g, 0);
  gridSelectAtCursorTime(g);
  return true;
}

// Goes to the first row whose channel serial matches, putting its page on screen.
bool gridCursorOnChannel(EPGGrid* g, uint32_t channelId) {
  for (int32_t i = 0; i < channelCount(g); ++i)
    if (g->rows[static_cast<size_t>(i)].channel->serial == channelId) {
      placeCursorAt(g, i);
      return true;
    }
  return false;
}

int32_t gridSetGroup(EPGGrid* g, int32_t group) {
  // Accepts groups 0..8; the group already shown gives kRepaintNone and an empty group gives -1.
  if (!g || group < 0 || group > 8 || group == g->group) return kRepaintNone;
  GridRow* row = gridCursorRow(g);
  // The cursor's channel survives the rebuild; 0 when there is none.
  const uint32_t keep = row && row->channel ? row->channel->serial : 0;
  return gridBuildRows(g, group, keep) ? kRepaintGroup : -1;
}

namespace {
// The first row whose channel has the serial, or null.
GridRow* rowOf(EPGGrid* g, uint32_t channelId) {
  for (GridRow& row : g->rows)
    if (row.channel && row.channel->serial == channelId) return &row;
  return nullptr;
}
}  // namespace

bool gridHoldsEvent(EPGGrid* g, uint32_t channelId, uint16_t eventId) {
  GridRow* row = g ? rowOf(g, channelId) : nullptr;
  if (!row) return false;
  // A linear scan of the row's events by event id.
  return std::any_of(row->events.begin(), row->events.end(), [eventId](DVBEvent* e) { return e->eventId == eventId; });
}

// Copies go in after events with an equal start (upper_bound), so equal starts keep arrival order;
// a copy whose insertion throws bad_alloc is deleted.
bool gridInsert(EPGGrid* g, const DVBEvent* event) {
  if (!g || !event) return false;
  GridRow* row = rowOf(g, event->channel);
  if (!row || gridHoldsEvent(g, event->channel, event->eventId)) return false;
  DVBEvent* copy = eventNew();
  if (!copy) return false;
  eventCopy(event, copy);
  auto at = std::upper_bound(row->events.begin(), row->events.end(), copy,
                             [](const DVBEvent* a, const DVBEvent* b) { return a->start < b->start; });
  const int32_t index = static_cast<int32_t>(at - row->events.begin());
  try {
    row->events.insert(at, copy);
  } catch (const std::bad_alloc&) {
    eventDelete(copy);
    return false;
  }
  // Keeps the selection on the same event when the copy lands at or before it in the cursor row.
  // Example: selected 2, inserted at 1 gives selected 3.
  if (row == gridCursorRow(g) && g->selected >= index) ++g->selected;
  return true;
}

// Seconds per pixel is window / timeWidth in whole seconds; the period runs to the next multiple
// of it. Example: timeWidth 448 gives 12 s per pixel, and now % 12 = 5 gives 7000 ms.
int32_t gridTickPeriodMs(const EPGGrid* g, int64_t now) {
  const int64_t perPixel = std::max<int64_t>(1, kGridWindow / std::max(1, g->timeWidth));
  return static_cast<int32_t>((perPixel - now % perPixel) * 1000);
}

// Only raises the flag, which the next gridTick takes.
void gridClockChanged(int) { g_clockChanged.store(true); }

void gridRepaint(EPGGrid* g, int32_t code, intptr_t arg) {
  // Codes at or below kRepaintNone, including -1, draw nothing; arg travels in args[0] (the page
  // row for kRepaintRow and kRepaintName).
  if (!g || code <= kRepaintNone) return;
  g->lastRepaint = code;
  LookChange change;
  change.code = code;
  change.args[0] = arg;
  widgetUpdate(widgetLook(g), g, &change);
}

void gridTick(EPGGrid* g) {
  if (!g) return;
  const int64_t now = clock_now();
  // The broadcast sets the clock again and again; only a real jump (more than two minutes away from
  // the time line) moves the window back to the half hour of now, so paging is not undone.
  if (g_clockChanged.exchange(false)) {
    gridLock(g);
    // The drift is read under the lock and the lock is released before gridRealign, which takes it
    // itself.
    const int64_t drift = now > g->now ? now - g->now : g->now - now;
    gridUnlock(g);
    if (drift > 120) return gridRealign(g);
  }
  const int64_t perPixel = std::max<int64_t>(1, kGridWindow / std::max(1, g->timeWidth));
  gridLock(g);
  // The line moved when the old and new time fall in different pixel-wide buckets.
  const bool moved = now / perPixel != g->now / perPixel;
  g->previousNow = g->now;
  g->now = now;
  // The line is only drawn while now lies inside the window and on the same UTC day number as the
  // window start.
  const bool inside = now >= g->windowStart && now < windowEnd(g) && now / 86400 == g->windowStart / 86400;
  gridUnlock(g);
  // The repaint comes after the unlock, as nothing is posted with the lock held.
  if (moved && inside) gridRepaint(g, kRepaintTimeLine);
}

// Aligns the window as at creation, reselects at the new cursor time and redraws the whole grid
// through kRepaintPageForward.
void gridRealign(EPGGrid* g) {
  if (!g) return;
  const int64_t now = clock_now();
  gridLock(g);
  g->now = g->previousNow = now;
  g->windowStart = g->openedStart = now - now % 1800;
  g->cursorTime = g->windowStart;
  gridSelectAtCursorTime(g);
  gridUnlock(g);
  gridRepaint(g, kRepaintPageForward);
}
