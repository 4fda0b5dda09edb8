/*
 * Implements the widget record. Geometry, visibility, look and parent live in a private record
 * taken from the application pool at class init and freed at destroy, and every accessor accepts a
 * null widget or missing record. Focus links store serials that are looked up in the live-object
 * table on each use, so a destroyed neighbour reads as null. Painting goes through widgetPaintIn:
 * it checks that the widget is shown and meets the clip, marks the widget as this thread's current
 * painted one, and calls its paint slot. widgetRedraw and widgetUpdate build a clipped context,
 * paint, recompose the desktop around the widget, then free the context.
 */
#include "gui/core/widget.h"

#include <atomic>

#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"
#include "gui/core/look.h"
#include "gui/core/widget_painting.h"
#include "runtime/pool.h"

int Widget::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* w = static_cast<Widget*>(self);
  // The private record is taken only after the parent init succeeds; if allocation fails, init
  // returns 0 with priv still null.
  void* block = pool_alloc(POOL_FTA_APPLICATION, sizeof(WidgetPrivate));
  if (!block) return 0;
  // Placement new gives the defaults: zero geometry, visible flag 1, no look and no parent.
  w->priv = ::new (block) WidgetPrivate();
  return 1;
}

void Widget::classDestroy(Object* self) {
  auto* w = static_cast<Widget*>(self);
  // A focus left on a destroyed widget would be followed by the next key.
  if (Desktop* desktop = desktopPeek(); desktop && desktop->focus == w) desktop->focus = nullptr;
  // The parent's focus child is cleared too, so a container never keeps pointing at this widget
  // once it is gone.
  if (WidgetContainer* parent = widgetParent(w); parent && parent->focusChild == w) parent->focusChild = nullptr;
  if (w->priv) pool_free(POOL_FTA_APPLICATION, w->priv, sizeof(WidgetPrivate));
  w->priv = nullptr;
}

void Widget::close() { widgetClose(this); }

void Widget::setVisible(int flag) {
  if (priv && priv->visible != flag) priv->visible = flag;
}

int Widget::paint(GraphicsContext* gc) { return lookDraw(widgetLook(this), this, gc); }

void Widget::move(int32_t x, int32_t y) {
  if (!priv) return;
  priv->x = x;
  priv->y = y;
}

void Widget::resize(int32_t width, int32_t height) {
  if (!priv) return;
  priv->width = width;
  priv->height = height;
}

// The handler travels by address as the init argument; a null handler passes no argument at all.
Widget* widgetNew(HandleEvent handler) { return object_create<Widget>(handler ? &handler : nullptr); }

Rect widgetRect(const Widget* w) {
  if (!w || !w->priv) return {};
  return {w->priv->x, w->priv->y, w->priv->width, w->priv->height};
}

void widgetMove(Widget* w, int32_t x, int32_t y) {
  if (w) w->move(x, y);
}
void widgetResize(Widget* w, int32_t width, int32_t height) {
  if (w) w->resize(width, height);
}
void widgetSetBounds(Widget* w, int32_t x, int32_t y, int32_t width, int32_t height) {
  widgetMove(w, x, y);
  widgetResize(w, width, height);
}
void widgetSetVisible(Widget* w, int flag) {
  if (w) w->setVisible(flag);
}
int widgetVisibleFlag(const Widget* w) { return w && w->priv ? w->priv->visible : 0; }
void widgetSetLook(Widget* w, Look* look) {
  if (w && w->priv) w->priv->look = look;
}
Look* widgetLook(const Widget* w) { return w && w->priv ? w->priv->look : nullptr; }
void widgetSetAttribute(Widget* w, int32_t attribute) {
  if (w && w->priv) w->priv->attribute = attribute;
}
int32_t widgetAttribute(const Widget* w) { return w && w->priv ? w->priv->attribute : 0; }
WidgetContainer* widgetParent(const Widget* w) { return w && w->priv ? w->priv->parent : nullptr; }
void widgetSetParent(Widget* w, WidgetContainer* parent) {
  if (w && w->priv) w->priv->parent = parent;
}

void widgetLinkHorizontal(Widget* a, Widget* b) {
  if (!a || !b) return;
  a->links[kLinkRight] = b->serial;
  b->links[kLinkLeft] = a->serial;
}

void widgetLinkVertical(Widget* a, Widget* b) {
  if (!a || !b) return;
  a->links[kLinkDown] = b->serial;
  b->links[kLinkUp] = a->serial;
}

Widget* widgetNeighbour(const Widget* w, WidgetLink link) {
  // The no-serial marker short-circuits to null without a lookup; any other serial is resolved
  // again on each call.
  return w && w->links[link] != kNoSerial ? live_findAs<Widget>(w->links[link]) : nullptr;
}

