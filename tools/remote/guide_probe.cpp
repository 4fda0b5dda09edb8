/*
 * Exposes the programme guide's state to the remote: a dump section rendering the open grid as
 * JSON, and four conditions. The conditions check whether a guide is open, whether its cursor row
 * shows events, which page its window is on and which event is selected. Every read goes through
 * withGrid, which holds the toolkit lock and then the grid's own lock around a callback and
 * returns its result. Each condition reports by rendering that same section.
 */
#include "guide_probe.h"

#include <string>

#include "app/guide/epg_grid.h"
#include "broadcast/epg/dvb_event.h"
#include "conditions.h"
#include "dump.h"
#include "gui/core/gui_lock.h"
#include "runtime/text/utf8.h"
#include "store/channels/records.h"

namespace {

std::string num(long long v) { return std::to_string(v); }

std::string eventJson(const DVBEvent* e) {
  return "{\"id\": " + num(e->eventId) + ", \"start\": " + num(e->start) + ", \"duration\": " + num(e->duration) +
         ", \"title\": " + jsonString(e->title ? wstr_toUtf8String(e->title) : std::string()) + "}";
}

// Called with the toolkit lock held (the grid is destroyed under it) and the grid's own lock.
template <class F>
auto withGrid(F fn) {
  GuiLockGuard gui;
  EPGGrid* g = gridCurrent();
  if (g) gridLock(g);
  // The callback gets null when no guide is open and must handle it. The grid lock is released
  // first, then the toolkit lock as gui leaves scope, before the result is returned.
  auto result = fn(g);
  if (g) gridUnlock(g);
  return result;
}

void section(std::string* out) {
  *out += withGrid([](EPGGrid* g) {
    if (!g) return std::string("{\"open\": false}");
    std::string s = "{\"open\": true, \"window\": " + num(g->windowStart) + ", \"cursorTime\": " + num(g->cursorTime) +
                    ", \"group\": " + num(g->group) + ", \"position\": " + num(gridCursorPosition(g)) +
                    ", \"rowsPerPage\": " + num(g->rowsPerPage) + ", \"channels\": " + num(long(g->rows.size())) +
                    ", \"timer\": " + num(g->timerId) + ", \"cursorService\": ";
    const GridRow* cursor = gridCursorRow(g);
    s += num(cursor && cursor->channel ? cursor->channel->serviceId : 0) + ", \"selected\": ";
    const DVBEvent* selected = gridSelectedEvent(g);
    s += selected ? eventJson(selected) : "null";
    s += ", \"rows\": [";
    // Only the page's rows are written: starting at firstRow, at most rowsPerPage of them, bounded
    // by the row count. For example, firstRow 10, rowsPerPage 8 and 14 rows write rows 10 to 13.
    for (int32_t i = 0; i < g->rowsPerPage && g->firstRow + i < static_cast<int32_t>(g->rows.size()); ++i) {
      const GridRow& row = g->rows[static_cast<size_t>(g->firstRow + i)];
      // The name is copied element by element into a UTF-16 string so wstr_toUtf8String can
      // convert it.
      std::u16string name(row.channel->name.begin(), row.channel->name.end());
      s += std::string(i ? ", " : "") + "{\"channel\": " + num(row.channel->serial) +
           ", \"serviceId\": " + num(row.channel->serviceId) +
           ", \"name\": " + jsonString(wstr_toUtf8String(name.c_str())) + ", \"events\": [";
      int32_t first = 0, end = 0;
      // The range is a half-open span of indices into row.events; equal bounds give an empty
      // array.
      gridVisibleRange(g, row, &first, &end);
      for (int32_t k = first; k < end; ++k)
        s += std::string(k > first ? ", " : "") + eventJson(row.events[static_cast<size_t>(k)]);
      s += "]}";
    }
    return s + "]}";
  });
}

bool guideOpen(const Args& args, std::string* error) {
  // The comma expression stores the usage text and returns false, so a bad argument fails with a
  // message.
  if (args[0] != "0" && args[0] != "1") return *error = "usage: guide-open 0|1", false;
  return withGrid([](EPGGrid* g) { return g != nullptr; }) == (args[0] == "1");
}

// The cursor's row shows at least one event (rows of channels on other transports stay empty).
bool guideFilled(const Args&, std::string*) {
  return withGrid([](EPGGrid* g) {
    const GridRow* row = g ? gridCursorRow(g) : nullptr;
    if (!row) return false;
    int32_t first = 0, end = 0;
    gridVisibleRange(g, *row, &first, &end);
    return first < end;
  });
}

// The window is N pages of 90 minutes from where the guide opened (negative: back).
bool guidePage(const Args& args, std::string* error) {
  long long n = 0;
  if (!parseInt(args[0], &n)) return *error = "usage: guide-page N", false;
  // The window's offset from where the guide opened must be exactly n windows. For example, n = -1
  // holds when windowStart is one kGridWindow before openedStart. With no open guide the condition
  // fails.
  return withGrid([n](EPGGrid* g) { return g && g->windowStart - g->openedStart == n * kGridWindow; });
}

bool guideSelected(const Args& args, std::string* error) {
  long long id = 0;
  if (!parseInt(args[0], &id)) return *error = "usage: guide-selected EVENT_ID", false;
  return withGrid([id](EPGGrid* g) {
    const DVBEvent* e = g ? gridSelectedEvent(g) : nullptr;
    // With no selection only id 0 holds; with one, its event id must equal the argument.
    return e ? e->eventId == id : id == 0;
  });
}

std::string report() {
  std::string out;
  section(&out);
  return out + "\n";
}

}  // namespace

void guideProbe_register() {
  remote_addDumpSection("guide", section);
  // The number before each evaluator matches how many arguments that evaluator reads from args.
  remote_addCondition("guide-open", "guide-open 0|1: a programme guide is open", 1, guideOpen, report);
  remote_addCondition("guide-filled", "guide-filled: the row of the guide's cursor shows an event", 0, guideFilled,
                      report);
  remote_addCondition("guide-page", "guide-page N: the guide shows the N-th page of 90 minutes from its first", 1,
                      guidePage, report);
  remote_addCondition("guide-selected", "guide-selected EVENT_ID: the guide's cursor is on that event (0: none)", 1,
                      guideSelected, report);
}
