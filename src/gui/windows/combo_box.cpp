/*
 * Runs the ComboBox control and its pop-up. A key press on the combo calls open, which builds a
 * Menu over the options and puts it inside a Dialog placed at the combo's position; popUp and
 * popUpMenu record the pair while it is open. The pair goes away in one of three ways: chosen (an
 * option picked), dismissed (the dialog closed by EXIT), or popUpHandleEvent (a close-pop-ups
 * event). Live-object serials guard against the combo or pop-up having been destroyed by a
 * callback. ComboBoxLook draws the selected caption and the key icon.
 */
#include "gui/windows/combo_box.h"

#include <algorithm>

#include "graphics/draw/gc.h"
#include "graphics/images/image.h"
#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/look_registry.h"
#include "gui/theme/resources.h"
#include "gui/theme/theme.h"
#include "gui/windows/dialog.h"
#include "gui/windows/menu.h"
#include "gui/windows/window_help.h"
#include "gui/windows/windows_text.h"

namespace {

constexpr int32_t kHeight = 32;
constexpr int32_t kOkIcon = 71, kListIcon = 88;

// The pop-up's dialog handler: kind 10 takes it away; the rest is the dialog's.
int popUpHandleEvent(EventListener* self, const UiEvent* event) {
  if (event->kind == kEventClosePopUps) {
    auto* d = static_cast<Dialog*>(self);
    auto* combo = static_cast<ComboBox*>(d->userData);
    // The dialog can outlive the combo, so the combo is used only while its serial still finds it
    // alive.
    if (combo && live_find(combo->serial) == combo) {
      Menu* menu = combo->popUpMenu;
      combo->popUp = nullptr;
      combo->popUpMenu = nullptr;
      widgetDestroy(d);
      widgetDestroy(menu);
    }
    // Left unconsumed, so the event still reaches other listeners.
    return 0;
  }
  return dialogHandleEvent(self, event);
}

void closePopUp(ComboBox* c) {
  // The fields are cleared before anything is destroyed, so the combo never points at a destroyed
  // pop-up.
  Dialog* d = c->popUp;
  Menu* menu = c->popUpMenu;
  c->popUp = nullptr;
  c->popUpMenu = nullptr;
  widgetDestroy(d);
  widgetDestroy(menu);
}

void chosen(Menu* menu, int32_t cursor, void* userData) {
  auto* c = static_cast<ComboBox*>(userData);
  // Activations from any menu other than the current pop-up's are ignored.
  if (!c || c->popUpMenu != menu) return;
  c->selected = cursor;
  widgetHide(c->popUp);
  desktopSetFocus(desktopGet(), nullptr);
  widgetRedraw(c);
  // The serial is saved because the callback may destroy the combo. Its classDestroy then closes
  // the pop-up itself.
  const uint32_t serial = c->serial;
  if (c->callback) c->callback(c, c->options[size_t(cursor)].value, c->userData);
  if (live_find(serial) == c) closePopUp(c);
}

// EXIT closes the pop-up: the combo lets go of it.
void dismissed(Dialog*, int32_t, void* userData) {
  auto* c = static_cast<ComboBox*>(userData);
  if (!c) return;
  Menu* menu = c->popUpMenu;
  c->popUp = nullptr;
  c->popUpMenu = nullptr;
  // dialogClose destroys the dialog after this callback returns, so only the menu is destroyed
  // here.
  widgetDestroy(menu);
}

void open(ComboBox* c) {
  // A second open while one is already showing does nothing.
  if (c->popUp) return;
  const Rect r = widgetRect(c);
  MenuRecord mr;
  mr.count = int32_t(c->options.size());
  mr.width = r.width;
  // The menu record points at the combo's own option array, and the menu cursor starts on the
  // current selection.
  mr.entries = c->options.data();
  mr.activated = chosen;
  mr.userData = c;
  mr.cursor = c->selected;
  Menu* menu = menuNew(&mr);
  // Fields are set only once both the menu and the dialog exist. A failed dialog takes the menu
  // with it.
  if (!menu) return;
  menuSetHelp(menu, &kComboMenuHelp);
  DialogRecord dr;
  dr.titleId = c->titleId;
  dr.helpHeight = helpHeightFor(kComboMenuHelp);
  dr.okCloses = 0;  // OK belongs to the menu
  dr.callback = dismissed;
  dr.userData = c;
  Dialog* d = dialogNew(&dr);
  if (!d) {
    widgetDestroy(menu);
    return;
  }
  d->handleEvent = popUpHandleEvent;
  const Rect menuRect = widgetRect(menu);
  dialogFitContent(d, menuRect.width, menuRect.height);
  // Over the combo box where it fits, moved up or left as far as needed to stay on the screen.
  const Rect size = widgetRect(d);
  // The dialog is placed 8 pixels up and left of the combo. Where it would run off the screen it
  // is pulled back to end at the edge; a dialog larger than the screen starts at 0.
  widgetMove(d, std::clamp(r.x - 8, 0, std::max(0, kDesktopWidth - size.width)),
             std::clamp(r.y - 8, 0, std::max(0, kDesktopHeight - size.height)));
  const Rect inner = dialogInnerRect(d);
  containerAddChild(d, menu, inner.x, inner.y);
  containerSetFocusChild(d, menu);
  c->popUp = d;
  c->popUpMenu = menu;
  // Show and focus come last, after the pop-up is fully built and recorded.
  desktopShowAndFocus(desktopGet(), d);
}

}  // namespace

