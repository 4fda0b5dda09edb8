/*
 * Runs the record-and-play status box as two widget classes that share one implementation through
 * templates. Neither class keeps its lines. Paint, shownText, refresh and each tick all call
 * statusLines again with the current time, which walks the recording TV slots and then the player.
 * refresh sizes the box to its widest line, resets the count-down, and starts one-second ticks, or
 * stops them while playback is paused. Each tick counts down and hides the box when the count ends
 * or nothing records or plays. Boxes are made hidden and attached to the desktop, and hide only
 * stops ticks and hides, never destroys.
 */
#include "app/channelbar/status_box.h"

#include <algorithm>
#include <cstdio>

#include "broadcast/tv/tv_slots.h"
#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/theme/theme_paths.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_catalogue.h"
#include "runtime/text/utf8.h"
#include "runtime/time/clock.h"

namespace {

constexpr int32_t kInset = 8;
constexpr int32_t kClockRoom = 24;  // the clocks grow by a digit past ten hours

// Falls back to 24 when the font reports no positive line height.
int32_t lineHeight() {
  const int32_t h = font_lineHeight(themeFont(kFontNormal));
  return h > 0 ? h : 24;
}

// A null bundle string becomes empty.
std::u16string bundle(int32_t id) {
  const char16_t* s = resBundleString(id);
  return s ? s : u"";
}

// Builds "label: name", or just the label when name is empty, and "run" or "run / planned",
// leaving out planned unless it is positive. Run 3725 with planned 7200 gives "1:02:05 / 2:00:00".
StatusLine line(int32_t icon, int32_t label, const std::u16string& name, int64_t run, int64_t planned) {
  StatusLine l{icon, bundle(label) + (name.empty() ? u"" : u": " + name), statusClock(run)};
  if (planned > 0) l.times += u" / " + statusClock(planned);
  return l;
}

// The room of a line's icon: its image, else its glyph of the icon font.
int32_t iconWidth(int32_t icon) {
  // The kInset after the icon is its gap to the text; with neither an image nor a glyph, the icon
  // takes no room.
  if (const Image* image = themeIcon(icon)) return image->width + kInset;
  if (const KeyGlyph* glyph = keyGlyphOf(icon)) return glyph->width + kInset;
  return 0;
}

// Icon, both texts and three insets of gap; refresh adds the box's own insets and kClockRoom on
// top.
int32_t widthOf(const StatusLine& l) {
  const Font* font = themeFont(kFontNormal);
  return iconWidth(l.icon) + textWidth(l.what.c_str(), font) + textWidth(l.times.c_str(), font) + 3 * kInset;
}

bool playbackPaused() { return playerView().mode == kPlayerPaused; }

// The position and length of the running playback from its device; false when unknown.
bool playPosition(int32_t device, int32_t* elapsed, int32_t* total) {
  DvrPlayInfo info;
  // A negative device means no readable player; the info is freed only after a successful read.
  if (device < 0 || dvr_getPlayInfo(device, &info) != 0) return false;
  *elapsed = info.elapsedSeconds;
  *total = info.totalSeconds;
  dvr_freePlayInfo(&info);
  return true;
}

// Stops ticks even on a box that is already hidden, so a hidden box never counts down.
template <class Box>
void hide(Box* box) {
  if (!box) return;
  ticksStop(box);
  if (widgetIsShown(box)) widgetHide(box);
}

template <class Box>
int handleEvent(EventListener* self, const UiEvent* event) {
  auto* box = static_cast<Box*>(self);
  if (event->kind == kEventTick) {
    // A pause stops the count-down; the box stays until the bar shows it again.
    if (box->paused && playbackPaused()) return ticksStop(box), 1;
    if (--box->secondsLeft <= 0 || statusLines(clock_now()).empty())
      hide(box);
    else
      widgetRedraw(box);
    return 1;
  }
  return containerHandleEvent(self, event);
}

template <class Box>
int init(Object* self) {
  HandleEvent handler = handleEvent<Box>;
  if (!object_initAsParent(self, &handler, Box::kClassId)) return 0;
  widgetSetBounds(static_cast<Box*>(self), kStatusX, kStatusY, kStatusWidth, lineHeight() + 2 * kInset);
  return 1;
}

// Returns 0 for a hidden box so the caller skips the container paint. The icon is drawn at the
// left and the times right-aligned across the whole row. The text fills the room between, less the
// times' width plus an inset, so a long title stops before the clock.
int paintLines(WidgetContainer* box, GraphicsContext* gc) {
  if (!widgetIsShown(box)) return 0;
  const Rect r = widgetRect(box);
  const GcRect saved = gc_getClip(gc);
  const Rect clip = rectIntersect(Rect{saved.x, saved.y, saved.width, saved.height}, r);
  if (rectIsEmpty(clip)) return 1;
  gc_setClip(gc, clip.x, clip.y, clip.width, clip.height);
  drawFramedBox(gc, themeFrame(kPopUpBorder), r, themeColour(3, 1));
  const int32_t h = lineHeight();
  int32_t y = r.y + kInset;
  const uint32_t ink = themeColour(3, 0);
  for (const StatusLine& l : statusLines(clock_now())) {
    const Rect row{r.x + kInset, y, r.width - 2 * kInset, h};
    const int32_t icon = iconWidth(l.icon);
    // An image wins over a glyph; with neither, iconWidth gave 0 and nothing is drawn.
    if (const Image* image = themeIcon(l.icon))
      drawImageAligned(gc, image, Rect{row.x, y, icon, h}, kAlignStart, kAlignCentre);
    else if (icon > 0)
      drawKeyGlyph(gc, l.icon, Rect{row.x, y, icon, h}, kAlignStart, kAlignCentre);
    drawText(gc, l.times.c_str(), row, kAlignEnd, kAlignCentre, ink);
    const int32_t timesWidth = textWidth(l.times.c_str(), themeFont(kFontNormal)) + kInset;
    drawText(gc, l.what.c_str(), Rect{row.x + icon, y, row.width - timesWidth - icon, h}, kAlignStart, kAlignCentre,
             ink);
    y += h;
  }
  gc_setClip(gc, saved.x, saved.y, saved.width, saved.height);
  return 1;
}

// The same lines as painted, each "what times", joined by "; ".
std::string linesText() {
  std::u16string all;
  for (const StatusLine& l : statusLines(clock_now())) all += (all.empty() ? u"" : u"; ") + l.what + u" " + l.times;
  return wstr_toUtf8String(all.c_str());
}

template <class Box>
Box* make() {
  auto* box = object_create<Box>();
  if (!box) return nullptr;
  widgetSetVisible(box, 0);
  containerAttach(desktopGet(), box);
  return box;
}

template <class Box>
bool refresh(Box* box) {
  if (!box) return false;
  const std::vector<StatusLine> lines = statusLines(clock_now());
  if (lines.empty()) {
    hide(box);
    return false;
  }
  // Wide enough for its longest line (the clocks take their longest form), within the bar's width.
  int32_t widest = 0;
  for (const StatusLine& l : lines) widest = std::max(widest, widthOf(l));
  const int32_t width = std::clamp(widest + 2 * kInset + kClockRoom, kStatusWidth, kStatusWidthMax);
  const int32_t height = int32_t(lines.size()) * lineHeight() + 2 * kInset;
  // A new size is taken while hidden, so the area it leaves is composed again.
  if (widgetRect(box).height != height || widgetRect(box).width != width) {
    if (widgetIsShown(box)) widgetHide(box);
    widgetSetBounds(box, kStatusX, kStatusY, width, height);
  }
  // Every refresh restarts the full count-down, so a box the bar keeps showing keeps staying.
  box->secondsLeft = kStatusKeepSeconds;
  // Paused, the times stand still: no listener, no count-down; it starts again with the playback.
  box->paused = playbackPaused() ? 1 : 0;
  if (box->paused)
    ticksStop(box);
  else
    ticksStartEvery(box, kStatusTickMs);
  if (widgetIsShown(box))
    widgetRedraw(box);
  else
    widgetShow(box);
  return true;
}

}  // namespace