int widgetIsShown(const Widget* w) {
  if (!w) return 0;
  // The depth bound only guards against a parent cycle made by hand.
  for (int depth = 0; w && depth < 4096; w = widgetParent(w), ++depth)
    if (!widgetVisibleFlag(w)) return 0;
  // The loop ends with w null only when it climbed past the root with every flag set; if the depth
  // bound stops it first, w is still set and the widget counts as hidden.
  return w ? 0 : 1;
}

Widget* widgetTopLevel(Widget* w) {
  Desktop* desktop = desktopPeek();
  if (!desktop) return nullptr;
  // Climbs until a parent equals the Desktop; a chain that ends elsewhere, or runs past 4096
  // steps, gives null.
  for (int depth = 0; w && depth < 4096; ++depth) {
    WidgetContainer* parent = widgetParent(w);
    if (parent == desktop) return w;
    w = parent;
  }
  return nullptr;
}

// The default repaint goes through widgetPaintIn, so it gets the shown and clip checks and the
// painting scope.
int Look::repaint(Widget* w, GraphicsContext* gc) { return widgetPaintIn(w, gc); }

int lookDraw(Look* look, Widget* widget, GraphicsContext* gc) {
  // A hidden widget or a missing look returns 0 before the look is asked to draw.
  if (!look || !widgetIsShown(widget)) return 0;
  return look->draw(widget, gc);
}

namespace {
// The font source is atomic so any thread building a context reads the registered one; the painted
// widget is per thread, so each thread keeps its own nesting.
std::atomic<ContextFontSource> g_contextFont{nullptr};
thread_local const Widget* t_painting = nullptr;

// Makes a widget the one being painted for a scope; nested paints restore their parent's.
class PaintingScope {
 public:
  explicit PaintingScope(const Widget* w) : saved_(t_painting) { t_painting = w; }
  ~PaintingScope() { t_painting = saved_; }
  PaintingScope(const PaintingScope&) = delete;
  PaintingScope& operator=(const PaintingScope&) = delete;

 private:
  const Widget* saved_;
};
}  // namespace

const Widget* widgetPainting() { return t_painting; }

void widgetSetContextFontSource(ContextFontSource source) { g_contextFont = source; }

GraphicsContext* widgetContext(Widget* w) {
  if (!w) return nullptr;
  Rect clip = widgetRect(w);
  // Each ancestor narrows the clip in turn up to the root, so a widget partly outside its parent
  // keeps only the part the parent covers.
  for (WidgetContainer* a = widgetParent(w); a; a = widgetParent(a)) clip = rectIntersect(clip, widgetRect(a));
  // The context spans the whole desktop; only the clip set next limits where it draws.
  GraphicsContext* gc = gc_new(0, 0, kDesktopWidth, kDesktopHeight);
  if (!gc) return nullptr;
  // An empty intersection leaves an empty clip: the context draws nothing.
  gc_setClip(gc, clip.x, clip.y, rectIsEmpty(clip) ? 0 : clip.width, rectIsEmpty(clip) ? 0 : clip.height);
  if (ContextFontSource font = g_contextFont.load()) gc_setFont(gc, font());
  return gc;
}

int widgetPaintIn(Widget* w, GraphicsContext* gc) {
  if (!w || !gc || !widgetIsShown(w)) return 0;
  GcRect c = gc_getClip(gc);
  // A widget whose rectangle misses the current clip is skipped with 0, and its paint slot never
  // runs.
  if (rectIsEmpty(rectIntersect(widgetRect(w), Rect{c.x, c.y, c.width, c.height}))) return 0;
  // The scope restores the previous painted widget when this call returns, including when a
  // container paints its children through nested calls.
  PaintingScope scope(w);
  return w->paint(gc);
}

int widgetRedraw(Widget* w) {
  GraphicsContext* gc = widgetContext(w);
  if (!gc) return 0;
  int drawn = widgetPaintIn(w, gc);
  // The desktop is recomposed only when the paint reports drawing; the context is freed either
  // way.
  if (drawn) desktopCompose(desktopGet(), w, nullptr);
  gc_free(gc);
  return drawn;
}

int widgetUpdate(Look* look, Widget* w, const LookChange* change) {
  if (!look || !widgetIsShown(w)) return 0;
  GraphicsContext* gc = widgetContext(w);
  if (!gc) return 0;
  int result;
  {
    // The scope closes before composing, so the current painted widget is already restored when
    // desktopCompose runs.
    PaintingScope scope(w);
    result = look->update(w, gc, change);
  }
  if (result) {
    // The rectangle handed to the desktop is the context's clip as it stands after the update, not
    // the widget's full rectangle.
    GcRect c = gc_getClip(gc);
    Rect changed{c.x, c.y, c.width, c.height};
    desktopCompose(desktopGet(), w, &changed);
  }
  gc_free(gc);
  return result;
}
