/*
 * Builds and drives the channel bar widget. channelBarShow fetches the present and following
 * events of the channel on air and switches to a mosaic's service list when barMosaicRefresh
 * reports one. It then places the bar and its signal bars by style and starts the tick timer. On
 * each tick, barTick asks again for missing events or mosaic cells, refreshes the signal bars,
 * counts down the time-out and posts signal notices. paint draws the lines channelBarLines builds,
 * style 4's side panel and the icon row. The status box, detail window and linked-service mark are
 * separate windows held by serial and looked up on each use; channelBarHide hides them and
 * releases the contents.
 */
#include "app/channelbar/channel_bar.h"

#include <algorithm>

#include "app/channelbar/bar_events.h"
#include "app/channelbar/bar_keys.h"
#include "app/channelbar/bar_mosaic.h"
#include "app/channelbar/link_dialog.h"
#include "app/channelbar/status_box.h"
#include "app/osd/osd_hooks.h"
#include "broadcast/tv/tv_control.h"
#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "graphics/images/image.h"
#include "gui/core/app_events.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/theme/theme_paths.h"
#include "gui/widgets/progress_bar.h"
#include "gui/windows/message_prompt.h"
#include "runtime/text/utf8.h"
#include "runtime/time/clock.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

constexpr int32_t kBarWidth = 592;
constexpr int32_t kBottom = 528;
constexpr int32_t kInset = 8;
constexpr int32_t kTextRows = 4;  // lines of long text on the extended page
constexpr int32_t kIconGap = 2;
constexpr int32_t kSignalWidth = 120;
constexpr size_t kPanelTextRow = 4;  // the side panel's long text follows the two events' lines

// Falls back to 24 pixels when the normal font reports no height, so the bar's geometry never
// collapses to zero.
int32_t lineHeight() {
  const int32_t h = font_lineHeight(themeFont(kFontNormal));
  return h > 0 ? h : 24;
}

bool validStyle(int32_t s) { return s >= kBarStyleFirst && s <= kBarStyleLast; }

// Height of the bar: the style's number of font lines plus its margins, and the long-text page.
int32_t barHeight(int32_t style, int32_t extended) {
  const int32_t h = lineHeight();
  switch (style) {
    case 1:
      return h * 4 + 48;
    case 3:
      return h * 4 + 40 + (extended ? h * kTextRows : 0);
    case 4:
      return h * 9 + 32;
    default:
      return h * 5 + 32 + (extended ? h * kTextRows : 0);
  }
}

// The bar's own rectangle: styles 1-3 centred, style 4 the whole width, the bottom edge at y 528.
Rect barRect(int32_t style, int32_t extended) {
  const int32_t width = style == 4 ? kDesktopWidth : kBarWidth;
  const int32_t height = barHeight(style, extended);
  // The top edge is the fixed bottom line minus the height, e.g. 528-152 = 376 for a plain style 2
  // bar with a 24-pixel font; styles 1-3 are centred by splitting the spare width evenly.
  return Rect{style == 4 ? 0 : (kDesktopWidth - width) / 2, kBottom - height, width, height};
}

