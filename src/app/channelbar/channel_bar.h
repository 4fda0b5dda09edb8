#pragma once
// The channel bar: the banner shown over the picture after every zap, with the channel, its present
// and following events, the clock, the signal bars and a row of icons, in one of four styles. It is
// built once with the on-screen manager and lives with it; the events and the wrapped text are let
// go each time it hides. Everything runs on the event task under the toolkit lock.
#include <cstdint>
#include <string>
#include <vector>

#include "app/channelbar/bar_content.h"
#include "broadcast/si/pmt_mosaic.h"
#include "gui/core/rect.h"
#include "gui/core/widget_container.h"

class CIMosaicLinkDialog;
class ProgressBar;
class RecordInfoDialog;
class RecordStatusDialog;

// One line of the bar: a text on the left and one on the right.
struct BarLine {
  std::u16string left, right;
};

class ChannelBar : public WidgetContainer {
 public:
  ORB_CLASS(ChannelBar, 173, WidgetContainer)
  // The argument, when given, points to the style (int32_t, 1..4; other values: the configured one).
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  int paint(GraphicsContext* gc) override;
  std::string shownText() const override;  // the lines, " | " between the columns, "; " between lines

  int32_t style = kBarStyleConfigured;
  int32_t pagingReset = 0;
  int32_t timeout = 100;  // ticks of 100 ms
  int32_t detail = 0;     // 1: no time-out
  int32_t keepOnZap = 0;
  int32_t barsRefreshed = 0;
  int32_t extended = 0;   // styles 2 and 3: the long-text page
  int32_t nowNext = 1;    // 1 present, 0 following
  BarEvent events[2];     // present, following
  BarLines lines;         // the long text of the event shown, wrapped
  int32_t firstLine = 0;  // style 3: the first line shown; style 2: the page times lines per page
  int32_t closePending = 0;
  int32_t ticks = 0;
  int32_t noticePosted = 0;        // the no-signal notice of this show went out
  int32_t wasLocked = 0;           // radio: the tuner locked at the last tick
  uint32_t channelId = 0;          // the channel the contents are of
  ProgressBar* level = nullptr;    // styles 2, 3 (0..255); style 1: the one bar (0..100)
  ProgressBar* quality = nullptr;  // styles 2, 3 (0..100)
  // Windows of the bar's own on the Desktop (by serial): the status box (styles 2, 3: what records and
  // plays) and the mark shown while the channel on air offers a linked service.
  uint32_t status = 0;
  uint32_t linkMark = 0;
  uint32_t detailWindow = 0;  // style 1: the same lines as the status box, shown by INFO
  int32_t panelShown = 0;     // style 4: the side panel with the events (not during playback)
  // On a mosaic service the bar lists the services of the mosaic's cells instead of the programme.
  int32_t mosaic = 0;
  int32_t cellCursor = 0;
  MosaicCells cells;
};

// A hidden bar of the style (out of range: the configured style) on the Desktop.
ChannelBar* channelBarNew(int32_t style = kBarStyleConfigured);
// Shows the bar with the channel on air (or refreshes it when shown); detail keeps it up.
void channelBarShow(ChannelBar* bar, int refresh, int detail);
void channelBarHide(ChannelBar* bar);
// Re-reads the level and quality of the tuner on air.
void channelBarRefreshSignal(ChannelBar* bar);
void channelBarResetPaging(ChannelBar* bar);
// Wraps the long text of the event the text area shows and starts its pages over.
void channelBarWrap(ChannelBar* bar);
// The lines the bar shows now, top to bottom (the icon row apart).
std::vector<BarLine> channelBarLines(const ChannelBar* bar);
// The icons of the row for the channel on air.
std::vector<int32_t> channelBarIcons(const ChannelBar* bar);
// Style 4's side panel: the events of the channel on air, or what records and plays while a
// playback runs; the lines top to bottom.
std::vector<BarLine> channelBarPanelLines(const ChannelBar* bar);
RecordStatusDialog* channelBarStatus(const ChannelBar* bar);
RecordInfoDialog* channelBarDetailWindow(const ChannelBar* bar);
CIMosaicLinkDialog* channelBarLinkMark(const ChannelBar* bar);
// Whether the window is the bar or one it shows beside it (status box, detail window, linked-service
// mark).
bool channelBarOwns(const ChannelBar* bar, const Widget* window);
// The rectangles the bar of a style and the windows it shows beside it can take at their largest: the
// bar extended, a mosaic's service list, the status box or detail window and the linked-service mark
// at their widest and down to the bar's top. What shows with the bar goes outside them.
std::vector<Rect> channelBarReach(int32_t style);
// Text lines of the long text shown at once.
int32_t channelBarTextRows(const ChannelBar* bar);
