#pragma once
// The programme-guide grid: one row per channel of a group, time running left to right over a
// 90-minute window, a cursor on one event. The grid holds copies of the events the collector hands
// it, per channel in start order, and answers the key moves with the repaint code its look draws.
//
// Locking rule: the grid's data (channels, rows, window and cursor) is guarded by `lock` (gridLock /
// gridUnlock; re-entrant). The event task takes it around key moves and painting, the collector
// around a whole intake of events, the tune task around reading the selected channel. Nothing is
// posted or called back with it held; the look draws the grid with it held.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "gui/core/widget.h"
#include "runtime/pool_allocator.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

class Channel;
class DVBEvent;

constexpr int32_t kGridWidth = 576, kGridHeight = 340;
constexpr int32_t kGridNameWidth = 128;
constexpr int32_t kGridRowHeight = 32;
constexpr int32_t kGridScaleHeight = 48;  // date and time scale above the rows
constexpr int64_t kGridWindow = 5400;     // seconds shown at once
constexpr int64_t kGridEdge = 60;         // an event must reach this far into the window to show

// Repaint codes of the grid (what its look redraws).
enum GridRepaint : int32_t {
  kRepaintNone = 0,
  kRepaintUp = 1,     // cursor one row up: old and new cell
  kRepaintDown = 2,   // cursor one row down
  kRepaintLeft = 4,   // cursor one event left
  kRepaintRight = 5,  // cursor one event right
  kRepaintPageForward = 6,
  kRepaintPageBack = 7,
  kRepaintScrolled = 8,  // rows scrolled or wrapped
  kRepaintGroup = 9,
  kRepaintEvents = 10,  // events arrived
  kRepaintTimeLine = 11,
  kRepaintInfo = 12,
  kRepaintRow = 15,   // arg: the row on the page
  kRepaintName = 17,  // arg: the row on the page
};

using GridEvents = std::vector<DVBEvent*, PoolAllocator<DVBEvent*, POOL_FTA_APPLICATION_ARRAY>>;

struct GridRow {
  RecordRef<Channel> channel;
  GridEvents events;  // owned copies, by start time
};
using GridRows = std::vector<GridRow, PoolAllocator<GridRow, POOL_FTA_APPLICATION_ARRAY>>;

// Where the grid takes its channels from: the channels of the current list (TV or radio) in list
// order. Tests and the benchmark put their own in place.
using GridChannelSource = std::vector<RecordRef<Channel>> (*)();
void gridSetChannelSource(GridChannelSource source);

class EPGGrid : public Widget {
 public:
  ORB_CLASS(EPGGrid, 178, Widget)
  // The argument, when given, points to the int64_t time the grid opens at (else the clock's).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // frees the events
  void resize(int32_t width, int32_t height) override;
  std::string shownText() const override;  // window, cursor row and the selected event

  int32_t timeWidth = kGridWidth - kGridNameWidth;
  int64_t windowStart = 0;  // UTC, a multiple of 1800 when created
  int64_t openedStart = 0;  // the window start at creation (or the last realignment)
  int64_t cursorTime = 0;
  int64_t now = 0, previousNow = 0;
  GridRows rows;
  int32_t firstRow = 0;   // channel position of the top row
  int32_t cursorRow = 0;  // row on the page
  int32_t selected = -1;  // index of the selected event in the cursor row, -1 none
  int32_t rowsPerPage = 1;
  int32_t group = 0;     // 0 all, 1..8 favourite group
  uint32_t timerId = 0;  // the selected event's timer, 0 none
  uint32_t onAirId = 0;  // channel on air at opening
  std::atomic<bool> closing{false};
  int32_t lastRepaint = kRepaintNone;
  std::recursive_mutex lock;  // re-entrant: the collector holds it across an update
};

EPGGrid* gridNew(int64_t now);
void gridLock(EPGGrid* grid);
void gridUnlock(EPGGrid* grid);

// Whether an event shows in the window starting at `windowStart`: more than a minute inside it, not
// untimed.
bool gridEventVisible(const DVBEvent* event, int64_t windowStart);
// Rows per page for a grid height with a font of that line height.
int32_t gridRowsFor(int32_t height, int32_t fontHeight);

// Moves (grid lock held by the caller); each returns the repaint code, kRepaintNone when nothing moved.
int32_t gridPage(EPGGrid* grid, int direction);  // -1 back, +1 forward
int32_t gridLeft(EPGGrid* grid);
int32_t gridRight(EPGGrid* grid);
int32_t gridUp(EPGGrid* grid);
int32_t gridDown(EPGGrid* grid);
// Channel group 0..8: kRepaintGroup when changed, kRepaintNone when it is the group shown, -1 when the
// group has no channels (the grid is unchanged).
int32_t gridSetGroup(EPGGrid* grid, int32_t group);
// Builds the rows of the group (events of channels staying in it kept) and puts the cursor on `keep`
// (else the first channel); false when the group has no channels.
bool gridBuildRows(EPGGrid* grid, int32_t group, uint32_t keep);
// Puts the cursor on the channel's row (its page first); false when it is not in the grid.
bool gridCursorOnChannel(EPGGrid* grid, uint32_t channelId);
// Selects the event at the cursor time in the cursor row (else the first visible one).
void gridSelectAtCursorTime(EPGGrid* grid);

// Intake: a copy of the event goes into its channel's row in start order; dropped for a channel not in
// the grid or an event id the row already holds. True when kept.
bool gridInsert(EPGGrid* grid, const DVBEvent* event);
bool gridHoldsEvent(EPGGrid* grid, uint32_t channelId, uint16_t eventId);

// The cursor's channel position, its row and the selected event (null when none).
int32_t gridCursorPosition(const EPGGrid* grid);
GridRow* gridCursorRow(EPGGrid* grid);
DVBEvent* gridSelectedEvent(EPGGrid* grid);
// The first and one-past-last visible event of a row.
void gridVisibleRange(const EPGGrid* grid, const GridRow& row, int32_t* first, int32_t* end);

// Asks the look to redraw for the code (whole grid, cells, time line, info line); records it.
void gridRepaint(EPGGrid* grid, int32_t code, intptr_t arg = 0);
// Moves the time line to the clock; repaints it when it moved by a pixel inside the window's day.
void gridTick(EPGGrid* grid);
// The tick period that lands on the next pixel of the time line.
int32_t gridTickPeriodMs(const EPGGrid* grid, int64_t now);
// Aligns the window to the half hour of now again (a clock change).
void gridRealign(EPGGrid* grid);
// The clock was set (any task): the grid realigns at its next tick when the clock jumped.
void gridClockChanged(int reason);

// The one grid that exists (the tune task and the clock change find it here), or null.
EPGGrid* gridCurrent();
