/*
 * Builds and runs the signal-information dialog of the tuner on air. satelliteInfoOpen reads the
 * current channel and its transport once and turns them into label/value rows through
 * satelliteInfoRows. It sizes the dialog to the row count and stacks the level and quality cells
 * below the rows. After that, a tick every kSatInfoRefreshMs calls satelliteInfoRefresh, which
 * only moves the two bars, so the text rows keep the values read at opening. Keys and the
 * close-pop-ups event hide and destroy the dialog, and classDestroy stops the ticks and frees both
 * cells.
 */
#include "app/channelbar/satellite_info.h"

#include <algorithm>
#include <cstdio>

#include "app/channelbar/bar_content.h"
#include "broadcast/tv/tv_control.h"
#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/widgets/progress_bar.h"
#include "gui/windows/window_title.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"

namespace {

// Height of each level/quality cell; the quality cell sits one such height below the level cell.
constexpr int32_t kCellRowHeight = 35;

// Formats into ASCII and widens each char to a char16_t, e.g. number(11727, " MHz") gives u"11727
// MHz"; snprintf truncates rather than overrunning the 32 bytes.
std::u16string number(long value, const char* unit = "") {
  char text[32];
  std::snprintf(text, sizeof text, "%ld%s", value, unit);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Ticks refresh the bars and are consumed. Close-pop-ups, and a press of any listed key, hide and
// then destroy the dialog. Other pressed keys return 0 so they pass on unhandled, while releases
// and all other events go to the container.
int infoKeys(EventListener* self, const UiEvent* event) {
  auto* info = static_cast<SatelliteInfo*>(self);
  if (event->kind == kEventTick) {
    satelliteInfoRefresh(info);
    return 1;
  }
  if (event->kind == kEventClosePopUps) return widgetHide(info), widgetDestroy(info), 1;
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    switch (event->p[0]) {
      case kKeyBack:
      case kKeyOk:
      case kKeyExit:
      case kKeyMenu:
      case kKeySatInfo:
        widgetHide(info);
        widgetDestroy(info);
        return 1;
      default:
        return 0;
    }
  }
  return containerHandleEvent(self, event);
}

// Must match what satelliteInfoRows pushes: 7 rows for a satellite tuner (type 1), 2 for any
// other. satelliteInfoOpen sizes the dialog and places the bars from this count.
int rowCount(int tunerType) { return tunerType == 1 ? 7 : 2; }

}  // namespace

// Channel and transport may each be null; each value that needs them then shows "---". The tuner
// input is one-based, so input 0 reads "1". For other tuner types, the frequency row needs a
// non-zero frequency, and the fec field is printed as a number under the modulation label.
std::vector<SatelliteInfo::Row> satelliteInfoRows(int tunerType, const Channel* c, const Transport* t, int input) {
  std::vector<SatelliteInfo::Row> rows;
  if (tunerType == 1) {
    RecordRef<Satellite> s = t ? satelliteOfTransport(t) : RecordRef<Satellite>();
    rows.push_back({STR_SATELLITE, s ? std::u16string(s->name.begin(), s->name.end()) : u"---"});
    rows.push_back({STR_FREQUENCY, t ? number(long(t->frequency), " MHz") : u"---"});
    rows.push_back({STR_SYMBOL_RATE, t ? number(t->symbolRate) : u"---"});
    // Only 1 reads as H; any other value, 0 included, shows V.
    rows.push_back({STR_POLARISATION, t ? (t->polarisation == 1 ? u"H" : u"V") : u"---"});
    rows.push_back({STR_FEC, t ? std::u16string(resString(barFecTextId(t->fec))) : u"---"});
    rows.push_back({STR_TUNER_INPUT, number(input + 1)});
    // Service id and transport stream id, with 0 for the stream id when there is no transport.
    rows.push_back({STR_SERVICE, c ? number(c->serviceId) + u" / " + number(t ? t->transportStreamId : 0) : u"---"});
  } else {
    rows.push_back({STR_FREQUENCY, t && t->frequency ? barTransportLine(t) : u"---"});
    rows.push_back({STR_MODULATION, t ? number(t->fec) : u"---"});
  }
  return rows;
}

// Installs infoKeys and makes both cells unattached; satelliteInfoOpen captions, sizes and adds
// them later. Returns 0 when either cell could not be made.
int SatelliteInfo::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* info = static_cast<SatelliteInfo*>(self);
  info->handleEvent = infoKeys;
  info->level = progressCellNew();
  info->quality = progressCellNew();
  return info->level && info->quality;
}

// Ticks stop before the cells go, since each tick writes to both bars; swapping with an empty
// vector also releases the rows' storage.
void SatelliteInfo::classDestroy(Object* self) {
  auto* info = static_cast<SatelliteInfo*>(self);
  ticksStop(info);
  widgetDestroy(info->level);
  widgetDestroy(info->quality);
  std::vector<Row>().swap(info->rows);
}

