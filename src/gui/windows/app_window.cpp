/*
 * Creates the full-size application window and keeps its help bar pinned to the bottom edge.
 * classInit takes the sizes from an AppWindowRecord or its defaults, creates the help bar and sets
 * the insets around the content. It then places the bar, sets the PIN requirement and attaches the
 * window to the desktop. Each later resize re-runs placeHelpBar. appContentRect derives the
 * content area from the help bar's current position.
 */
#include "gui/windows/app_window.h"

#include "gui/core/desktop.h"
#include "gui/theme/looks.h"
#include "gui/widgets/help_bar.h"
#include "gui/windows/pin.h"

namespace {
constexpr int32_t kFrame = 4;

// The help bar keeps its height and stays at the bottom, as wide as the window allows.
void placeHelpBar(ApplicationWindow* w) {
  // widgetRect is absolute, so the bar's bounds are set in desktop coordinates.
  const Rect r = widgetRect(w);
  widgetSetBounds(w->helpBar, r.x + kFrame, r.y + r.height - w->helpHeight - kFrame, r.width - 2 * kFrame,
                  w->helpHeight);
}
}  // namespace

int ApplicationWindow::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* w = static_cast<ApplicationWindow*>(self);
  // Without an argument the defaults apply: 592 by 480, with a 54-pixel help bar.
  const AppWindowRecord record = argument ? *static_cast<AppWindowRecord*>(argument) : AppWindowRecord{};
  w->helpHeight = record.helpHeight;
  if (!(w->helpBar = helpBarNew())) return 0;
  w->insets[0] = w->insets[1] = w->insets[2] = kFrame;
  // The last inset reserves the help bar plus the frame above and below it: 54 + 8 = 62 by
  // default.
  w->insets[3] = record.helpHeight + 2 * kFrame;
  widgetSetLook(w, appWindowLook());
  // The base resize only sets the size. The help bar is positioned by the next two calls.
  w->Widget::resize(record.width, record.height);
  // With the defaults the help bar sits at y = 480 - 54 - 4 = 422.
  containerAddChild(w, w->helpBar, kFrame, record.height - record.helpHeight - kFrame);
  widgetResize(w->helpBar, record.width - 2 * kFrame, record.helpHeight);
  pinSetRequired(1);
  containerAttach(desktopGet(), w);
  return 1;
}

void ApplicationWindow::classDestroy(Object* self) {
  auto* w = static_cast<ApplicationWindow*>(self);
  widgetDestroy(w->helpBar);
  w->helpBar = nullptr;
}

void ApplicationWindow::resize(int32_t width, int32_t height) {
  // The container resizes first, so placeHelpBar reads the new rectangle.
  WidgetContainer::resize(width, height);
  placeHelpBar(this);
}

ApplicationWindow* appWindowNew(const AppWindowRecord* record) {
  return object_create<ApplicationWindow>(const_cast<AppWindowRecord*>(record));
}

Rect appContentRect(const ApplicationWindow* w) {
  if (!w) return {};
  const Rect r = widgetRect(w);
  const int32_t helpY = widgetRect(w->helpBar).y;
  // With the defaults this gives (4, 4, 584, 410), ending 8 pixels above the help bar.
  return {kFrame, kFrame, r.width - 2 * kFrame, helpY - r.y - 12};
}
