#pragma once
// Containers: widgets with children. The children list is the stacking order, first bottom-most;
// containers among the children are kept in layer order. A container passes every event it receives
// to its observers, then lets it continue to its children.
#include <vector>

#include "gui/core/widget.h"

class LinkedList;

class WidgetContainer : public Widget {
 public:
  ORB_CLASS(WidgetContainer, 81, Widget)
  // The argument, when given, points to the HandleEvent to install (default: containerHandleEvent).
  static int classInit(Object* self, void* argument);
  // Leaves the Desktop, lets its children go (they are not destroyed) and destroys the observers.
  static void classDestroy(Object* self);

  void setVisible(int flag) override;  // centres on showing when x or y is 0
  int paint(GraphicsContext* gc) override;
  void move(int32_t x, int32_t y) override;

  int32_t layer = -1;
  EventSubject* observers = nullptr;
  int32_t insets[4] = {2, 2, 2, 2};  // left, top, right, bottom
  LinkedList* children = nullptr;    // Widgets (or References to them), bottom to top
  Widget* focusChild = nullptr;
};

WidgetContainer* containerNew(HandleEvent handler = nullptr);
// The container's default handler: notifies the observers, returns 0.
int containerHandleEvent(EventListener* self, const UiEvent* event);

int containerAddChild(WidgetContainer* c, Widget* child, int32_t dx, int32_t dy);
int containerAttach(WidgetContainer* c, Widget* child);
int containerRemoveChild(WidgetContainer* c, Widget* child);
// Moves a child above its siblings of the same layer (nothing is painted); 0 when it is no child.
int containerRaise(WidgetContainer* c, Widget* child);
// The child with that serial (a Reference resolved), or null.
Widget* containerFindChild(WidgetContainer* c, uint32_t serial);
void containerSetFocusChild(WidgetContainer* c, Widget* child);
void containerSetLayer(WidgetContainer* c, int32_t layer);
// The children's serials, bottom to top: walks that call handlers look each one up again.
std::vector<uint32_t> containerChildSerials(WidgetContainer* c);
// The widget of a children-list value (a Reference resolved), or null.
Widget* containerChildOf(void* value);