// Hours are not wrapped, so 36000 gives "10:00:00", the longer form kClockRoom leaves room for;
// negative input reads "0:00:00".
std::u16string statusClock(int64_t seconds) {
  seconds = std::max<int64_t>(0, seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", long(seconds / 3600), long(seconds / 60 % 60),
                long(seconds % 60));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Skips timeshift recordings and slots whose recording is not in the catalogue, and takes the run
// time as now minus the recording's start. When the device position cannot be read, elapsed stays
// 0 and the total falls back to the recording's duration, or 0 without one, which then drops the
// planned part.
std::vector<StatusLine> statusLines(int64_t now) {
  std::vector<StatusLine> lines;
  for (int slot = 0; slot < kTvSlots; ++slot) {
    if (!tvSlotIsRecording(slot)) continue;
    RecordingRef r = catalogueFind(tvSlotRecordingId(slot));
    if (!r || recordingIsTimeshift(*r)) continue;
    const RecordingTimes times = recordingTimes(*r);
    lines.push_back(line(kStatusIconRecording, STR_STATUS_RECORDING, r->channelText, now - int64_t{times.start},
                         times.plannedDuration));
  }
  const PlayerView view = playerView();
  if (view.mode != kPlayerStopped) {
    RecordingRef played = playerRecording();
    const bool timeshift = played && recordingIsTimeshift(*played);
    int32_t elapsed = 0, total = 0;
    if (!playPosition(view.device, &elapsed, &total)) total = played ? played->duration : 0;
    // Pause takes precedence over timeshift for the icon.
    const int32_t icon = view.mode == kPlayerPaused ? kStatusIconPaused
                         : timeshift                ? kStatusIconTimeshift
                                                    : kStatusIconPlaying;
    // A paused recording says so in place of "Playback", which leaves its title the room; a paused
    // timeshift (no title) keeps its name and says it after it.
    const bool paused = view.mode == kPlayerPaused;
    const int32_t label = timeshift ? STR_STATUS_TIMESHIFT : paused ? STR_STATUS_PAUSED : STR_STATUS_PLAYBACK;
    StatusLine l = line(icon, label, played && !timeshift ? played->title : std::u16string(), elapsed, total);
    // A paused timeshift reads as the timeshift label, a space, then the paused label, with no
    // title.
    if (paused && timeshift) l.what += u" " + bundle(STR_STATUS_PAUSED);
    lines.push_back(l);
  }
  return lines;
}

int RecordStatusDialog::classInit(Object* self, void*) { return init<RecordStatusDialog>(self); }
void RecordStatusDialog::classDestroy(Object* self) { ticksStop(static_cast<RecordStatusDialog*>(self)); }
// The lines are painted first, and the container's children only while the box is shown.
int RecordStatusDialog::paint(GraphicsContext* gc) { return paintLines(this, gc) ? WidgetContainer::paint(gc) : 0; }
std::string RecordStatusDialog::shownText() const { return linesText(); }

int RecordInfoDialog::classInit(Object* self, void*) { return init<RecordInfoDialog>(self); }
void RecordInfoDialog::classDestroy(Object* self) { ticksStop(static_cast<RecordInfoDialog*>(self)); }
int RecordInfoDialog::paint(GraphicsContext* gc) { return paintLines(this, gc) ? WidgetContainer::paint(gc) : 0; }
std::string RecordInfoDialog::shownText() const { return linesText(); }

// Each New/Refresh/Hide trio wraps the shared templates for one class.
RecordStatusDialog* statusBoxNew() { return make<RecordStatusDialog>(); }
bool statusBoxRefresh(RecordStatusDialog* box) { return refresh(box); }
void statusBoxHide(RecordStatusDialog* box) { hide(box); }
RecordInfoDialog* infoBoxNew() { return make<RecordInfoDialog>(); }
bool infoBoxRefresh(RecordInfoDialog* box) { return refresh(box); }
void infoBoxHide(RecordInfoDialog* box) { hide(box); }