int ComboBox::classInit(Object* self, void* argument) {
  HandleEvent handler = comboHandleEvent;
  // The handler is handed to the base init. A missing record fails before any field is set.
  if (!argument || !object_initAsParent(self, &handler, kClassId)) return 0;
  const auto& r = *static_cast<ComboRecord*>(argument);
  // This check runs after the base init, so a record without options still fails the construction.
  if (r.count <= 0 || !r.options) return 0;
  auto* c = static_cast<ComboBox*>(self);
  c->options.assign(r.options, r.options + r.count);
  c->key = r.key;
  c->titleId = r.titleId;
  c->callback = r.selected;
  c->userData = r.userData;
  widgetSetLook(c, lookInstance<ComboBoxLook>());
  // The height is always kHeight (32), set through the base resize and bypassing the -1 rule in
  // ComboBox::resize.
  c->Widget::resize(r.width, kHeight);
  return 1;
}

void ComboBox::classDestroy(Object* self) {
  auto* c = static_cast<ComboBox*>(self);
  // The pop-up is closed only while it is still alive.
  if (c->popUp && live_find(c->popUp->serial) == c->popUp) closePopUp(c);
}

void ComboBox::resize(int32_t width, int32_t height) {
  // For example, a normal font size of 20 gives a height of 36.
  Widget::resize(width, height == -1 ? themeFontSize(kFontNormal) + 16 : height);
}

std::string ComboBox::shownText() const { return menuEntryText(options, selected); }

ComboBox* comboNew(const ComboRecord* r) { return object_create<ComboBox>(const_cast<ComboRecord*>(r)); }

int comboHandleEvent(EventListener* self, const UiEvent* event) {
  auto* c = static_cast<ComboBox*>(self);
  if (event->kind == kEventFocus) {
    widgetRedraw(c);
    return 0;
  }
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && event->p[0] == c->key) {
    open(c);
    return 1;
  }
  return 0;
}

int32_t comboSelected(const ComboBox* c) { return c ? c->selected : 0; }

void comboSelect(ComboBox* c, int32_t index) {
  // Out-of-range indexes are ignored. The widget is redrawn only when it has a top-level window.
  if (!c || index < 0 || index >= int32_t(c->options.size())) return;
  c->selected = index;
  if (widgetTopLevel(c)) widgetRedraw(c);
}

int32_t comboIcon(const ComboBox* c) {
  if (!c) return -1;
  // Any key other than OK or LIST gives -1, so the look draws no icon and no glyph.
  return c->key == kKeyOk ? kOkIcon : c->key == kKeyList ? kListIcon : -1;
}

int ComboBoxLook::draw(Widget* w, GraphicsContext* gc) {
  auto* c = object_as<ComboBox>(w);
  if (!c) return 0;
  const Rect r = widgetRect(c);
  // Focused: the fill and text of a focused button, and the focus ring.
  const bool focused = hasFocusWithin(c);
  const FrameSet* frame = themeFrame(kSmallBorder);
  drawFramedBox(gc, frame, r, focused ? themeColour(8, 4) : themeColour(2, 1));
  // The ring lies on the fill, inside the frame: over the frame's dark outline a dark focus colour (the
  // light skin's) would not show.
  const int32_t edge = frame && frame->pieces[kPieceL] ? frame->pieces[kPieceL]->width : 0;
  if (focused)
    drawFocusRing(gc, Rect{r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge}, themeColour(2, 3));
  const int32_t iconId = comboIcon(c);
  const Image* icon = iconId > 0 ? themeIcon(iconId) : nullptr;
  // With an icon, 8 pixels are kept on each side plus the icon's width. Without one, a fixed 46
  // pixels are kept.
  const int32_t textWidth = icon ? r.width - 16 - icon->width : r.width - 46;
  GcFontScope font(gc, themeFont(kFontNormal));
  drawText(gc, menuEntryCaption(c->options[size_t(c->selected)]), Rect{r.x + 8, r.y, textWidth, r.height}, kAlignStart,
           kAlignCentre, focused ? themeColour(2, 3) : themeColour(2, 0));
  const Rect iconCell{r.x, r.y, r.width - 8, r.height};
  if (icon)
    drawImageAligned(gc, icon, iconCell, kAlignEnd, kAlignCentre);
  else if (iconId > 0)
    drawKeyGlyph(gc, iconId, iconCell, kAlignEnd, kAlignCentre);
  return 1;
}
