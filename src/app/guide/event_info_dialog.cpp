/*
 * Shows the full text of one guide event in a scrolling dialog. eventInfoOpen copies the chosen
 * event into the dialog. The dialog then looks the event up again in the schedule sections of its
 * channel's service to fill the long fields, and joins the short and extended texts. It wraps them
 * once to the content width, so scrolling and painting only move the `firstLine` offset over the
 * stored lines. The key handler, eventInfoRows and paint share one row count, so the scroll range
 * always matches what is drawn.
 */
#include "app/guide/event_info_dialog.h"

#include <algorithm>

#include "broadcast/epg/dvb_event.h"
#include "broadcast/epg/eit_events.h"
#include "broadcast/epg/event_descriptors.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "broadcast/tv/tv_control.h"
#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/draw.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "runtime/text/utf8.h"
#include "runtime/text/wstr.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"

namespace {

// Clamped to at least 1, because eventInfoRows divides by it.
int32_t lineHeight() { return std::max(1, font_lineHeight(themeFont(kFontSmall))); }

void closeInfo(DVBEventInfoDialog* d) {
  widgetHide(d);
  widgetDestroy(d);
}

int infoEvents(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<DVBEventInfoDialog*>(self);
  // A close-pop-ups event hides and destroys the dialog like INFO does.
  if (event->kind == kEventClosePopUps) return closeInfo(d), 1;
  if (event->kind != kEventKey || event->p[1] != kKeyPressed) return dialogHandleEvent(self, event);
  // The highest first line that still fills the rows: 30 wrapped lines in 18 rows give 12. Text
  // shorter than the rows gives 0, so it cannot scroll.
  const int32_t last = std::max(0, static_cast<int32_t>(d->lines.size()) - eventInfoRows(d));
  switch (event->p[0]) {
    case kKeyInfo:
      return closeInfo(d), 1;
    case kKeyUp:
    case kKeyChUp:
    case kKeyDown:
    case kKeyChDown: {
      const bool up = event->p[0] == kKeyUp || event->p[0] == kKeyChUp;
      const int32_t line = std::clamp(d->firstLine + (up ? -1 : 1), 0, last);
      // Redraws only when the clamp actually moved the view, so pressing at either end costs
      // nothing.
      if (line != d->firstLine) {
        d->firstLine = line;
        widgetRedraw(d);
      }
      return 1;
    }
    default:
      return dialogHandleEvent(self, event);
  }
}

BarText timesLine(const DVBEvent* e) {
  RecordRef<Configuration> c = configGet();
  // Without a configuration the times are shown unshifted.
  const int64_t offset = c ? localOffsetSeconds(c.get()) : 0;
  BarEvent b;
  b.valid = true;
  b.start = e->start;
  b.duration = e->duration;
  std::u16string times = barDate(e->start + offset) + u"  " + barEventTimes(b, offset);
  return BarText(times.begin(), times.end());
}

}  // namespace

BarText eventInfoText(const DVBEventLong* e) {
  BarText text;
  // A null event yields empty text rather than failing.
  if (!e) return text;
  if (e->shortText) text = e->shortText;
  for (int32_t i = 0; e->extended && i < e->extendedSlots; ++i)
    if (e->extended[i] && e->extended[i][0]) {
      if (!text.empty()) text += u'\n';
      text += e->extended[i];
    }
  return text;
}

bool eventInfoLookUp(DVBEventLong* e, int input) {
  RecordRef<Channel> c = channelById(e->channel);
  if (!c) return false;
  SiTable* table = siFindEvent(c->serviceId, e->eventId, input);
  bool found = false;
  // The loop stops at the first section that holds the event, so a repeated event id later is
  // ignored.
  for (int i = 0; i < siTable_count(table) && !found; ++i) {
    const uint8_t* s = siTable_section(table, i);
    eit_forEachEvent(s, si_sectionTotal(s), [&](const EitEvent& ev) {
      if (found || ev.eventId != e->eventId) return;
      uint16_t flags = c->serviceFlags;
      // The descriptors bring the title again: the broadcast one replaces the one the event had.
      char16_t* had = e->title;
      // The title is cleared so that any title the descriptors set can be told apart from the old
      // one. The old one is freed only when a new one came, else it is put back.
      e->title = nullptr;
      eventLongFromDescriptors(e, ev.descriptors, ev.descriptorsLength, &flags);
      if (e->title)
        wstr_free(had);
      else
        e->title = had;
      found = true;
    });
  }
  // The table is freed whether or not the event was found.
  siFreeTable(table);
  return found;
}