// Must run again whenever mosaic, style or extended changes, since the bar's rectangle and the y
// of its signal bars depend on them.
void place(ChannelBar* bar) {
  if (bar->mosaic) {
    // The list of a mosaic's services: its own area, the signal bars at its foot on the right.
    widgetSetBounds(bar, kMosaicBarX, kMosaicBarY, kMosaicBarWidth, kMosaicBarHeight);
    // The signal bars sit at y 48+452-8-20 = 472; with right at 656, level starts at 656-240-16 =
    // 400 and quality at 656-120-8 = 528, leaving an 8-pixel gap between them.
    const int32_t y = kMosaicBarY + kMosaicBarHeight - kInset - 20, right = kMosaicBarX + kMosaicBarWidth;
    widgetSetBounds(bar->level, right - 2 * kSignalWidth - 2 * kInset, y, kSignalWidth, 16);
    // Style 1 never creates a quality bar, so this is guarded.
    if (bar->quality) widgetSetBounds(bar->quality, right - kSignalWidth - kInset, y, kSignalWidth, 16);
    return;
  }
  const Rect r = barRect(bar->style, bar->extended);
  const int32_t x = r.x, width = r.width;
  widgetSetBounds(bar, r.x, r.y, r.width, r.height);
  // The bars are 16 pixels high at y 500, ending 12 pixels above the bar's bottom edge at 528.
  const int32_t barsY = kBottom - kInset - 20;
  // Style 1 has one bar across the whole inner width; the other styles place two 120-pixel bars
  // side by side at the right.
  if (bar->style == 1) {
    widgetSetBounds(bar->level, x + kInset, barsY, width - 2 * kInset, 16);
  } else if (bar->level && bar->quality) {
    widgetSetBounds(bar->level, x + width - 2 * kSignalWidth - 2 * kInset, barsY, kSignalWidth, 16);
    widgetSetBounds(bar->quality, x + width - kSignalWidth - kInset, barsY, kSignalWidth, 16);
  }
}

// nowNext 1 picks events[0] (present), 0 picks events[1] (following).
const BarEvent& shownEvent(const ChannelBar* bar) { return bar->events[bar->nowNext ? 0 : 1]; }

// Wraps the long text of the event the text area shows.
void wrapText(ChannelBar* bar) {
  const int32_t width = (bar->style == 4 ? kDesktopWidth / 2 : kBarWidth) - 2 * kInset;
  const BarEvent& e = bar->style == 4 ? bar->events[0] : shownEvent(bar);
  bar->lines = barWrap(e.text, width, themeFont(kFontSmall));
  bar->firstLine = 0;
}

void fetchEvents(ChannelBar* bar) {
  RecordRef<Channel> c = tvCurrentChannel();
  barFetchEvents(c.get(), tvMainInput(), bar->events);
  // Rewrapping after each fetch keeps lines in step with the event just read.
  wrapText(bar);
}

// Clearing mosaic here means the next place() call lays out the plain banner again.
void releaseContents(ChannelBar* bar) {
  bar->mosaic = 0;
  bar->cells = MosaicCells{};
  bar->cellCursor = 0;
  bar->events[0] = BarEvent{};
  bar->events[1] = BarEvent{};
  // Swapping with a freshly made empty BarLines drops the wrapped lines.
  BarLines().swap(bar->lines);
  bar->firstLine = 0;
}

int64_t localOffset() {
  RecordRef<Configuration> c = configGet();
  // Without a configuration the offset is 0, so times show in the clock's own zone.
  return c ? localOffsetSeconds(c.get()) : 0;
}

std::u16string satelliteName(const Transport* t) {
  // Empty when there is no transport or it has no satellite record.
  if (!t) return {};
  RecordRef<Satellite> s = satelliteOfTransport(t);
  return s ? std::u16string(s->name.begin(), s->name.end()) : std::u16string();
}

std::u16string text(const BarText& t) { return std::u16string(t.begin(), t.end()); }

BarLine eventLine(const BarEvent& e, int64_t offset) { return {text(e.title), barEventTimes(e, offset)}; }

void addTextLines(const ChannelBar* bar, std::vector<BarLine>& out, int32_t first) {
  for (int32_t i = first; i < first + kTextRows && i < int32_t(bar->lines.size()); ++i)
    out.push_back({text(bar->lines[size_t(i)]), {}});
}

// Each id is drawn as a theme image, centred vertically in h, or else as a key glyph. An id with
// neither is skipped without moving x.
void drawIcons(GraphicsContext* gc, const std::vector<int32_t>& icons, int32_t x, int32_t y, int32_t h) {
  for (int32_t id : icons) {
    if (const Image* image = themeIcon(id)) {
      gc_drawImage(gc, image, x, y + (h - image->height) / 2);
      x += image->width + kIconGap;
    } else if (const KeyGlyph* glyph = keyGlyphOf(id)) {
      drawKeyGlyph(gc, id, Rect{x, y, glyph->width, h}, kAlignStart, kAlignCentre);
      x += glyph->width + kIconGap;
    }
  }
}

