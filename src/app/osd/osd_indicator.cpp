/*
 * Shows one trick-play or recording icon at a time in a small container on the desktop.
 * osdIndicate picks the code and its duration. showCode sets and centres the icon, then arms a
 * tick. Each tick either shows the queued follow-up code or hides the indicator. Its corner is
 * worked out once, at construction, from the channel-bar style, and is moved right past the
 * rectangles the registered channel bar can cover.
 */
#include "app/osd/osd_indicator.h"

#include <algorithm>

#include "app/osd/osd_manager.h"
#include "app/osd/osd_parts.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/theme/theme.h"
#include "gui/widgets/image_widget.h"
#include "store/config/config.h"
#include "store/config/configuration.h"

namespace {

// Clears both the shown and the queued code, so a pending follow-up cannot come back after a hide.
void hide(OSDStateIndicator* ind) {
  ticksStop(ind);
  ind->code = ind->nextCode = 0;
  widgetHide(ind);
}

// With ms 0 no tick is armed, so the icon stays until another code or a hide replaces it.
void showCode(OSDStateIndicator* ind, int32_t code, int32_t ms) {
  ind->code = code;
  Image* icon = themeIcon(indicatorIcon(code));
  imageSet(ind->image, icon);
  if (icon) {
    const Rect box = widgetRect(ind);
    const Rect r = widgetRect(ind->image);
    widgetMove(ind->image, box.x + (box.width - r.width) / 2, box.y + (box.height - r.height) / 2);
  }
  // A code whose theme icon is missing still shows the container, with its image hidden.
  widgetSetVisible(ind->image, icon ? 1 : 0);
  if (ms > 0)
    ticksStartEvery(ind, ms);
  else
    ticksStop(ind);
  widgetShow(ind);
  widgetRedraw(ind);
}

int indicatorHandler(EventListener* self, const UiEvent* event) {
  auto* ind = static_cast<OSDStateIndicator*>(self);
  switch (event->kind) {
    case kEventFocus:
      // The indicator never keeps the focus: it goes back to the manager.
      if (event->p[0] == kFocusGained)
        if (OSDManager* m = osdManagerPeek()) desktopSetFocus(desktopGet(), m);
      return 1;
    // A tick ends the current code: the follow-up queued after a speed wrap is shown for
    // kIndicatorMs, otherwise the indicator hides.
    case kEventTick:
      if (ind->nextCode) {
        const int32_t next = ind->nextCode;
        ind->nextCode = 0;
        showCode(ind, next, kIndicatorMs);
      } else {
        hide(ind);
      }
      return 1;
    case kEventClosePopUps:
      hide(ind);
      // Hides but answers 0, the same answer the manager gives for this kind.
      return 0;
    default:
      return containerHandleEvent(self, event);
  }
}

}  // namespace

int OSDStateIndicator::classInit(Object* self, void* argument) {
  (void)argument;
  HandleEvent handler = indicatorHandler;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  auto* ind = static_cast<OSDStateIndicator*>(self);
  RecordRef<Configuration> config = configGet();
  int32_t x = 0, y = 0;
  // Placed once from the configured channel-bar mode, or kChannelBarMode without a record; a later
  // change of the mode does not move it.
  indicatorPosition(config ? config->channelBarMode : kChannelBarMode, &x, &y);
  widgetSetBounds(ind, x, y, kIndicatorSize, kIndicatorSize);
  for (int32_t& inset : ind->insets) inset = 0;
  if (!(ind->image = imageWidgetNew())) return 0;
  containerAddChild(ind, ind->image, 0, 0);
  // Starts hidden until osdIndicate shows a code.
  widgetSetVisible(ind, 0);
  containerAttach(desktopGet(), ind);
  return 1;
}

void OSDStateIndicator::classDestroy(Object* self) {
  auto* ind = static_cast<OSDStateIndicator*>(self);
  ticksStop(ind);
  if (ind->image) widgetDestroy(ind->image);
  ind->image = nullptr;
}

int32_t indicatorIcon(int32_t code) {
  // Indexed by indicator code; entry 0 is -1, so code 0 means no icon.
  static constexpr int32_t kIcons[] = {-1,  131, 131, 128, 129, 132, 130, 133, 134, 135, 136, 137,
                                       138, 139, 140, 143, 141, 142, 157, 158, 144, 159, 160};
  // Negative codes and codes past the 23 entries also give -1.
  return code >= 0 && code < int32_t(std::size(kIcons)) ? kIcons[code] : -1;
}

Rect indicatorBeside(Rect place, const std::vector<Rect>& taken) {
  // Each move goes further right, so this ends after at most one move per rectangle.
  for (bool moved = true; moved;) {
    moved = false;
    for (const Rect& r : taken) {
      if (rectIsEmpty(rectIntersect(place, r))) continue;
      // For example, a place at x 606 that meets a window at x 500 of width 150 moves to 654 (500
      // + 150 + 4), unless that passes kDesktopWidth minus the width, where it is held.
      const int32_t x = std::min(r.x + r.width + kIndicatorGap, kDesktopWidth - place.width);
      if (x <= place.x) continue;  // no room further right
      place.x = x;
      moved = true;
    }
  }
  return place;
}

void indicatorPosition(uint32_t style, int32_t* x, int32_t* y) {
  // Styles 2 to 4 start lower and further left (600, 56); every other style starts at (606, 48).
  const bool low = style >= 2 && style <= 4;
  Rect place{low ? 600 : 606, low ? 56 : 48, kIndicatorSize, kIndicatorSize};
  // Without a registered reach function the start point is kept as it is.
  if (const auto reach = osd_channelBarOps().reach) place = indicatorBeside(place, reach(int32_t(style)));
  *x = place.x;
  *y = place.y;
}

OSDStateIndicator* osdIndicatorNew(OSDManager*) { return object_create<OSDStateIndicator>(); }

void osdIndicate(OSDManager* m, int32_t code) {
  OSDStateIndicator* ind = m ? m->indicator : nullptr;
  if (!ind) return;
  // A code with no icon (0 or unknown) hides the indicator and also drops any queued follow-up.
  if (indicatorIcon(code) < 0) return hide(ind);
  if (code == kIndicateRewindWrap || code == kIndicateForwardWrap) {
    // The wrap icon first, then the fastest speed.
    showCode(ind, code, kIndicatorWrapMs);
    // The tick that ends the 400 ms wrap icon shows kIndicateRewind8 or kIndicateForward8 for the
    // usual kIndicatorMs.
    ind->nextCode = code == kIndicateRewindWrap ? kIndicateRewind8 : kIndicateForward8;
    return;
  }
  // Drops a follow-up left by an earlier wrap, so it cannot replace this code on the next tick.
  ind->nextCode = 0;
  // Frozen gets 0 ms, so no tick runs and it stays until another code or a close.
  showCode(ind, code, code == kIndicateFrozen ? 0 : kIndicatorMs);
}