int DVBEventInfoDialog::classInit(Object* self, void* argument) {
  DialogRecord record;
  record.titleId = STR_GUIDE_EVENT_INFO;
  record.width = kEventInfoWidth;
  record.height = kEventInfoHeight;
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* d = static_cast<DVBEventInfoDialog*>(self);
  d->handleEvent = infoEvents;
  widgetMove(d, (kDesktopWidth - kEventInfoWidth) / 2, (kDesktopHeight - kEventInfoHeight) / 2);
  // A failed allocation fails the whole init.
  if (!(d->event = eventLongNew())) return 0;
  if (argument) {
    eventCopy(static_cast<const DVBEvent*>(argument), d->event);
    // If the lookup fails, the copied short fields stay as they are.
    eventInfoLookUp(d->event, tvMainInput());
  }
  d->text = eventInfoText(d->event);
  // The wrap width leaves 4 pixels on each side, the same margins paint uses. The text is wrapped
  // here once and not again on paint.
  d->lines = barWrap(d->text, dialogContentRect(d).width - 8, themeFont(kFontSmall));
  return 1;
}

void DVBEventInfoDialog::classDestroy(Object* self) {
  auto* d = static_cast<DVBEventInfoDialog*>(self);
  eventDelete(d->event);
  d->event = nullptr;
  BarText().swap(d->text);
  BarLines().swap(d->lines);
}

int32_t eventInfoRows(const DVBEventInfoDialog* d) {
  // The title line and the times take the first two lines of the content.
  return std::max(1, dialogContentRect(d).height / lineHeight() - 2);
}

int DVBEventInfoDialog::paint(GraphicsContext* gc) {
  if (!WidgetContainer::paint(gc)) return 0;
  const Rect r = dialogContentRect(this);
  const GcRect saved = gc_getClip(gc);
  // With nothing visible, the clip is restored and the paint still counts as done.
  if (rectIsEmpty(rectClipContext(gc, r))) return gc_setClip(gc, saved.x, saved.y, saved.width, saved.height), 1;
  const uint32_t ink = themeColour(3, 0);
  const int32_t h = lineHeight();
  GcFontScope font(gc, themeFont(kFontSmall));
  if (event && event->title)
    drawText(gc, event->title, Rect{r.x + 4, r.y, r.width - 8, h}, kAlignStart, kAlignCentre, ink);
  if (event)
    drawText(gc, timesLine(event).c_str(), Rect{r.x + 4, r.y + h, r.width - 8, h}, kAlignStart, kAlignCentre, ink);
  const int32_t rows = eventInfoRows(this);
  // Wrapped lines start on the third row, below the title and the times. A content height of 400
  // with 20-pixel lines shows 18 of them.
  for (int32_t i = 0; i < rows && firstLine + i < static_cast<int32_t>(lines.size()); ++i)
    drawText(gc, lines[static_cast<size_t>(firstLine + i)].c_str(), Rect{r.x + 4, r.y + (i + 2) * h, r.width - 8, h},
             kAlignStart, kAlignCentre, ink);
  gc_setClip(gc, saved.x, saved.y, saved.width, saved.height);
  return 1;
}

std::string DVBEventInfoDialog::shownText() const {
  std::string out = event && event->title ? wstr_toUtf8String(event->title) : std::string();
  // Without a title the result starts with ": ".
  return out + ": " + wstr_toUtf8String(text.c_str());
}

DVBEventInfoDialog* eventInfoOpen(const DVBEvent* event) {
  // An event id of 0 opens nothing.
  if (!event || !event->eventId) return nullptr;
  // The const_cast is needed only to pass the event as the init argument. classInit copies it and
  // does not write to it.
  auto* d = object_create<DVBEventInfoDialog>(const_cast<DVBEvent*>(event));
  if (!d) return nullptr;
  // If the dialog cannot be shown, it is destroyed, so the caller never owns a hidden dialog.
  if (!desktopShowAndFocus(desktopGet(), d)) return widgetDestroy(d), nullptr;
  return d;
}