void drawProgress(GraphicsContext* gc, Rect r, int32_t percent) {
  gc_drawRect(gc, r.x, r.y, r.width, r.height, themeColour(1, 0));
  // The fill is inset 2 pixels inside the frame: (width-4)*percent/100, e.g. a 576-wide frame at
  // 50 gives 286 pixels, and 100 fills the whole inside.
  gc_fillRect(gc, r.x + 2, r.y + 2, (r.width - 4) * percent / 100, r.height - 4, themeColour(2, 4));
}

// Declared ahead because barHandleEvent, defined first, dispatches ticks to it.
int barTick(ChannelBar* bar);

// The windows beside the bar: the status box (styles 2, 3) while something records or plays, the
// side panel (style 4) unless a playback runs, and the linked-service mark under the status box.
void refreshParts(ChannelBar* bar) {
  RecordStatusDialog* box = channelBarStatus(bar);
  const bool status = statusBoxRefresh(box);
  const int32_t panel = bar->style == 4 && !osd_playbackRuns();
  // A change of panel visibility needs a full redraw, because paintPanel then switches between the
  // events and the status lines.
  if (panel != bar->panelShown) bar->panelShown = panel, widgetRedraw(bar);
  // The mark sits 4 pixels under the status box while the box shows, otherwise at its fixed y.
  const int32_t markY = status ? widgetRect(box).y + widgetRect(box).height + 4 : kLinkMarkY;
  linkMarkRefresh(channelBarLinkMark(bar), markY);
}

void hideParts(ChannelBar* bar) {
  statusBoxHide(channelBarStatus(bar));
  infoBoxHide(channelBarDetailWindow(bar));
  // The mark is only hidden when it is shown; a missing mark is skipped.
  if (CIMosaicLinkDialog* mark = channelBarLinkMark(bar); mark && widgetIsShown(mark)) widgetHide(mark);
}

// The side panel of style 4: the right half of the bar, drawn by itself.
void paintPanel(const ChannelBar* bar, GraphicsContext* gc, Rect r) {
  // Draws the lines of channelBarPanelLines after a vertical rule at the panel's left edge. A
  // right text is drawn at the right edge and the left text gets the rest of the width minus a
  // 12-pixel gap.
  const uint32_t ink = themeColour(3, 0);
  const int32_t h = lineHeight(), small = font_lineHeight(themeFont(kFontSmall)) + 4;
  gc_drawLine(gc, r.x, r.y + kInset, r.x, r.y + r.height - kInset, themeColour(1, 0));
  int32_t y = r.y + kInset + 4;
  const int32_t x = r.x + kInset, width = r.width - 2 * kInset;
  const std::vector<BarLine> lines = channelBarPanelLines(bar);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each event takes a heading line and a title line, so the long text starts at index 4; those
    // rows use the small font and the tighter small-font spacing.
    const bool text = bar->panelShown && i >= kPanelTextRow;
    GcFontScope font(gc, themeFont(text ? kFontSmall : kFontNormal));
    int32_t leftWidth = width;
    if (!lines[i].right.empty()) {
      drawText(gc, lines[i].right.c_str(), Rect{x, y, width, h}, kAlignEnd, kAlignCentre, ink);
      leftWidth = width - textWidth(lines[i].right.c_str(), themeFont(kFontNormal)) - 12;
    }
    drawText(gc, lines[i].left.c_str(), Rect{x, y, leftWidth, h}, kAlignStart, kAlignCentre, ink);
    y += text ? small : h;
    // The present event's progress goes under its title (row 1), only while the panel shows events
    // and the present event is valid; it takes 14 pixels.
    if (bar->panelShown && i == 1 && bar->events[0].valid) {
      drawProgress(gc, Rect{x, y + 2, width, 8}, barEventProgress(bar->events[0], clock_now()));
      y += 14;
    }
  }
}

