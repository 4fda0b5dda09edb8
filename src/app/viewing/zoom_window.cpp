/*
 * Keeps at most one zoom window, in g_open. zoomOpen makes and places it, its key handler moves it
 * between quarters, and zoomEnd puts the picture back to full screen, lifts a freeze and destroys
 * the window. place sets the decoder's video window and the widget's bounds from the same corner,
 * so paint's frame lines up with the picture showing through the cleared inside.
 */
#include "app/viewing/zoom_window.h"

#include "app/osd/osd_manager.h"
#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_slots.h"
#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"
#include "gui/theme/draw.h"
#include "gui/theme/theme.h"
#include "gui/theme/theme_paths.h"

namespace {

// The quarters keep a margin from the screen's edges (a window at x or y 0 would be centred).
constexpr int32_t kMargin = 16;
// A quarter is half the screen less the margin, so quarter 1, starting at half the width, ends one
// margin short of the right edge.
constexpr int32_t kWidth = kDesktopWidth / 2 - kMargin, kHeight = kDesktopHeight / 2 - kMargin;

Zoom* g_open = nullptr;

// Hidden, placed in its quarter and shown again, so that the quarter it leaves is composed anew.
void place(Zoom* z) {
  // Bit 0 of quarter picks the column and bit 1 the row: quarter 3 starts at half the width and
  // half the height.
  const int32_t x = kMargin + (z->quarter & 1) * (kDesktopWidth / 2 - kMargin);
  const int32_t y = kMargin + (z->quarter >> 1) * (kDesktopHeight / 2 - kMargin);
  avControl()->avVideoWindow(1, x, y);
  const bool shown = widgetIsShown(z);
  if (shown) widgetHide(z);
  widgetSetBounds(z, x, y, kWidth, kHeight);
  if (shown) desktopShowAndFocus(desktopGet(), z);
}

int zoomKeys(EventListener* self, const UiEvent* event) {
  auto* z = static_cast<Zoom*>(self);
  if (event->kind != kEventKey) return containerHandleEvent(self, event);
  // Any key state other than pressed is taken and ignored, so each key acts once.
  if (event->p[1] != kKeyPressed) return 1;
  const intptr_t key = event->p[0];
  if (key == kKeyZoom || isExitKey(key)) {
    zoomEnd(appGetOSDManager());
  } else if (isLeftKey(key) || isRightKey(key)) {
    // Flipping one bit changes the column and keeps the row: quarter 2 becomes 3.
    z->quarter ^= 1;
    place(z);
  } else if (isUpKey(key) || isDownKey(key)) {
    z->quarter ^= 2;
    place(z);
  }
  return 1;
}

}  // namespace

int Zoom::classInit(Object* self, void* argument) {
  (void)argument;
  AppWindowRecord record{kWidth, kHeight, 0};
  if (!object_initAsParent(self, &record, kClassId)) return 0;
  static_cast<Zoom*>(self)->handleEvent = zoomKeys;
  return 1;
}

// A frame around the picture, which shows through the window's inside.
int Zoom::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  gc_clearRect(gc, r.x, r.y, r.width, r.height);
  drawFrame(gc, themeFrame(kSmallBorder), r);
  return 1;
}

std::string Zoom::shownText() const { return "zoom " + std::to_string(quarter); }

bool zoomOpen(OSDManager*) {
  // A second open keeps the existing window and reports success.
  if (g_open) return true;
  Zoom* z = object_create<Zoom>();
  if (!z) return false;
  g_open = z;
  place(z);
  desktopShowAndFocus(desktopGet(), z);
  return true;
}

void zoomEnd(OSDManager* m) {
  avControl()->avVideoWindow(0, 0, 0);
  if (tvControl() && tvControl()->freeze) tvFreezeToggle();
  if (Zoom* z = g_open) {
    // Cleared before the destroy so that a later zoomOpen makes a new window.
    g_open = nullptr;
    widgetDestroy(z);
  }
  osdLeaveToViewing(m);
}
