/*
 * Packs a change code and one argument into a LookChange for the widget's look, skipping widgets
 * that have no top-level window.
 */
#include "gui/windows/partial_update.h"

#include "gui/core/look.h"
#include "gui/core/widget.h"

int partialUpdate(Widget* w, int32_t code, intptr_t arg) {
  if (!widgetTopLevel(w)) return 0;
  LookChange change;
  change.code = code;
  change.args[0] = arg;
  return widgetUpdate(widgetLook(w), w, &change);
}