// Rows of the long text (drawn in the small font): after the name and event lines.
bool isTextRow(int32_t style, int32_t extended, int32_t row) { return extended && row >= 2 && style != 1; }

// Ticks go to barTick. Key presses go to channelBarKey first and are forwarded with barForwardKey
// only when it does not take them. Close-pop-ups hides the bar, and all else goes to the
// container.
int barHandleEvent(EventListener* self, const UiEvent* event) {
  auto* bar = static_cast<ChannelBar*>(self);
  switch (event->kind) {
    case kEventTick:
      return barTick(bar);
    case kEventKey:
      if (event->p[1] != kKeyPressed) return 1;  // releases stay with the bar that took the press
      if (channelBarKey(bar, event->p[0])) return 1;
      return barForwardKey(event);
    case kEventClosePopUps:
      channelBarHide(bar);
      return 1;
    default:
      return containerHandleEvent(self, event);
  }
}

// Runs on each tick while shown. The order is: mosaic retry, event retry, time-out, signal
// refresh, then the signal watch.
int barTick(ChannelBar* bar) {
  // A hidden bar stops its own timer and swallows the tick.
  if (!widgetIsShown(bar)) return ticksStop(bar), 1;
  const int input = tvMainInput();
  // A mosaic whose table has not come yet is asked again on odd ticks.
  if (bar->mosaic && bar->cells.count == 0 && bar->ticks % 2 == 1 && barMosaicRefresh(bar, false) &&
      bar->cells.count > 0)
    widgetRedraw(bar);
  // In detail mode the periodic refreshes are skipped. Otherwise the signal bars are read every
  // fifth tick on style 1 or the long-text page.
  if (!bar->detail) {
    if ((bar->style == 1 || bar->extended) && bar->ticks % 5 == 0) channelBarRefreshSignal(bar);
    // Missing events are asked for again on odd ticks.
    if (bar->style != 1 && !bar->events[0].valid && bar->ticks % 2 == 1) {
      fetchEvents(bar);
      if (bar->events[0].valid) {
        widgetRedraw(bar);
        refreshParts(bar);  // the linkage comes in the same section as the events
      }
    }
  }
  // timeout is osdTime*10 ticks, e.g. 5 gives 50, and the bar hides on tick 51. While in detail
  // mode, on a mosaic, or while something records or plays, the count restarts at 0 with a full
  // refresh instead.
  if (++bar->ticks > bar->timeout) {
    bar->ticks = 0;
    // The list of a mosaic's services stays: the channel cannot be shown without it.
    if (bar->detail || bar->mosaic || osd_somethingRecordsOrPlays()) {
      channelBarRefreshSignal(bar);
      refreshParts(bar);
      widgetRedraw(bar);
    } else {
      channelBarHide(bar);
      return 1;
    }
  }
  // The first two ticks of each count, and the first tick after a show (barsRefreshed cleared
  // there), read the signal again.
  if (bar->ticks <= 2 || !bar->barsRefreshed) {
    channelBarRefreshSignal(bar);
    bar->barsRefreshed = 1;
  }
  // Signal watch: radio tells the manager when the tuner locks; TV reports a tuner that does not lock
  // once per show (the manager's own debounce then runs to its end).
  const bool locked = tvLocked(input);
  if (tvMode() == 1) {
    // Only the transition from unlocked to locked posts, since wasLocked is updated on every tick
    // below.
    if (locked && !bar->wasLocked) {
      channelBarRefreshSignal(bar);
      EventPayload p;
      p.word[0] = kNoticeReevaluate;
      eventPost(nullptr, kAppNotice, &p);
    }
  } else if (!tvChanging() && !locked && bar->ticks > 20 && !bar->noticePosted) {
    bar->noticePosted = 1;
    EventPayload p;
    p.word[0] = kNoticeNoSignal;
    eventPost(nullptr, kAppNotice, &p);
  }
  bar->wasLocked = locked;
  return 1;
}

}  // namespace

