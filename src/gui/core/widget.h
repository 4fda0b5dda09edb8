#pragma once
// Widgets: the nodes of the on-screen tree. Coordinates are absolute screen pixels. A widget is
// shown when its own visible flag and every ancestor's are set. Painting is immediate: a change paints
// into the OSD plane, then the touched rectangle is recomposed with the windows above and flushed.
#include <cstdint>
#include <string>

#include "gui/core/event_listener.h"
#include "gui/core/rect.h"

class Look;
struct LookChange;
class WidgetContainer;
struct GraphicsContext;
struct Font;

constexpr int32_t kDesktopWidth = 720;
constexpr int32_t kDesktopHeight = 576;

enum WidgetLink { kLinkLeft = 0, kLinkRight = 1, kLinkUp = 2, kLinkDown = 3 };

// Pool POOL_FTA_APPLICATION, freed by the widget's destroy.
struct WidgetPrivate {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t visible = 1;
  Look* look = nullptr;
  int32_t attribute = 0;  // the screens' own word
  int32_t reserved = 0;
  WidgetContainer* parent = nullptr;
};

class Widget : public EventListener {
 public:
  ORB_CLASS(Widget, 82, EventListener)
  // The argument, when given, points to the HandleEvent to install.
  static int classInit(Object* self, void* argument);
  // Lets go of the focus that rests on the widget (desktop and parent) and frees the private record.
  static void classDestroy(Object* self);

  // Slots.
  virtual void close();                     // widgetClose
  virtual void setVisible(int flag);        // stores the flag; paints nothing
  virtual int paint(GraphicsContext* gc);   // the look draws
  virtual void move(int32_t x, int32_t y);  // stores the position
  virtual void resize(int32_t width, int32_t height);
  // The text the widget shows, if it shows one (for the state dump); UTF-8.
  virtual std::string shownText() const { return {}; }

  // Focus neighbours by serial: a destroyed neighbour is never followed.
  uint32_t links[4] = {kNoSerial, kNoSerial, kNoSerial, kNoSerial};
  WidgetPrivate* priv = nullptr;
};

Widget* widgetNew(HandleEvent handler = nullptr);

// Geometry and attributes; a null widget is ignored or gives 0 / null.
Rect widgetRect(const Widget* w);
void widgetMove(Widget* w, int32_t x, int32_t y);
void widgetResize(Widget* w, int32_t width, int32_t height);
void widgetSetBounds(Widget* w, int32_t x, int32_t y, int32_t width, int32_t height);
void widgetSetVisible(Widget* w, int flag);
int widgetVisibleFlag(const Widget* w);
void widgetSetLook(Widget* w, Look* look);
Look* widgetLook(const Widget* w);
void widgetSetAttribute(Widget* w, int32_t attribute);
int32_t widgetAttribute(const Widget* w);
WidgetContainer* widgetParent(const Widget* w);
void widgetSetParent(Widget* w, WidgetContainer* parent);
void widgetLinkHorizontal(Widget* a, Widget* b);  // a.right = b, b.left = a
void widgetLinkVertical(Widget* a, Widget* b);    // a.down = b, b.up = a
// The live neighbour of a link, or null.
Widget* widgetNeighbour(const Widget* w, WidgetLink link);
int widgetIsShown(const Widget* w);
// The ancestor (or the widget) whose parent is the Desktop; null when not under the Desktop.
Widget* widgetTopLevel(Widget* w);

// Painting.
// A context whose clip is the widget's rectangle narrowed by each ancestor's, with the font the
// context-font source gives (the theme's NORMAL font once the theme is built); the caller frees it.
GraphicsContext* widgetContext(Widget* w);
// The theme registers where contexts take their font from (null: no font); set at start-up only.
using ContextFontSource = Font* (*)();
void widgetSetContextFontSource(ContextFontSource source);
// Paints the widget when it is shown and its rectangle meets the context's clip; the paint's result.
int widgetPaintIn(Widget* w, GraphicsContext* gc);
// Repaints the widget and brings the screen up to date around it; what widgetPaintIn gave.
int widgetRedraw(Widget* w);
// A partial redraw by the look's update; its result (0 when the widget is not shown).
int widgetUpdate(Look* look, Widget* w, const LookChange* change);

// Show, hide, close, destroy.
int widgetShow(Widget* w);
int widgetHide(Widget* w);
void widgetClose(Widget* w);
void widgetDestroy(Widget* w);
