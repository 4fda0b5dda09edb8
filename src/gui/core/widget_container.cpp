/*
 * Implements containers: widgets whose children sit in a linked list, bottom to top, plus an
 * observer subject that the default handler notifies. Adding and raising put a container child
 * before the first sibling container of a higher layer; a child that is not a container always
 * goes to the end, the top. Moving a container shifts every child by the same delta, and painting
 * draws the container's look, then each child inside the narrowed clip. Adding offsets the child
 * by the container's position and removal subtracts it again. Destroying a container detaches its
 * children without destroying them.
 */
#include "gui/core/widget_container.h"

#include "graphics/draw/gc.h"
#include "gui/core/desktop.h"
#include "gui/core/look.h"
#include "store/containers/linked_list.h"

int WidgetContainer::classInit(Object* self, void* argument) {
  HandleEvent fallback = containerHandleEvent;
  // With no argument the default handler is installed through a local copy whose address serves as
  // the init argument.
  if (!object_initAsParent(self, argument ? argument : &fallback, kClassId)) return 0;
  auto* c = static_cast<WidgetContainer*>(self);
  c->observers = eventSubjectNew();
  c->children = linkedListNew();
  // Init fails when either the observer subject or the children list could not be made.
  return c->observers && c->children ? 1 : 0;
}

void WidgetContainer::classDestroy(Object* self) {
  auto* c = static_cast<WidgetContainer*>(self);
  Desktop* desktop = desktopPeek();
  // A container still listed among the desktop's windows is removed from it first; the desktop
  // itself skips this step.
  if (desktop && desktop != c && desktopIsChild(desktop, c)) containerRemoveChild(desktop, c);
  if (c->children) {
    // Walks a serial snapshot and looks each child up again, so a child that has already gone is
    // skipped; the parent is cleared only on children that still name this container.
    for (uint32_t serial : containerChildSerials(c))
      if (Widget* child = containerFindChild(c, serial); child && widgetParent(child) == c)
        widgetSetParent(child, nullptr);
    object_delete(c->children);
    c->children = nullptr;
  }
  c->focusChild = nullptr;
  object_delete(c->observers);
  c->observers = nullptr;
}

void WidgetContainer::setVisible(int flag) {
  if (flag == 1 && priv) {
    int32_t x = priv->x, y = priv->y;
    // A zero coordinate means centre: width 400 gives x = (720 - 400) / 2 = 160. As a result,
    // showing never leaves a container at exactly x 0 or y 0.
    if (x == 0) x = (kDesktopWidth - priv->width) / 2;
    // The vertical centre is rounded down to a multiple of 16: height 300 gives (576 - 300) / 2 =
    // 138, masked to 128.
    if (y == 0) y = ((kDesktopHeight - priv->height) / 2) & ~15;
    move(x, y);
  }
  Widget::setVisible(flag);
}

int WidgetContainer::paint(GraphicsContext* gc) {
  if (!widgetIsShown(this)) return 0;
  GcRect saved = gc_getClip(gc);
  Rect clip = rectIntersect(Rect{saved.x, saved.y, saved.width, saved.height}, widgetRect(this));
  // An empty clip still returns 1, so a caller such as widgetRedraw goes on to compose.
  if (rectIsEmpty(clip)) return 1;
  gc_setClip(gc, clip.x, clip.y, clip.width, clip.height);
  // The look draws first so the children land above it; the children follow in list order, each
  // later one covering the earlier ones.
  lookDraw(widgetLook(this), this, gc);
  ListWalk walk(children);
  for (ListValue value; walk.next(&value);) widgetPaintIn(containerChildOf(value), gc);
  // The caller's clip is put back so siblings painted after this container are not limited to its
  // rectangle.
  gc_setClip(gc, saved.x, saved.y, saved.width, saved.height);
  return 1;
}

void WidgetContainer::move(int32_t x, int32_t y) {
  if (!priv) return;
  // The delta is taken from the old position before the base move stores the new one. Example:
  // moving from (100, 50) to (120, 40) shifts each child by (+20, -10).
  int32_t dx = x - priv->x, dy = y - priv->y;
  if (children) {
    ListWalk walk(children);
    for (ListValue value; walk.next(&value);)
      if (Widget* child = containerChildOf(value)) {
        Rect r = widgetRect(child);
        // Each child moves through its own move slot, so nested containers carry their children
        // along too.
        child->move(r.x + dx, r.y + dy);
      }
  }
  Widget::move(x, y);
}

WidgetContainer* containerNew(HandleEvent handler) {
  return object_create<WidgetContainer>(handler ? &handler : nullptr);
}

int containerHandleEvent(EventListener* self, const UiEvent* event) {
  // A listener that is not a container notifies nobody; the 0 return lets the event continue to
  // the children.
  if (auto* c = object_as<WidgetContainer>(self)) subjectNotify(c->observers, event);
  return 0;
}