// Style 1 gets one level bar ranged 0..100 and a detail window. Styles 2, 3 and 4 get a level bar
// (0..255) and a quality bar (0..100); styles 2 and 3 also get a status box. Every style gets a
// linked-service mark. The side windows are kept by serial, not by pointer.
int ChannelBar::classInit(Object* self, void* argument) {
  HandleEvent handler = barHandleEvent;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  auto* bar = static_cast<ChannelBar*>(self);
  // A null argument, or a style outside kBarStyleFirst..kBarStyleLast, falls back to the
  // configured style.
  const int32_t style = argument ? *static_cast<int32_t*>(argument) : kBarStyleConfigured;
  bar->style = validStyle(style) ? style : kBarStyleConfigured;
  bar->level = progressBarNew();
  if (!bar->level) return 0;
  containerAddChild(bar, bar->level, 0, 0);
  if (bar->style == 1) {
    barSetRange(bar->level, 0, 100);
  } else {
    barSetRange(bar->level, 0, 255);
    bar->quality = progressBarNew();
    if (!bar->quality) return 0;
    barSetRange(bar->quality, 0, 100);
    containerAddChild(bar, bar->quality, 0, 0);
  }
  if (bar->style == 2 || bar->style == 3) {
    RecordStatusDialog* box = statusBoxNew();
    if (!box) return 0;
    bar->status = box->serial;
  }
  if (bar->style == 1) {
    RecordInfoDialog* detail = infoBoxNew();
    if (!detail) return 0;
    bar->detailWindow = detail->serial;
  }
  CIMosaicLinkDialog* mark = linkMarkNew();
  if (!mark) return 0;
  bar->linkMark = mark->serial;
  // Gives the bar and its bars their bounds before the first show.
  place(bar);
  return 1;
}

void ChannelBar::classDestroy(Object* self) {
  auto* bar = static_cast<ChannelBar*>(self);
  // The timer is stopped before anything is torn down.
  ticksStop(bar);
  widgetDestroy(bar->level);
  widgetDestroy(bar->quality);
  widgetDestroy(channelBarStatus(bar));
  widgetDestroy(channelBarDetailWindow(bar));
  widgetDestroy(channelBarLinkMark(bar));
  releaseContents(bar);
  // releaseContents empties lines; this also drops its spare capacity.
  bar->lines.shrink_to_fit();
}

// A mosaic delegates to barMosaicLines. Style 1 gives name/satellite, PIDs/transport and
// date/clock. Style 3 gives name/clock followed by both events, or on the long-text page the shown
// event and four text lines from firstLine. Style 4 gives name, date/clock and satellite. Style 2
// gives name/clock and the shown event, plus a page of text when extended.
std::vector<BarLine> channelBarLines(const ChannelBar* bar) {
  std::vector<BarLine> out;
  if (!bar) return out;
  if (bar->mosaic) return barMosaicLines(bar);
  RecordRef<Channel> c = tvCurrentChannel();
  RecordRef<Transport> t = c ? transportOfChannel(c.get()) : RecordRef<Transport>();
  // now is the clock shifted by the configured offset, so date and clock show local time;
  // eventLine gets the same offset.
  const int64_t offset = localOffset(), now = clock_now() + offset;
  const std::u16string name = barNumberAndName(c.get());
  switch (bar->style) {
    case 1:
      out.push_back({name, satelliteName(t.get())});
      out.push_back({barPidLine(c.get()), barTransportLine(t.get())});
      out.push_back({barDate(now), barClock(now)});
      break;
    case 3:
      out.push_back({name, barClock(now)});
      if (bar->extended) {
        out.push_back(eventLine(shownEvent(bar), offset));
        addTextLines(bar, out, bar->firstLine);
      } else {
        out.push_back(eventLine(bar->events[0], offset));
        out.push_back(eventLine(bar->events[1], offset));
      }
      break;
    case 4:
      out.push_back({name, {}});
      out.push_back({barDate(now), barClock(now)});
      out.push_back({satelliteName(t.get()), {}});
      break;
    default:
      out.push_back({name, barClock(now)});
      out.push_back(eventLine(shownEvent(bar), offset));
      // Style 2 pages through the text with barPageStart, while style 3 scrolls from firstLine
      // line by line.
      if (bar->extended) addTextLines(bar, out, barPageStart(int32_t(bar->lines.size()), kTextRows, bar->firstLine));
      break;
  }
  return out;
}