// Paints the base dialog, then the rows inside the content rect with the clip narrowed to it, and
// restores the caller's clip afterwards. An empty intersection returns 1 with the clip untouched.
int SatelliteInfo::paint(GraphicsContext* gc) {
  if (!WidgetContainer::paint(gc)) return 0;
  const Rect r = dialogContentRect(this);
  const GcRect saved = gc_getClip(gc);
  const Rect clip = rectIntersect(Rect{saved.x, saved.y, saved.width, saved.height}, r);
  if (rectIsEmpty(clip)) return 1;
  gc_setClip(gc, clip.x, clip.y, clip.width, clip.height);
  GcFontScope font(gc, themeFont(kFontSmall));
  const uint32_t ink = themeColour(3, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Row i starts i * 30 below the top, inset 8 each side; with a content width of 400, label and
    // value get 192 each.
    const Rect line{r.x + 8, r.y + int32_t(i) * kSatInfoRowHeight, r.width - 16, kSatInfoRowHeight};
    const int32_t labelWidth = line.width / 2;
    drawText(gc, resString(rows[i].label), Rect{line.x, line.y, labelWidth, line.height}, kAlignStart, kAlignCentre,
             ink);
    drawText(gc, rows[i].value.c_str(), Rect{line.x + labelWidth, line.y, line.width - labelWidth, line.height},
             kAlignEnd, kAlignCentre, ink);
  }
  gc_setClip(gc, saved.x, saved.y, saved.width, saved.height);
  return 1;
}

// Joins rows as "label: value" with "; " between them, e.g. "Frequency: 11727 MHz; Symbol rate:
// 27500", then converts to UTF-8.
std::string SatelliteInfo::shownText() const {
  std::u16string all;
  for (const Row& row : rows)
    all += (all.empty() ? u"" : u"; ") + std::u16string(resString(row.label)) + u": " + row.value;
  return wstr_toUtf8String(all.c_str());
}

// Clamps each reading to its bar's range, level 0..255 and quality 0..100, so an out-of-range
// value pins the bar at an end.
void satelliteInfoRefresh(SatelliteInfo* info) {
  if (!info) return;
  const TvSignal s = tvSignal(tvMainInput());
  barSetValue(cellBar(info->level), std::clamp(s.level, 0, 255));
  barSetValue(cellBar(info->quality), std::clamp(s.quality, 0, 100));
}

// Returns null for tuner types other than 1, 2 and 4, or when the dialog cannot be made or shown.
// With no channel on air, the rows fall back to "---". The height is 220 plus 30 per row: 430 for
// satellite, 280 otherwise, centred on the desktop.
SatelliteInfo* satelliteInfoOpen() {
  const int input = tvMainInput();
  const int type = tunerInputType(input);
  if (type != 1 && type != 2 && type != 4) return nullptr;
  RecordRef<Channel> c = tvCurrentChannel();
  RecordRef<Transport> t = c ? transportOfChannel(c.get()) : RecordRef<Transport>();
  const int rows = rowCount(type);
  DialogRecord record;
  record.titleId = type == 1 ? STR_SATELLITE_INFO : STR_SIGNAL_INFO;
  record.width = kSatInfoWidth;
  record.height = 220 + kSatInfoRowHeight * rows;
  SatelliteInfo* info = object_create<SatelliteInfo>(&record);
  if (!info) return nullptr;
  info->tunerType = type;
  info->rows = satelliteInfoRows(type, c.get(), t.get(), input);
  widgetMove(info, (kDesktopWidth - record.width) / 2, (kDesktopHeight - record.height) / 2);
  const Rect content = dialogInnerRect(info);
  // The bars start 8 below the last row: with 7 rows that is 218 below the content top, and the
  // quality cell sits a further 35 down.
  const int32_t y = content.y + rows * kSatInfoRowHeight + 8;
  cellSetCaption(info->level, STR_LEVEL);
  cellSetCaption(info->quality, STR_QUALITY);
  barSetRange(cellBar(info->level), 0, 255);
  barSetRange(cellBar(info->quality), 0, 100);
  widgetResize(info->level, content.width, kCellRowHeight);
  widgetResize(info->quality, content.width, kCellRowHeight);
  containerAddChild(info, info->level, content.x, y);
  containerAddChild(info, info->quality, content.x, y + kCellRowHeight);
  // The cell writes its percentage at its right end: the bars leave room for "100%".
  for (ProgressCell* cell : {info->level, info->quality}) {
    // Runs after the cells are sized and added, taking 24 off the bar width they were given.
    const Rect bar = widgetRect(cellBar(cell));
    widgetResize(cellBar(cell), bar.width - 24, bar.height);
  }
  // Fills the bars before the first paint; ticks start only after a successful show, so a failed
  // show destroys the dialog with no ticks running.
  satelliteInfoRefresh(info);
  if (!desktopShowAndFocus(desktopGet(), info)) return widgetDestroy(info), nullptr;
  ticksStartEvery(info, kSatInfoRefreshMs);
  return info;
}
