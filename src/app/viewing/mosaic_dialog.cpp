#include "app/viewing/mosaic_dialog.h"

#include <algorithm>

#include "app/osd/osd_manager.h"
#include "broadcast/tv/tv_control.h"
#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/draw.h"
#include "gui/theme/theme.h"
#include "runtime/text/utf8.h"

namespace {

constexpr int32_t kX = 64, kY = 48, kWidth = 592, kHeight = 480, kColumns = 3, kGap = 8;

MosaicDialog* g_open = nullptr;

RecordRef<Channel> cellChannel(const MosaicDialog* d, int32_t cell) {
  return cell < d->cells ? tvListAt(tvMode(), d->first + cell) : RecordRef<Channel>{};
}

void close(OSDManager* m, bool tune) {
  MosaicDialog* d = g_open;
  if (!d) return osdLeaveToViewing(m);
  RecordRef<Channel> chosen = tune ? cellChannel(d, d->cursor) : RecordRef<Channel>{};
  g_open = nullptr;
  widgetDestroy(d);
  osdLeaveToViewing(m);
  if (chosen) osdTune(m, chosen.get());
}

int mosaicKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<MosaicDialog*>(self);
  if (event->kind != kEventKey) return containerHandleEvent(self, event);
  if (event->p[1] != kKeyPressed) return 1;
  const intptr_t key = event->p[0];
  int32_t cursor = d->cursor;
  if (key == kKeyMosaic || key == kKeyOk) return close(appGetOSDManager(), true), 1;
  if (isExitKey(key)) return close(appGetOSDManager(), false), 1;
  if (isLeftKey(key)) cursor--;
  if (isRightKey(key)) cursor++;
  if (isUpKey(key)) cursor -= kColumns;
  if (isDownKey(key)) cursor += kColumns;
  if (cursor >= 0 && cursor < d->cells && cursor != d->cursor) {
    d->cursor = cursor;
    widgetRedraw(d);
  }
  return 1;
}

}  // namespace

int MosaicDialog::classInit(Object* self, void* argument) {
  (void)argument;
  AppWindowRecord record{kWidth, kHeight, 0};
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  auto* d = static_cast<MosaicDialog*>(self);
  d->handleEvent = mosaicKeys;
  widgetSetBounds(d, kX, kY, kWidth, kHeight);
  // The page of nine that holds the channel on air, its cell chosen.
  const int mode = tvMode();
  const int32_t n = tvListSize(mode), at = std::max(0, tvPosition(mode));
  d->first = at / kMosaicCells * kMosaicCells;
  d->cells = std::clamp(n - d->first, 0, kMosaicCells);
  d->cursor = std::min(at - d->first, std::max(0, d->cells - 1));
  return 1;
}

int MosaicDialog::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  gc_fillRect(gc, r.x, r.y, r.width, r.height, themeColour(3, 1));
  const int32_t w = (r.width - (kColumns + 1) * kGap) / kColumns, h = (r.height - (kColumns + 1) * kGap) / kColumns;
  GcFontScope font(gc, themeFont(kFontSmall));
  for (int32_t cell = 0; cell < kMosaicCells; ++cell) {
    const Rect c{r.x + kGap + cell % kColumns * (w + kGap), r.y + kGap + cell / kColumns * (h + kGap), w, h};
    gc_clearRect(gc, c.x, c.y, c.width, c.height);
    if (cell == cursor) drawFocusRing(gc, c, themeColour(2, 0));
    if (RecordRef<Channel> ch = cellChannel(this, cell))
      drawText(gc, std::u16string(ch->name.begin(), ch->name.end()).c_str(),
               Rect{c.x + 6, c.y + c.height - 30, c.width - 12, 26}, kAlignStart, kAlignCentre, themeColour(3, 0));
  }
  return 1;
}

std::string MosaicDialog::shownText() const {
  RecordRef<Channel> ch = cellChannel(this, cursor);
  return "mosaic " + std::to_string(cursor) + ": " + (ch ? wstr_toUtf8String(ch->name.c_str()) : std::string());
}

bool mosaicOpen(OSDManager*) {
  if (g_open) return true;
  MosaicDialog* d = object_create<MosaicDialog>();
  if (!d) return false;
  g_open = d;
  desktopShowAndFocus(desktopGet(), d);
  return true;
}

void mosaicEnd(OSDManager* m) { close(m, true); }
void mosaicClose(OSDManager* m) { close(m, false); }