// Empty for any style but 4. While a playback runs, each status entry gives two lines (what, then
// times). Otherwise it gives a heading with times and a title line for the present and following
// event, then the first four text lines; the panel never pages.
std::vector<BarLine> channelBarPanelLines(const ChannelBar* bar) {
  std::vector<BarLine> out;
  if (!bar || bar->style != 4) return out;
  if (!bar->panelShown) {
    for (const StatusLine& l : statusLines(clock_now())) out.push_back({l.what, {}}), out.push_back({l.times, {}});
    return out;
  }
  const int64_t offset = localOffset();
  // A heading with the times, then the title on a line of its own, for each event.
  for (int which = 0; which < 2; ++which) {
    const char16_t* label = resBundleString(which == 0 ? STR_PANEL_NOW : STR_PANEL_NEXT);
    // A missing resource string leaves the heading empty rather than passing null on.
    out.push_back({label ? label : u"", barEventTimes(bar->events[which], offset)});
    out.push_back({text(bar->events[which].title), {}});
  }
  addTextLines(bar, out, 0);
  return out;
}

RecordStatusDialog* channelBarStatus(const ChannelBar* bar) {
  // A serial of 0 means the style never made that window, so the result is nullptr without a
  // lookup.
  return bar && bar->status ? live_findAs<RecordStatusDialog>(bar->status) : nullptr;
}

RecordInfoDialog* channelBarDetailWindow(const ChannelBar* bar) {
  return bar && bar->detailWindow ? live_findAs<RecordInfoDialog>(bar->detailWindow) : nullptr;
}

CIMosaicLinkDialog* channelBarLinkMark(const ChannelBar* bar) {
  return bar && bar->linkMark ? live_findAs<CIMosaicLinkDialog>(bar->linkMark) : nullptr;
}

bool channelBarOwns(const ChannelBar* bar, const Widget* window) {
  // The side windows are matched by serial, the bar itself by pointer.
  return bar && window &&
         (window == bar || window->serial == bar->status || window->serial == bar->detailWindow ||
          window->serial == bar->linkMark);
}

// The bar argument is not read; the icons depend only on the channel on air, its transport and the
// favourite filter.
std::vector<int32_t> channelBarIcons(const ChannelBar*) {
  RecordRef<Channel> c = tvCurrentChannel();
  RecordRef<Transport> t = c ? transportOfChannel(c.get()) : RecordRef<Transport>();
  BarFacts facts;
  facts.channel = c.get();
  facts.transport = t.get();
  facts.favouriteGroup = tvFavouriteFilter();
  return barIcons(facts);
}

int32_t channelBarTextRows(const ChannelBar*) { return kTextRows; }

