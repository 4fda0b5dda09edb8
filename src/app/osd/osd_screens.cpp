#include "app/osd/osd_screens.h"

#include <cstring>

#include "gui/core/desktop.h"
#include "gui/core/widget.h"

namespace {
bool isWindow(ClassId id) {
  for (int depth = 0; id != kNoClass && id != 0 && depth < kClassSlots; ++depth, id = class_parent(id))
    if (id == Widget::kClassId) return true;
  return false;
}
}  // namespace

Widget* osdOpenScreen(ClassId id, void* argument) {
  Object* built = object_createById(id, argument);
  if (!built) return nullptr;
  auto* w = object_as<Widget>(built);
  if (!w) {
    object_delete(built);
    return nullptr;
  }
  return desktopShowAndFocus(desktopGet(), w) ? w : nullptr;
}

ClassId osdScreenClass(const char* name) {
  if (!name || !*name) return kNoClass;
  for (int id = 0; id < kClassSlots; ++id)
    if (class_constructor(ClassId(id)) && std::strcmp(class_name(ClassId(id)), name) == 0 && isWindow(ClassId(id)))
      return ClassId(id);
  return kNoClass;
}
