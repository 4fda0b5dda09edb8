#include "app/osd/osd_screens.h"

#include <cstring>

#include "gui/core/desktop.h"
#include "gui/core/live_objects.h"
#include "gui/core/widget.h"
#include "gui/windows/message_prompt.h"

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
  // Opened while a question waits (a timer's, asked from a task; the start-up's installation menu may
  // open late): the screen opens beneath it, and the keys come to it once the question is answered.
  const uint32_t serial = w->serial;
  if (promptShowBeneathQuestion(w)) return live_find(serial) == w ? w : nullptr;
  return desktopShowAndFocus(desktopGet(), w) ? w : nullptr;
}

ClassId osdScreenClass(const char* name) {
  if (!name || !*name) return kNoClass;
  for (int id = 0; id < kClassSlots; ++id)
    if (class_constructor(ClassId(id)) && std::strcmp(class_name(ClassId(id)), name) == 0 && isWindow(ClassId(id)))
      return ClassId(id);
  return kNoClass;
}