int ChannelBar::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  const GcRect saved = gc_getClip(gc);
  // Painting is clipped to the part of the caller's clip the bar covers. If that is empty, nothing
  // is drawn, not even the children.
  const Rect clip = rectIntersect(Rect{saved.x, saved.y, saved.width, saved.height}, r);
  if (rectIsEmpty(clip)) return 1;
  gc_setClip(gc, clip.x, clip.y, clip.width, clip.height);
  drawFramedBox(gc, themeFrame(kPopUpBorder), r, themeColour(3, 1));
  const uint32_t ink = themeColour(3, 0);
  const int32_t h = lineHeight();
  if (mosaic) {
    barMosaicPaint(this, gc, r);
    drawIcons(gc, channelBarIcons(this), r.x + kInset, r.y + r.height - kInset - h, h);
    // The caller's clip is restored before the children paint, so the signal bars draw under the
    // caller's own clip.
    gc_setClip(gc, saved.x, saved.y, saved.width, saved.height);
    return WidgetContainer::paint(gc);
  }
  const std::vector<BarLine> lines = channelBarLines(this);
  // Style 4 leaves the right half to its side panel; the others use the whole width.
  const int32_t column = style == 4 ? r.width / 2 : r.width;
  int32_t y = r.y + kInset + 4;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t row = int32_t(i);
    const int32_t x = r.x + kInset, width = column - 2 * kInset;
    // Style 1's second row (PIDs and transport) and the long-text rows use the small font.
    const bool small = (style == 1 && row == 1) || isTextRow(style, extended, row);
    GcFontScope font(gc, themeFont(small ? kFontSmall : kFontNormal));
    // Style 1 has two columns of half the width; elsewhere the right text takes its own width and the
    // left text what is left of the line.
    int32_t leftWidth = style == 1 ? width / 2 - 8 : width;
    if (!lines[row].right.empty()) {
      const Rect right = style == 1 ? Rect{x + width / 2, y, width / 2, h} : Rect{x, y, width, h};
      drawText(gc, lines[row].right.c_str(), right, kAlignEnd, kAlignCentre, ink);
      if (style != 1)
        leftWidth = width - textWidth(lines[row].right.c_str(), themeFont(small ? kFontSmall : kFontNormal)) - 12;
    }
    drawText(gc, lines[row].left.c_str(), Rect{x, y, leftWidth, h}, kAlignStart, kAlignCentre, ink);
    y += small ? font_lineHeight(themeFont(kFontSmall)) + 4 : h;
    // The progress of the present event under its line.
    const bool presentRow = (style == 2 || style == 3) && row == 1 && !(style == 3 && extended);
    if (presentRow) {
      const BarEvent& e = style == 2 ? shownEvent(this) : events[0];
      if (e.valid) drawProgress(gc, Rect{x, y + 2, width, 8}, barEventProgress(e, clock_now()));
      y += 14;
    }
  }
  if (style == 4) paintPanel(this, gc, Rect{r.x + column, r.y, r.width - column, r.height});
  // Style 1's icons go under its three rows; the other styles put them at the bar's foot.
  const int32_t iconY = style == 1 ? r.y + kInset + 4 + 3 * h : r.y + r.height - kInset - h;
  drawIcons(gc, channelBarIcons(this), r.x + kInset, iconY, h);
  gc_setClip(gc, saved.x, saved.y, saved.width, saved.height);
  return WidgetContainer::paint(gc);
}

// E.g. lines {"1 News", "12:30"} and {"Now", ""} give "1 News | 12:30; Now"; style 4's panel lines
// follow the bar's own.
std::string ChannelBar::shownText() const {
  std::u16string all;
  std::vector<BarLine> lines = channelBarLines(this);
  for (const BarLine& l : channelBarPanelLines(this)) lines.push_back(l);
  for (const BarLine& l : lines) {
    if (!all.empty()) all += u"; ";
    all += l.left;
    if (!l.right.empty()) all += u" | " + l.right;
  }
  return wstr_toUtf8String(all.c_str());
}

ChannelBar* channelBarNew(int32_t style) {
  // The style goes to classInit by pointer; the bar starts hidden and is attached to the desktop.
  ChannelBar* bar = object_create<ChannelBar>(&style);
  if (!bar) return nullptr;
  widgetSetVisible(bar, 0);
  containerAttach(desktopGet(), bar);
  return bar;
}

void channelBarRefreshSignal(ChannelBar* bar) {
  if (!bar) return;
  const TvSignal s = tvSignal(tvMainInput());
  if (bar->style == 1) {
    // Style 1's single bar shows quality, clamped to 0..100; on the others level is clamped to
    // 0..255.
    barSetValue(bar->level, std::clamp(s.quality, 0, 100));
  } else {
    barSetValue(bar->level, std::clamp(s.level, 0, 255));
    barSetValue(bar->quality, std::clamp(s.quality, 0, 100));
  }
}

void channelBarWrap(ChannelBar* bar) {
  if (bar) wrapText(bar);
}

