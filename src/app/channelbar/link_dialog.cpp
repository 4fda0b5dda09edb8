/*
 * One dialog class plays two roles, chosen at creation. The mark (list false) names the linked
 * service of the channel on air, or says how many there are. The list (list true) is a focused
 * pop-up in which up and down move a wrapping cursor and OK tunes the chosen link through the
 * settable hook. A link is named from the channel database by its three ids, or else by the ids in
 * hex. The open list is tracked by serial so it can be found and closed before another one opens,
 * and linkMarkRefresh hides the mark when nothing is linked.
 */
#include "app/channelbar/link_dialog.h"

#include <algorithm>
#include <cstdio>

#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_epg.h"
#include "graphics/draw/gc.h"
#include "graphics/fonts/font.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/theme/theme_paths.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"

namespace {

constexpr int32_t kIconRed = 72, kInset = 8, kGlyphWidth = 30;

LinkTune g_tune = nullptr;
uint32_t g_list = kNoSerial;

int32_t lineHeight() {
  const int32_t h = font_lineHeight(themeFont(kFontNormal));
  // Falls back to 24 when the font reports no height.
  return h > 0 ? h : 24;
}

}  // namespace

BarText linkedServiceName(const LinkedService& l) {
  // With no matching named channel, the ids are shown in hex, each padded to four digits, so ids
  // 1, 0x2A and 0x300 give "0001/002A/0300".
  if (RecordRef<Channel> c = channelByIds(l.originalNetworkId, l.transportStreamId, l.serviceId); c && !c->name.empty())
    return BarText(c->name.begin(), c->name.end());
  char ids[24];
  std::snprintf(ids, sizeof ids, "%04X/%04X/%04X", l.originalNetworkId, l.transportStreamId, l.serviceId);
  return BarText(ids, ids + std::char_traits<char>::length(ids));
}

namespace {

// The mark names its one link; with several it says how many there are.
std::u16string markText(const CIMosaicLinkDialog* d) {
  // One link gives "label: name". Any other count gives the plural label with the count, so 3
  // links give "label (3)".
  const char16_t* label = resBundleString(d->count > 1 ? STR_LINKED_SERVICES : STR_LINKED_SERVICE_MARK);
  std::u16string text = label ? label : u"";
  if (d->count == 1) return text + u": " + std::u16string(d->names[0].begin(), d->names[0].end());
  char n[16];
  std::snprintf(n, sizeof n, " (%d)", int(d->count));
  return text + std::u16string(n, n + std::char_traits<char>::length(n));
}

void close(CIMosaicLinkDialog* d) {
  widgetHide(d);
  widgetDestroy(d);
}

int linkHandleEvent(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<CIMosaicLinkDialog*>(self);
  // The mark takes no keys of its own; everything goes to the container.
  if (!d->list) return containerHandleEvent(self, event);
  if (event->kind == kEventClosePopUps) return close(d), 1;
  if (event->kind != kEventKey) return containerHandleEvent(self, event);
  // Only key presses act; other phases of a key are consumed without effect.
  if (event->p[1] != kKeyPressed) return 1;
  const intptr_t key = event->p[0];
  if (isUpKey(key) || isDownKey(key)) {
    // Adding count-1 modulo count steps back with wrap-around: with 4 links, up from 0 goes to 3.
    // max(1, ...) keeps a count of 0 from dividing by zero.
    d->cursor = (d->cursor + (isDownKey(key) ? 1 : d->count - 1)) % std::max(1, d->count);
    widgetRedraw(d);
    return 1;
  }
  if (key == kKeyOk) {
    // The link is copied before close destroys the dialog that holds it.
    const LinkedService chosen = d->links[d->cursor];
    close(d);
    if (g_tune) g_tune(chosen);
    return 1;
  }
  if (key == kKeyExit || key == kKeyBack || key == kKeyColour1 || key == kKeyMenu) return close(d), 1;
  return 0;
}

// Wide enough for its longest line (the key cap before the first), within the bar's width.
int32_t widthOf(const CIMosaicLinkDialog* d) {
  const Font* font = themeFont(kFontNormal);
  const std::u16string first = d->list ? std::u16string(resBundleString(STR_LINKED_SERVICES)) : markText(d);
  // The first line needs room for its text, the key cap and an inset, and each list name needs its
  // text plus two insets. The widest, plus margins, is clamped between kLinkWidth and
  // kLinkWidthMax.
  int32_t widest = textWidth(first.c_str(), font) + kGlyphWidth + kInset;
  for (int32_t i = 0; d->list && i < d->count; ++i) {
    const std::u16string name(d->names[i].begin(), d->names[i].end());
    widest = std::max(widest, textWidth(name.c_str(), font) + 2 * kInset);
  }
  return std::clamp(widest + 2 * kInset + 4, kLinkWidth, kLinkWidthMax);
}

void place(CIMosaicLinkDialog* d, int32_t y) {
  // A list is one header row plus a row per link; the mark has one row. The box is centred across
  // the desktop.
  const int32_t rows = d->list ? d->count + 1 : 1, width = widthOf(d);
  widgetSetBounds(d, (kDesktopWidth - width) / 2, y, width, rows * lineHeight() + 2 * kInset);
}

}  // namespace

int CIMosaicLinkDialog::classInit(Object* self, void* argument) {
  HandleEvent handler = linkHandleEvent;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  auto* d = static_cast<CIMosaicLinkDialog*>(self);
  // Only an argument pointing to 1 makes a list; null or any other value makes a mark.
  d->list = argument && *static_cast<int32_t*>(argument) == 1;
  place(d, kLinkMarkY);
  return 1;
}

