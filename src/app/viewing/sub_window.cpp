#include "app/viewing/sub_window.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/osd/osd_manager.h"
#include "app/viewing/osd_over.h"
#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/subtitles/sub_service.h"
#include "graphics/draw/gc.h"
#include "gui/core/app_events.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/rect.h"

namespace {

SubtitleWindow* g_window = nullptr;

// The screen colour of a palette entry: opaque, or the colour key when less than half opaque.
uint32_t screenColour(uint32_t argb) { return (argb >> 24) < 128 ? kColourKey : argb | 0xFF000000u; }

// The subtitles were stopped beneath the screen (a channel change, standby): nothing stale stays
// shown, the screen goes once its tick has returned, and the subtitle state ends.
void endedBeneath(SubtitleWindow* w) {
  ticksStop(w);
  if (widgetIsShown(w)) widgetHide(w);
  if (w != g_window) return;
  g_window = nullptr;
  EventPayload p;
  p.word[0] = reinterpret_cast<intptr_t>(w);
  eventPost(nullptr, kEventDestroyWindow, &p);
  OSDManager* m = osdManagerPeek();
  if (m && m->stateId == OSD_STATE_SUBTITLE) osdLeaveToViewing(m);
}

bool sameLook(const SubDisplaySet& a, const SubDisplaySet& b) {
  if (a.displayWidth != b.displayWidth || a.displayHeight != b.displayHeight || a.regions.size() != b.regions.size())
    return false;
  for (size_t i = 0; i < a.regions.size(); ++i) {
    const SubRegionImage &x = a.regions[i], &y = b.regions[i];
    if (x.x != y.x || x.y != y.y || x.width != y.width || x.height != y.height || x.palette != y.palette ||
        x.pixels != y.pixels)
      return false;
  }
  return true;
}

// The screen rectangle a region covers once scaled from the display the page was composed for.
Rect regionOnScreen(const SubDisplaySet& set, const SubRegionImage& region) {
  const int64_t w = set.displayWidth, h = set.displayHeight;
  if (w < 1 || h < 1) return {};
  const int64_t top = std::max<int64_t>(0, (int64_t{region.y} * kDesktopHeight + h - 1) / h);
  const int64_t bottom =
      std::min<int64_t>(kDesktopHeight, ((int64_t{region.y} + region.height) * kDesktopHeight + h - 1) / h);
  const int64_t left = std::max<int64_t>(0, (int64_t{region.x} * kDesktopWidth + w - 1) / w);
  const int64_t right =
      std::min<int64_t>(kDesktopWidth, ((int64_t{region.x} + region.width) * kDesktopWidth + w - 1) / w);
  if (bottom <= top || right <= left) return {};
  return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

// The window covers its regions only, so the indicator and what else lies outside them stay seen.
Rect pageOnScreen(const SubDisplaySet& set) {
  Rect all{};
  for (const SubRegionImage& region : set.regions) all = rectUnion(all, regionOnScreen(set, region));
  return all;
}

// Shown while it has a page and nothing of the on-screen display lies over the page's place; hidden,
// that place is composed again from what lies beneath.
void place(SubtitleWindow* w, bool moved) {
  const Rect page = pageOnScreen(w->shown);
  const bool wanted = page.width > 0 && !viewOsdOverPicture(w, page);
  if (widgetIsShown(w) && (!wanted || moved)) widgetHide(w);
  if (moved) widgetSetBounds(w, page.x, page.y, page.width, page.height);
  if (wanted && !widgetIsShown(w)) widgetShow(w);
}

void refresh(SubtitleWindow* w) {
  // Subtitles show only in the subtitle state of a receiver that is on; a standby or another way out
  // of the state that left them running stops them here.
  OSDManager* m = osdManagerPeek();
  const bool wanted = !m || (m->stateId == OSD_STATE_SUBTITLE && osdReceiverOn());
  if (!wanted && subtitleRunning()) avControl()->avSubtitlesStop();
  SubtitleView view = subtitleView(w->serial);
  if (!view.running) return endedBeneath(w);
  bool moved = false;
  if (view.changed) {
    w->serial = view.serial;
    // The broadcaster repeats its page: the same look is not drawn again.
    if (!sameLook(view.set, w->shown)) {
      w->shown = std::move(view.set);
      moved = true;
    }
  }
  place(w, moved);
}

int subEvents(EventListener* self, const UiEvent* event) {
  if (event->kind == kEventTick) {
    refresh(static_cast<SubtitleWindow*>(self));
    return 1;
  }
  if (event->kind == kEventKey) return 0;  // the subtitle state's keys
  return containerHandleEvent(self, event);
}

// One region, scaled from the display the page was composed for to the screen: every screen pixel
// takes the region pixel beneath its position on that display, and runs of one colour are filled.
void drawRegion(GraphicsContext* gc, const SubDisplaySet& set, const SubRegionImage& region) {
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = screenColour(region.palette[i]);
  const int64_t w = set.displayWidth, h = set.displayHeight;
  const Rect on = regionOnScreen(set, region);
  if (on.width == 0 || region.pixels.size() < size_t(region.width) * size_t(region.height)) return;
  for (int32_t y = on.y; y < on.y + on.height; ++y) {
    const int64_t sy = y * h / kDesktopHeight - region.y;
    if (sy < 0 || sy >= region.height) continue;
    const uint8_t* row = region.pixels.data() + sy * region.width;
    const int32_t right = on.x + on.width;
    int32_t runStart = on.x;
    uint32_t runColour = kColourKey;
    for (int32_t x = on.x; x <= right; ++x) {
      uint32_t c = kColourKey;
      if (x < right) {
        const int64_t sx = x * w / kDesktopWidth - region.x;
        if (sx >= 0 && sx < region.width) c = colours[row[sx]];
      }
      if (c == runColour && x < right) continue;
      if (runColour != kColourKey) gc_fillRect(gc, runStart, y, x - runStart, 1, runColour);
      runStart = x, runColour = c;
    }
  }
}

}  // namespace

int SubtitleWindow::classInit(Object* self, void*) {
  HandleEvent handler = subEvents;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  widgetSetBounds(static_cast<SubtitleWindow*>(self), 0, 0, 0, 0);  // the page's place, once it has one
  return 1;
}

void SubtitleWindow::classDestroy(Object* self) { ticksStop(static_cast<SubtitleWindow*>(self)); }

int SubtitleWindow::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  gc_clearRect(gc, r.x, r.y, r.width, r.height);
  for (const SubRegionImage& region : shown.regions) drawRegion(gc, shown, region);
  return 1;
}

std::string SubtitleWindow::shownText() const {
  const size_t n = shown.regions.size();
  return "subtitles " + std::to_string(n) + (n == 1 ? " region" : " regions");
}

bool subWindowOpen() {
  if (!g_window) {
    auto* w = object_create<SubtitleWindow>();
    if (!w) return false;
    widgetSetVisible(w, 0);
    containerAttach(desktopGet(), w);
    g_window = w;
  }
  refresh(g_window);
  if (!g_window) return false;  // the subtitles were not running
  ticksStartEvery(g_window, kSubTickMs);
  return true;
}

void subWindowClose() {
  if (SubtitleWindow* w = g_window) {
    g_window = nullptr;
    widgetDestroy(w);
  }
}

SubtitleWindow* subWindow() { return g_window; }