Widget* containerChildOf(void* value) { return listValueAs<Widget>(value); }

namespace {

ListPos positionOf(WidgetContainer* c, uint32_t serial) {
  if (!c || !c->children) return nullptr;
  for (ListPos p = firstPos(c->children); p; p = nextPos(c->children, p)) {
    ListValue value = nullptr;
    valueAt(c->children, p, &value);
    // The search is linear by serial; values that resolve to no widget never match.
    if (Widget* child = containerChildOf(value); child && child->serial == serial) return p;
  }
  return nullptr;
}

// Where a new child goes: before the first container of a strictly greater layer, else at the end.
ListPos insertionPoint(WidgetContainer* c, Widget* child) {
  auto* added = object_as<WidgetContainer>(child);
  // A child that is not a container gives no position, which sends it to the end of the list, the
  // top.
  if (!added) return nullptr;
  for (ListPos p = firstPos(c->children); p; p = nextPos(c->children, p)) {
    ListValue value = nullptr;
    valueAt(c->children, p, &value);
    auto* sibling = object_as<WidgetContainer>(containerChildOf(value));
    // Strictly greater means a new container goes after siblings of its own layer. Example: layers
    // [0, 0, 2] with a layer-0 addition inserts it before the layer-2 sibling.
    if (sibling && sibling->layer > added->layer) return p;
  }
  return nullptr;
}

}  // namespace

int containerAddChild(WidgetContainer* c, Widget* child, int32_t dx, int32_t dy) {
  if (!c || !child || !c->children || child == c) return 0;
  // A child already present is refused by serial, so it is never listed twice.
  if (positionOf(c, child->serial)) return 0;
  ListPos before = insertionPoint(c, child);
  // The list calls report success as 0; a failed insertion leaves the child's position and parent
  // untouched.
  if ((before ? insertBefore(c->children, before, child) : append(c->children, child)) != 0) return 0;
  Rect r = widgetRect(c);
  // The offsets are relative to the container's current position: a container at (100, 80) with
  // offsets (10, 20) puts the child at (110, 100).
  child->move(r.x + dx, r.y + dy);
  widgetSetParent(child, c);
  return 1;
}

int containerAttach(WidgetContainer* c, Widget* child) {
  if (!c || !child) return 0;
  // The child's current coordinates become its offsets inside the container.
  if (child->priv) child->priv->visible = 0;  // the flag only: no painting, no centring
  Rect r = widgetRect(child);
  return containerAddChild(c, child, r.x, r.y);
}

int containerRemoveChild(WidgetContainer* c, Widget* child) {
  if (!c || !child) return 0;
  ListPos p = positionOf(c, child->serial);
  if (!p) return 0;
  // The child's position is restored and its parent cleared even when the list removal fails; the
  // return value reflects only the removal.
  int removed = removeAt(c->children, p) == 0;
  Rect r = widgetRect(child), own = widgetRect(c);
  // Subtracting the container's position turns the child's absolute position back into one
  // relative to the container.
  child->move(r.x - own.x, r.y - own.y);
  widgetSetParent(child, nullptr);
  if (c->focusChild == child) c->focusChild = nullptr;
  return removed ? 1 : 0;
}

int containerRaise(WidgetContainer* c, Widget* child) {
  if (!c || !child) return 0;
  ListPos p = positionOf(c, child->serial);
  if (!p) return 0;
  ListValue value = nullptr;
  valueAt(c->children, p, &value);
  if (removeAt(c->children, p) != 0) return 0;
  ListPos before = insertionPoint(c, child);
  // The child goes back in at its insertion point: the end for a plain widget, the top of its own
  // layer for a container.
  return (before ? insertBefore(c->children, before, value) : append(c->children, value)) == 0;
}

Widget* containerFindChild(WidgetContainer* c, uint32_t serial) {
  ListPos p = positionOf(c, serial);
  ListValue value = nullptr;
  if (p) valueAt(c->children, p, &value);
  return p ? containerChildOf(value) : nullptr;
}

void containerSetFocusChild(WidgetContainer* c, Widget* child) {
  if (c) c->focusChild = child;
}

void containerSetLayer(WidgetContainer* c, int32_t layer) {
  if (c) c->layer = layer;
}

// A snapshot by serial, so walks that run handlers can survive children being removed or destroyed
// during the walk.
std::vector<uint32_t> containerChildSerials(WidgetContainer* c) {
  std::vector<uint32_t> serials;
  if (!c || !c->children) return serials;
  ListWalk walk(c->children);
  for (ListValue value; walk.next(&value);)
    if (Widget* child = containerChildOf(value)) serials.push_back(child->serial);
  return serials;
}
