/*
 * Shows the volume overlay: a framed box above the channel bar with a speaker or muted icon, a
 * progress bar and, when showText is set, a step count. volumeControlNew makes it hidden on the
 * desktop. Each volumeControlRefresh copies the TV's volume and mute state into it, sets the bar,
 * starts ticks every kVolumeShowMs and shows or redraws it. The next tick, or a close-pop-ups
 * event, stops the ticks and hides it.
 */
#include "app/channelbar/volume_control.h"

#include <algorithm>
#include <cstdio>

#include "broadcast/tv/tv_control.h"
#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/theme/draw.h"
#include "gui/theme/theme.h"
#include "gui/theme/theme_paths.h"
#include "gui/widgets/progress_bar.h"

namespace {

// Theme icon ids; both must exist for the bar to leave room for the speaker.
constexpr int32_t kIconSpeaker = 8, kIconMuted = 9;
// Above the channel bar, which may show at the same time.
constexpr int32_t kX = (kDesktopWidth - kVolumeWidth) / 2, kY = 64;

int volumeHandleEvent(EventListener* self, const UiEvent* event) {
  auto* v = static_cast<VolumeControl*>(self);
  if (event->kind == kEventTick || event->kind == kEventClosePopUps) {
    ticksStop(v);
    widgetHide(v);
    return 1;
  }
  return containerHandleEvent(self, event);
}

}  // namespace

// With both icons, the bar starts at x 60 and is 140 wide; without them it starts at 20 and is 180
// wide, so either way it ends at 200 within the box.
int VolumeControl::classInit(Object* self, void* argument) {
  HandleEvent handler = volumeHandleEvent;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  (void)argument;
  auto* v = static_cast<VolumeControl*>(self);
  widgetSetBounds(v, kX, kY, kVolumeWidth, kVolumeHeight);
  if (!(v->bar = progressBarNew())) return 0;
  barSetRange(v->bar, 0, kVolumeMax);
  // The bar leaves room for the speaker when the theme has both speaker images.
  const bool icons = themeIcon(kIconSpeaker) && themeIcon(kIconMuted);
  containerAddChild(v, v->bar, icons ? 60 : 20, 18);
  widgetResize(v->bar, icons ? 140 : 180, 24);
  return 1;
}

void VolumeControl::classDestroy(Object* self) {
  auto* v = static_cast<VolumeControl*>(self);
  ticksStop(v);
  widgetDestroy(v->bar);
}

// The step text sits 150 right of the bar's left edge, and volume and maximum are shown in steps.
// With a step of 5 and a maximum of 100, volume 35 reads "7/20". A step below 1 counts as 1, so it
// never divides by zero.
int VolumeControl::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  const Rect r = widgetRect(this);
  const GcRect saved = gc_getClip(gc);
  const Rect clip = rectIntersect(Rect{saved.x, saved.y, saved.width, saved.height}, r);
  if (rectIsEmpty(clip)) return 1;
  gc_setClip(gc, clip.x, clip.y, clip.width, clip.height);
  drawFramedBox(gc, themeFrame(kSmallBorder), r, themeColour(3, 1));
  if (const Image* speaker = themeIcon(muted ? kIconMuted : kIconSpeaker))
    gc_drawImage(gc, speaker, r.x + 15, r.y + 10);
  if (showText) {
    const int32_t step = std::max(1, tvVolumeStep());
    char text[24];
    std::snprintf(text, sizeof text, "%d/%d", volume / step, kVolumeMax / step);
    const Rect b = widgetRect(bar);
    drawUtf8Text(gc, text, Rect{b.x + 150, b.y, 60, b.height}, kAlignStart, kAlignCentre, themeColour(3, 0));
  }
  gc_setClip(gc, saved.x, saved.y, saved.width, saved.height);
  return WidgetContainer::paint(gc);
}

// Gives the raw volume rather than steps, e.g. "volume 35/100 muted".
std::string VolumeControl::shownText() const {
  return "volume " + std::to_string(volume) + "/" + std::to_string(kVolumeMax) + (muted ? " muted" : "");
}

VolumeControl* volumeControlNew() {
  VolumeControl* v = object_create<VolumeControl>();
  if (!v) return nullptr;
  widgetSetVisible(v, 0);
  containerAttach(desktopGet(), v);
  return v;
}

// The volume is clamped to 0..kVolumeMax before the bar or paint sees it.
void volumeControlRefresh(VolumeControl* v) {
  if (!v) return;
  v->volume = std::clamp(tvVolume(), 0, kVolumeMax);
  v->muted = tvMuted() ? 1 : 0;
  barSetValue(v->bar, v->volume);
  ticksStartEvery(v, kVolumeShowMs);
  if (widgetIsShown(v))
    widgetRedraw(v);
  else
    widgetShow(v);
}
