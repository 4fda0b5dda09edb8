/*
 * Dispatches a key pressed on the channel bar: the mosaic grid takes its keys first, OK always
 * goes on through the forward hook, and the rest reach the handler of the bar's style. Height
 * changes go through resize so the desktop repaints what the bar uncovered. The hook is stored
 * once and guarded against re-entry by a flag.
 */
#include "app/channelbar/bar_keys.h"

#include <algorithm>

#include "app/channelbar/bar_mosaic.h"
#include "app/channelbar/channel_bar.h"
#include "app/channelbar/status_box.h"
#include "app/osd/osd_hooks.h"
#include "gui/core/desktop.h"
#include "gui/core/keys.h"

namespace {

BarKeyForward g_forward = nullptr;
// Set while the hook runs; a key handed back during that time gets 0, which ends the loop.
bool g_forwarding = false;

// The timeout a style 3 bar gets when INFO extends it.
constexpr int32_t kExtendedTimeout = 200;

void rewrap(ChannelBar* bar) { channelBarWrap(bar); }

// Changes the bar's height while it shows: the area it leaves is recomposed, then it is redrawn.
void resize(ChannelBar* bar, int extended) {
  const Rect old = widgetRect(bar);
  // Hidden first, so composing the old rectangle draws what lies under the bar rather than the
  // bar.
  widgetSetVisible(bar, 0);
  desktopCompose(desktopGet(), bar, &old);
  bar->extended = extended;
  widgetSetVisible(bar, 1);
  channelBarShow(bar, 1, bar->detail);
}

int style2(ChannelBar* bar, intptr_t key) {
  const int32_t lines = int32_t(bar->lines.size()), rows = channelBarTextRows(bar);
  // Style 2 steps by whole pages, so firstLine is a page index here: 10 lines at 4 rows give pages
  // 0 to 2.
  const int32_t lastPage = lines > 0 ? (lines - 1) / rows : 0;
  switch (key) {
    case kKeyPageUp:
    case kKeyPageDown:
      bar->firstLine = std::clamp(bar->firstLine + (key == kKeyPageDown ? 1 : -1), 0, lastPage);
      widgetRedraw(bar);
      return 1;
    case kKeyColour3:
      // Now and next have different texts, so the lines are wrapped again before the redraw.
      bar->nowNext = !bar->nowNext;
      rewrap(bar);
      widgetRedraw(bar);
      return 1;
    case kKeyColour4:
      resize(bar, !bar->extended);
      return 1;
    default:
      return 0;
  }
}

int style3(ChannelBar* bar, intptr_t key) {
  // Only INFO acts on a collapsed bar; every other key then falls through unhandled.
  if (key == kKeyInfo && !bar->extended) {
    resize(bar, 1);
    bar->timeout = kExtendedTimeout;
    return 1;
  }
  if (!bar->extended) return 0;
  const int32_t lines = int32_t(bar->lines.size()), rows = channelBarTextRows(bar);
  switch (key) {
    case kKeyLeft:
    case kKeyRight:
      // Left sets nowNext, Right clears it.
      bar->nowNext = key == kKeyLeft;
      rewrap(bar);
      widgetRedraw(bar);
      return 1;
    case kKeyUp:
    case kKeyDown:
      // Here firstLine steps one line and stops when the last row is filled: 10 lines at 4 rows
      // give 0 to 6.
      bar->firstLine = std::clamp(bar->firstLine + (key == kKeyDown ? 1 : -1), 0, std::max(0, lines - rows));
      widgetRedraw(bar);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

void channelBarSetKeyForward(BarKeyForward forward) { g_forward = forward; }

int barForwardKey(const UiEvent* event) {
  if (!g_forward || g_forwarding) return 0;
  g_forwarding = true;
  const int result = g_forward(event);
  g_forwarding = false;
  return result;
}

int channelBarKey(ChannelBar* bar, intptr_t key) {
  if (!bar) return 0;
  if (barMosaicKey(bar, key)) return 1;
  // OK is consumed even when no hook is registered or the hook does not take it.
  if (key == kKeyOk) {
    UiEvent e;
    e.kind = kEventKey;
    e.p[0] = key;
    e.p[1] = kKeyPressed;
    barForwardKey(&e);
    return 1;
  }
  // Style 1: INFO shows what records or plays in the detail window while it is hidden.
  if (bar->style == 1 && key == kKeyInfo && osd_somethingRecordsOrPlays()) {
    RecordInfoDialog* detail = channelBarDetailWindow(bar);
    // Consumed only when the info box refreshed; otherwise the key goes unhandled.
    if (detail && !widgetIsShown(detail)) return infoBoxRefresh(detail) ? 1 : 0;
  }
  if (bar->style == 2) return style2(bar, key);
  if (bar->style == 3) return style3(bar, key);
  return 0;
}