void CIMosaicLinkDialog::classDestroy(Object* self) {
  auto* d = static_cast<CIMosaicLinkDialog*>(self);
  // Each name is emptied by swapping it with an empty temporary.
  for (BarText& name : d->names) BarText().swap(name);
}

int CIMosaicLinkDialog::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  // The clip is narrowed to this box and the old clip is restored before the children paint.
  const GcRect saved = gc_getClip(gc);
  const Rect clip = rectIntersect(Rect{saved.x, saved.y, saved.width, saved.height}, r);
  // When nothing of the box is in the clip, it reports 1 without drawing.
  if (rectIsEmpty(clip)) return 1;
  gc_setClip(gc, clip.x, clip.y, clip.width, clip.height);
  drawFramedBox(gc, themeFrame(kPopUpBorder), r, themeColour(3, 1));
  const int32_t h = lineHeight(), x = r.x + kInset, width = r.width - 2 * kInset;
  // The red key's cap (or its image) before the first line: the key that reaches the links.
  if (const Image* image = themeIcon(kIconRed))
    drawImageAligned(gc, image, Rect{x, r.y + kInset, kGlyphWidth, h}, kAlignStart, kAlignCentre);
  else
    drawKeyGlyph(gc, kIconRed, Rect{x, r.y + kInset, kGlyphWidth, h}, kAlignStart, kAlignCentre);
  const uint32_t ink = themeColour(3, 0);
  const std::u16string first = list ? std::u16string(resBundleString(STR_LINKED_SERVICES)) : markText(this);
  drawText(gc, first.c_str(), Rect{x + kGlyphWidth + kInset, r.y + kInset, width - kGlyphWidth - kInset, h},
           kAlignStart, kAlignCentre, ink);
  for (int32_t i = 0; list && i < count; ++i) {
    const Rect row{x, r.y + kInset + (i + 1) * h, width, h};
    const bool at = i == cursor;
    // The cursor row gets a filled highlight and its own ink.
    if (at) gc_fillRect(gc, row.x, row.y, row.width, row.height, themeColour(2, 4));
    const std::u16string name(names[i].begin(), names[i].end());
    drawText(gc, name.c_str(), Rect{row.x + kInset, row.y, row.width - 2 * kInset, h}, kAlignStart, kAlignCentre,
             at ? themeColour(2, 0) : ink);
  }
  gc_setClip(gc, saved.x, saved.y, saved.width, saved.height);
  return WidgetContainer::paint(gc);
}

std::string CIMosaicLinkDialog::shownText() const {
  // A list joins its names with "; " and puts "> " before the cursor's name, for example "A; > B".
  if (!list) return wstr_toUtf8String(markText(this).c_str());
  std::u16string all;
  for (int32_t i = 0; i < count; ++i)
    all += (i ? u"; " : u"") + std::u16string(i == cursor ? u"> " : u"") +
           std::u16string(names[i].begin(), names[i].end());
  return wstr_toUtf8String(all.c_str());
}

int linkedServicesOnAir(LinkedService* out, int max) {
  RecordRef<Channel> c = tvCurrentChannel();
  // With no channel on air there are no links.
  return c ? tvLinkedServices(c.get(), tvMainInput(), out, max) : 0;
}

void linkDialogSet(CIMosaicLinkDialog* d, const LinkedService* links, int count) {
  if (!d) return;
  // The count is clamped to 0..kLinkedServicesMax, so links past the limit are dropped; the cursor
  // goes back to the first link.
  d->count = std::clamp(count, 0, kLinkedServicesMax);
  d->cursor = 0;
  for (int32_t i = 0; i < d->count; ++i) {
    d->links[i] = links[i];
    d->names[i] = linkedServiceName(links[i]);
  }
}

CIMosaicLinkDialog* linkMarkNew() {
  int32_t list = 0;
  auto* d = object_create<CIMosaicLinkDialog>(&list);
  if (!d) return nullptr;
  // Made hidden and attached to the desktop; linkMarkRefresh shows it when there is something to
  // mark.
  widgetSetVisible(d, 0);
  containerAttach(desktopGet(), d);
  return d;
}

bool linkMarkRefresh(CIMosaicLinkDialog* mark, int32_t y) {
  if (!mark) return false;
  LinkedService links[kLinkedServicesMax];
  const int n = linkedServicesOnAir(links, kLinkedServicesMax);
  // With nothing linked, the mark is hidden, its count is cleared and false is returned.
  if (n == 0) {
    if (widgetIsShown(mark)) widgetHide(mark);
    mark->count = 0;
    return false;
  }
  linkDialogSet(mark, links, n);
  // Placed (and sized for its text) while hidden, so the area it leaves is composed again.
  if (widgetIsShown(mark)) widgetHide(mark);
  place(mark, y);
  widgetShow(mark);
  return true;
}

CIMosaicLinkDialog* linkListOpen(const LinkedService* links, int count) {
  if (count <= 0) return nullptr;
  // Only one list is open at a time: an earlier one is closed first.
  if (auto* open = linkListOpened()) close(open);
  int32_t list = 1;
  auto* d = object_create<CIMosaicLinkDialog>(&list);
  if (!d) return nullptr;
  linkDialogSet(d, links, count);
  place(d, kLinkMarkY);
  widgetSetVisible(d, 0);
  containerAttach(desktopGet(), d);
  g_list = d->serial;
  // If the desktop can't show and focus it, the new list is destroyed and null is returned.
  if (!desktopShowAndFocus(desktopGet(), d)) return widgetDestroy(d), nullptr;
  return d;
}

CIMosaicLinkDialog* linkListOpened() { return live_findAs<CIMosaicLinkDialog>(g_list); }

// With no hook set, OK only closes the list.
void linkListSetTune(LinkTune tune) { g_tune = tune; }
LinkTune linkTuneHook() { return g_tune; }
