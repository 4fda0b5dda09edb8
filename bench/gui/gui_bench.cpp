// The toolkit's two hot paths against a memcpy of the whole screen: a key taken by the key hook until
// the focused control is repainted and flushed, and a stack of 20 windows recomposed after the top
// one closes.
#include <cstring>
#include <vector>

#include "common/headless_screen.h"
#include "common/ratio_main.h"
#include "graphics/screen/fb.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "gui/core/key_hook.h"
#include "support/gui_plain_look.h"

namespace {

constexpr int32_t kWidth = HeadlessScreen::kWidth, kHeight = HeadlessScreen::kHeight;
constexpr int kWindows = 20;

void screen() { static HeadlessScreen instance; }

// Repaints itself on every key: the cost of a control that shows what the key changed.
int repaintOnKey(EventListener* self, const UiEvent* event) {
  if (event->kind != kEventKey) return 0;
  widgetRedraw(static_cast<Widget*>(self));
  return 1;
}

WidgetContainer* openWindow(Rect r, uint32_t colour, PlainLook** look) {
  WidgetContainer* w = containerNew();
  *look = plainLookNew(colour);
  widgetSetBounds(w, r.x, r.y, r.width, r.height);
  widgetSetLook(w, *look);
  containerAttach(desktopGet(), w);
  widgetShow(w);
  return w;
}

void BM_KeyToFlush(benchmark::State& state) {
  screen();
  GuiLockGuard lock;
  PlainLook *windowLook = nullptr, *controlLook = plainLookNew(0xFFE0C000);
  WidgetContainer* window = openWindow({60, 48, 600, 480}, 0xFF203060, &windowLook);
  Widget* control = widgetNew(repaintOnKey);
  widgetResize(control, 200, 40);
  widgetSetLook(control, controlLook);
  containerAddChild(window, control, 20, 20);
  desktopSetFocus(desktopGet(), control);
  KeyEvent key{KEY_PRESSED, 0, 13};
  for (auto _ : state) {
    if (!keyHook(&key)) state.SkipWithError("key not taken");
    benchmark::ClobberMemory();
  }
  widgetDestroy(control);
  widgetDestroy(window);
  object_delete(controlLook);
  object_delete(windowLook);
}

void BM_CloseTopOfTwentyWindows(benchmark::State& state) {
  screen();
  GuiLockGuard lock;
  std::vector<WidgetContainer*> windows;
  std::vector<PlainLook*> looks(kWindows);
  for (int i = 0; i < kWindows; ++i)
    windows.push_back(openWindow({40 + 10 * i, 30 + 10 * i, 400, 300}, 0xFF000000u | uint32_t(0x101010 * (i % 15 + 1)),
                                 &looks[size_t(i)]));
  WidgetContainer* top = windows.back();
  for (auto _ : state) {
    widgetHide(top);
    benchmark::ClobberMemory();
    state.PauseTiming();
    widgetShow(top);
    state.ResumeTiming();
  }
  for (WidgetContainer* w : windows) widgetDestroy(w);
  for (PlainLook* look : looks) object_delete(look);
}

}  // namespace

BENCHMARK(BM_KeyToFlush);
BENCHMARK(BM_CloseTopOfTwentyWindows);
BENCHMARK(BM_Memcpy);
ORB_BENCH_RATIO(BM_KeyToFlush, BM_Memcpy);
ORB_BENCH_RATIO(BM_CloseTopOfTwentyWindows, BM_Memcpy);

ORB_BENCH_RATIO_MAIN()
