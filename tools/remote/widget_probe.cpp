/*
 * Exposes the live widget tree to remote scripts in three ways: a JSON section for the dump, an
 * indented text listing printed when a wait fails, and conditions that search the tree for a
 * widget by class, by shown text, or by the menu-language text of a named string id. Every walk
 * starts at the desktop and holds the toolkit lock while it reads widgets. Children are reached
 * through their container's serials, so a child that no longer resolves is left out.
 */
#include "widget_probe.h"

#include <map>

#include "conditions.h"
#include "dump.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "runtime/text/utf8.h"
#include "store/containers/linked_list.h"

namespace {

// Non-containers have no children; serials that no longer resolve to a child are dropped.
std::vector<Widget*> childrenOf(Widget* w) {
  std::vector<Widget*> list;
  auto* c = object_as<WidgetContainer>(w);
  if (!c) return list;
  for (uint32_t serial : containerChildSerials(c))
    if (Widget* child = containerFindChild(c, serial)) list.push_back(child);
  return list;
}

// Writes one JSON object per widget, recursing in child order; layer and children appear only for
// containers, so a childless container shows "children": [], and text appears only when it is not
// empty.
void node(Widget* w, Desktop* desktop, std::string* out) {
  Rect r = widgetRect(w);
  auto* c = object_as<WidgetContainer>(w);
  *out += "{\"class\": " + jsonString(class_name(w->classId)) + ", \"serial\": " + std::to_string(w->serial) +
          ", \"rect\": [" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
          std::to_string(r.height) + "], \"shown\": " + (widgetIsShown(w) ? "true" : "false") +
          ", \"focus\": " + (desktopFocus(desktop) == w ? "true" : "false");
  if (c) *out += ", \"layer\": " + std::to_string(c->layer);
  if (std::string text = w->shownText(); !text.empty()) *out += ", \"text\": " + jsonString(text);
  std::vector<Widget*> children = childrenOf(w);
  if (c) {
    *out += ", \"children\": [";
    for (size_t i = 0; i < children.size(); ++i) {
      if (i) *out += ", ";
      node(children[i], desktop, out);
    }
    *out += "]";
  }
  *out += "}";
}

void section(std::string* out) {
  GuiLockGuard lock;
  Desktop* desktop = desktopPeek();
  // With no desktop, the section's value is null rather than an empty object.
  if (!desktop) {
    *out += "null";
    return;
  }
  node(desktop, desktop, out);
}

// Each level is indented by two spaces; text is written between quotes exactly as shown, without
// the JSON escaping that node applies.
void lines(Widget* w, Desktop* desktop, int depth, std::string* out) {
  Rect r = widgetRect(w);
  *out += std::string(size_t(depth) * 2, ' ') + class_name(w->classId) + " #" + std::to_string(w->serial) + " (" +
          std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
          std::to_string(r.height) + ")" + (widgetIsShown(w) ? " shown" : " hidden") +
          (desktopFocus(desktop) == w ? " focus" : "");
  if (std::string text = w->shownText(); !text.empty()) *out += " \"" + text + "\"";
  *out += "\n";
  for (Widget* child : childrenOf(w)) lines(child, desktop, depth + 1, out);
}

// Some widget of the tree passes: shown, and with the focus on it or inside it when asked.
template <class Match>
bool anyWidget(const std::string& state, std::string* error, Match match) {
  // An unknown state sets error and fails; a missing desktop fails without setting an error.
  if (state != "shown" && state != "focused") return *error = "state is shown or focused", false;
  GuiLockGuard lock;
  Desktop* desktop = desktopPeek();
  if (!desktop) return false;
  // Depth-first through an explicit stack; a hidden widget's children are still visited, and each
  // is judged by its own widgetIsShown.
  std::vector<Widget*> pending{desktop};
  while (!pending.empty()) {
    Widget* w = pending.back();
    pending.pop_back();
    if (match(w) && widgetIsShown(w) && (state == "shown" || hasFocusWithin(w))) return true;
    for (Widget* child : childrenOf(w)) pending.push_back(child);
  }
  return false;
}

bool widgetOfClass(const Args& args, std::string* error) {
  const auto ofClass = [&](Widget* w) { return args[0] == class_name(w->classId); };
  // gone holds when no widget of the class is shown, whatever the focus.
  if (args[1] == "gone") return !anyWidget("shown", error, ofClass);
  return anyWidget(args[1], error, ofClass);
}

// Spaces in a script's text are written as underscores.
bool widgetWithText(const Args& args, std::string* error) {
  std::string text = args[0];
  // E.g. Save_changes matches a widget showing "Save changes"; a literal underscore can never be
  // matched.
  for (char& c : text)
    if (c == '_') c = ' ';
  return anyWidget(args[1], error, [&](Widget* w) { return w->shownText() == text; });
}

// The string ids by the names the code gives them; 0 for another name.
int32_t stringIdNamed(const std::string& name) {
// Builds the map once from the string-id lists, one entry per name and its id; 0 stands for
// unknown, so an id of 0 can never be found by name.
#define ORB_NAMED_ID(n, id, ...) {#n, id},
  static const std::map<std::string, int32_t> kIds = {ORB_BUNDLE_STRING_IDS(ORB_NAMED_ID)
                                                          ORB_BUILTIN_STRING_IDS(ORB_NAMED_ID)};
#undef ORB_NAMED_ID
  const auto it = kIds.find(name);
  return it == kIds.end() ? 0 : it->second;
}

// A text of the menu language by its string id's name, so that one script serves every language.
bool widgetWithString(const Args& args, std::string* error) {
  const int32_t id = stringIdNamed(args[0]);
  if (!id) return *error = "no string id named " + args[0], false;
  std::string text;
  {
    GuiLockGuard lock;
    text = wstr_toUtf8String(resString(id));
  }
  return anyWidget(args[1], error, [&](Widget* w) { return w->shownText() == text; });
}

}  // namespace

std::string widgetProbe_tree() {
  GuiLockGuard lock;
  Desktop* desktop = desktopPeek();
  if (!desktop) return "no widget tree\n";
  std::string out;
  lines(desktop, desktop, 0, &out);
  return out;
}

void widgetProbe_register() {
  remote_addDumpSection("widgets", section);
  // Each condition takes two arguments and prints the tree when a wait on it fails.
  remote_addCondition(
      "widget",
      "widget CLASS shown|focused|gone: a shown widget of that class (focused: the focus is on it or inside it; "
      "gone: none shown)",
      2, widgetOfClass, widgetProbe_tree);
  remote_addCondition("widget-text",
                      "widget-text TEXT shown|focused: a shown widget showing that text (write spaces as _)", 2,
                      widgetWithText, widgetProbe_tree);
  remote_addCondition("widget-string",
                      "widget-string STR_NAME shown|focused: a shown widget showing that string id's text in the menu "
                      "language",
                      2, widgetWithString, widgetProbe_tree);
}