void channelBarResetPaging(ChannelBar* bar) {
  if (!bar) return;
  bar->firstLine = 0;
  // Clears the first line shown and the pending page-reset flag together.
  bar->pagingReset = 0;
}

void channelBarShow(ChannelBar* bar, int refresh, int detail) {
  if (!bar) return;
  RecordRef<Configuration> config = configGet();
  // No configuration gives 100 ticks.
  bar->timeout = config ? int32_t(config->osdTime) * 10 : 100;
  bar->detail = detail ? 1 : 0;
  bar->ticks = 0;
  RecordRef<Channel> c = tvCurrentChannel();
  // With nothing on air the id is 0, which still differs from a stored real channel and counts as
  // a zap.
  const uint32_t id = c ? c->serial : 0;
  const bool newChannel = id != bar->channelId;
  // Contents are fetched again on a zap, on a non-refresh show, or when the present event is still
  // missing. A zap also returns the text area to the present event and takes style 4 off the
  // long-text page.
  if (newChannel || !refresh || !bar->events[0].valid) {
    // A zap starts the text area over on the present event.
    if (newChannel) bar->nowNext = 1, bar->extended = bar->style == 4 ? 0 : bar->extended;
    bar->channelId = id;
    bar->noticePosted = 0;
    fetchEvents(bar);
  }
  // Between a mosaic's list and the banner the bar changes place: the area it leaves is composed again.
  const int32_t wasMosaic = bar->mosaic;
  barMosaicRefresh(bar, newChannel);
  if (widgetIsShown(bar) && wasMosaic != bar->mosaic) {
    // The old rectangle is taken before hiding, so the area the bar leaves is composed again
    // before place() moves it.
    const Rect old = widgetRect(bar);
    widgetSetVisible(bar, 0);
    desktopCompose(desktopGet(), bar, &old);
    widgetSetVisible(bar, 1);
  }
  place(bar);
  channelBarRefreshSignal(bar);
  // Cleared so the next tick reads the signal again.
  bar->barsRefreshed = 0;
  bar->panelShown = bar->style == 4 && !osd_playbackRuns();
  if (widgetIsShown(bar)) {
    widgetRedraw(bar);
  } else if (bar->keepOnZap) {
    widgetShow(bar);  // the caller keeps the focus
  } else if (!promptShowBeneathQuestion(bar)) {
    desktopShowAndFocus(desktopGet(), bar);
  }
  refreshParts(bar);
  // refreshParts runs after the bar is placed and shown, so the side windows position against the
  // current state.
  ticksStart(bar);
}

// Order matters: the timer stops first, the side windows and the bar hide, and the flags and
// contents are cleared. The final place() then returns the geometry to the plain banner, since
// mosaic was just cleared.
void channelBarHide(ChannelBar* bar) {
  if (!bar) return;
  ticksStop(bar);
  hideParts(bar);
  widgetHide(bar);
  bar->detail = 0;
  bar->extended = 0;
  releaseContents(bar);
  place(bar);
}

std::vector<Rect> channelBarReach(int32_t style) {
  if (!validStyle(style)) style = kBarStyleConfigured;
  // Styles 2 and 3 are taken extended, since only their height grows with the long-text page. E.g.
  // style 2 with a 24-pixel font has its top at 528-248 = 280.
  const Rect bar = barRect(style, style == 2 || style == 3);
  std::vector<Rect> out{bar, Rect{kMosaicBarX, kMosaicBarY, kMosaicBarWidth, kMosaicBarHeight}};
  // The status box (styles 2, 3) or the detail window (style 1) and the linked-service mark under it
  // grow downwards at most to the bar's top.
  if (style != 4) out.push_back(Rect{kStatusX, kStatusY, kStatusWidthMax, bar.y - kStatusY});
  out.push_back(Rect{(kDesktopWidth - kLinkWidthMax) / 2, kLinkMarkY, kLinkWidthMax, bar.y - kLinkMarkY});
  return out;
}
