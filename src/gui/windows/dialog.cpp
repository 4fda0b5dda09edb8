/*
 * Builds framed pop-up dialogs made of a title bar, a help bar and a content area between them,
 * all attached to the desktop. topInset and helpHeight set the insets. placeBars re-lays out both
 * bars on every resize. dialogInnerRect and dialogFitContent convert between the dialog's size and
 * its content size. dialogHandleEvent turns OK and EXIT presses into dialogClose, which hides the
 * dialog, calls back and destroys it unless the callback already did.
 */
#include "gui/windows/dialog.h"

#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"
#include "gui/theme/looks.h"
#include "gui/widgets/help_bar.h"
#include "gui/windows/window_title.h"

namespace {
constexpr int32_t kFrame = 8;

// The frame, the title band and the gap below it; a dialog without a title has the frame alone.
int32_t topInset(const Dialog* d) {
  const int32_t th = titleHeight(d->title);
  // A 30-pixel title gives 30 + 16 = 46; no title gives 8.
  return th ? th + 2 * kFrame : kFrame;
}

void placeBars(Dialog* d) {
  const Rect r = widgetRect(d);
  widgetSetBounds(d->title, r.x + kFrame, r.y + kFrame, r.width - 2 * kFrame, titleHeight(d->title));
  widgetSetBounds(d->helpBar, r.x + kFrame, r.y + r.height - d->helpHeight - kFrame, r.width - 2 * kFrame,
                  d->helpHeight);
}
}  // namespace

int Dialog::classInit(Object* self, void* argument) {
  // A dialog cannot be built without a record.
  if (!argument) return 0;
  HandleEvent handler = dialogHandleEvent;
  if (!object_initAsParent(self, &handler, kClassId)) return 0;
  auto* d = static_cast<Dialog*>(self);
  const auto& record = *static_cast<DialogRecord*>(argument);
  d->helpHeight = record.helpHeight;
  d->okCloses = record.okCloses;
  d->exitCloses = record.exitCloses;
  d->callback = record.callback;
  d->userData = record.userData;
  if (!(d->title = titleNew(record.titleId)) || !(d->helpBar = helpBarNew())) return 0;
  // The text title is used only when no title id is given.
  if (record.titleId == 0 && record.titleText) d->title->titleText = record.titleText;
  // The title band is shown when either an id or a text is given.
  d->title->band = record.titleId != 0 || record.titleText;
  d->insets[0] = d->insets[2] = kFrame;
  d->insets[1] = topInset(d);
  d->insets[3] = record.helpHeight + 2 * kFrame;
  widgetSetLook(d, popUpLook());
  // The base resize sets the size. The bars are added and then laid out by placeBars below.
  d->Widget::resize(record.width, record.height);
  containerAddChild(d, d->title, kFrame, kFrame);
  containerAddChild(d, d->helpBar, kFrame, record.height - record.helpHeight - kFrame);
  placeBars(d);
  containerAttach(desktopGet(), d);
  return 1;
}

void Dialog::classDestroy(Object* self) {
  auto* d = static_cast<Dialog*>(self);
  widgetDestroy(d->title);
  widgetDestroy(d->helpBar);
  d->title = nullptr;
  d->helpBar = nullptr;
}

void Dialog::resize(int32_t width, int32_t height) {
  WidgetContainer::resize(width, height);
  placeBars(this);
}

Dialog* dialogNew(const DialogRecord* record) { return object_create<Dialog>(const_cast<DialogRecord*>(record)); }

void dialogClose(Dialog* d, int32_t answer) {
  if (!d) return;
  // The serial is read before the callback, which may destroy the dialog.
  const uint32_t serial = d->serial;
  // The dialog is hidden before the callback, so the callback already sees it gone from the
  // screen.
  widgetHide(d);
  if (d->callback) d->callback(d, answer, d->userData);
  // The callback may have destroyed the dialog already.
  if (live_find(serial) == d) widgetDestroy(d);
}

int dialogHandleEvent(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<Dialog*>(self);
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    const intptr_t key = event->p[0];
    if (key == kKeyOk && d->okCloses) {
      dialogClose(d, 1);
      return 1;
    }
    if (isExitKey(key) && d->exitCloses) {
      dialogClose(d, 0);
      return 1;
    }
  }
  // Other keys, key releases and non-key events fall through to the container's children.
  return containerHandleEvent(self, event);
}

Rect dialogInnerRect(const Dialog* d) {
  if (!d) return {};
  const Rect r = widgetRect(d);
  const int32_t top = topInset(d);
  // For example, height 300, help height 40 and a 30-pixel title give top 46 and height 300 - 40 -
  // 46 - 16 = 198.
  return {kFrame, top, r.width - 2 * kFrame, r.height - d->helpHeight - top - 2 * kFrame};
}

Rect dialogContentRect(const Dialog* d) {
  Rect inner = dialogInnerRect(d);
  const Rect r = widgetRect(d);
  inner.x += r.x;
  inner.y += r.y;
  return inner;
}

void dialogFitContent(Dialog* d, int32_t width, int32_t height) {
  if (!d) return;
  // This is the inverse of dialogInnerRect: content 198 high with top 46 and help 40 gives 46 + 40
  // + 198 + 16 = 300.
  widgetResize(d, width + 2 * kFrame, topInset(d) + d->helpHeight + height + 2 * kFrame);
}
