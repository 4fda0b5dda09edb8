/*
 * Exposes the common-interface MMI dialogue to remote scripts. The dump section renders the link
 * status, the current page and the module's received log as JSON. Two conditions are read off the
 * current page, and two steps insert or remove the scripted module. Reads of the page and its
 * widgets happen under GuiLockGuard. Both conditions share one report: the same section prefixed
 * with "mmi: ".
 */
#include "ci_probe.h"

#include "conditions.h"
#include "devices/ci/ci_module.h"
#include "dump.h"
#include "gui/ci/mmi_dialogue.h"
#include "gui/ci/mmi_page.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "gui/widgets/inputbox.h"
#include "gui/windows/app_window.h"
#include "gui/windows/scrollable_menu.h"
#include "runtime/text/utf8.h"

namespace {

std::string num(long long v) { return std::to_string(v); }
std::string flag(bool v) { return v ? "true" : "false"; }
// A missing text renders as JSON null rather than as an empty string.
std::string text(const char16_t* s) { return s ? jsonString(wstr_toUtf8String(s)) : "null"; }

// Under the toolkit lock.
std::string page() {
  MmiPage* p = mmiCurrentPage();
  if (!p) return "null";
  const bool enquiry = mmiPageKind(p) == kMmiPageEnquiry;
  std::string items;
  for (int32_t i = 0; !enquiry && i < p->rows; i++)
    items += (i ? ", " : "") + text(p->cells[i] ? p->cells[i]->text : nullptr);
  Widget* focus = mmiPageFocus(p);
  std::string out = std::string("{\"kind\": ") +
                    (enquiry                                                                ? "\"enquiry\""
                     : p->rows && p->cells[0] && (p->cells[0]->kind & ~kMmiCellChosen) == 0 ? "\"list\""
                                                                                            : "\"menu\"") +
                    ", \"title\": " + text(p->title) + ", \"subtitle\": " + text(p->subtitle) +
                    ", \"bottom\": " + text(p->bottom) + ", \"items\": [" + items + "]";
  if (auto* menu = object_as<ScrollableMenu>(focus)) out += ", \"cursor\": " + num(menu->cursor);
  if (auto* box = object_as<Inputbox>(focus))
    out += ", \"input\": " + jsonString(box->shownText()) + ", \"maxLength\": " + num(inputMaxLength(box));
  Widget* window = mmiPageWindow(p);
  out += ", \"shown\": " + flag(widgetIsShown(window)) + ", \"focused\": " + flag(hasFocusWithin(window)) + "}";
  return out;
}

void section(std::string* out) {
  const MmiStatus s = mmiStatus();
  std::string log;
  // The status and the module log are gathered before the lock is taken; the page, the
  // retired-window count and the module node are read while it is held.
  for (const std::string& line : ciModuleLog()) log += (log.empty() ? "" : ", ") + jsonString(line);
  GuiLockGuard lock;
  *out += "{\"linkUp\": " + flag(s.linkUp) + ", \"task\": " + flag(s.taskRunning) +
          ", \"windowSaved\": " + flag(s.windowSaved) + ", \"objectsRead\": " + num(s.objectsRead) +
          ", \"answersSent\": " + num(s.answersSent) + ", \"retiredWindows\": " + num(mmiRetiredWindows()) +
          ", \"page\": " + page() + ", \"module\": {\"node\": " + jsonString(ciModuleNode()) + ", \"received\": [" +
          log + "]}}";
}

bool shown(const Args& args, std::string* error) {
  if (args.size() != 1) return *error = "usage: mmi-shown ID|none", false;
  GuiLockGuard lock;
  MmiPage* p = mmiCurrentPage();
  // "none" also requires that no window is saved and no page window is retired, so a dialogue
  // still being torn down does not count as gone.
  if (args[0] == "none") return !p && !mmiStatus().windowSaved && mmiRetiredWindows() == 0;
  // Otherwise the module's current node must equal the argument, and the page window must hold the
  // focus somewhere within it.
  return p && ciModuleNode() == args[0] && hasFocusWithin(mmiPageWindow(p));
}

bool typed(const Args& args, std::string* error) {
  long long n = 0;
  // parseInt takes base prefixes, so "0x3" means 3; negative counts are rejected as usage errors.
  if (args.size() != 1 || !parseInt(args[0], &n) || n < 0) return *error = "usage: mmi-typed N", false;
  GuiLockGuard lock;
  auto* box = object_as<Inputbox>(mmiPageFocus(mmiCurrentPage()));
  // Counts the char16_t units of the input's text, not of its shown text. For example, typed "12"
  // gives 2.
  return box && std::char_traits<char16_t>::length(inputText(box)) == size_t(n);
}

std::string report() {
  std::string out = "mmi: ";
  section(&out);
  return out;
}

}  // namespace

bool ciProbe_insert(const std::string& path, std::string* error) { return ciModuleInsertFile(path, error); }

void ciProbe_remove() { ciModuleRemove(); }

void ciProbe_register() {
  // The argument count of 1 given here is what remote_checkCondition compares before a script
  // runs.
  remote_addDumpSection("mmi", section);
  remote_addCondition("mmi-shown",
                      "mmi-shown ID|none: the module shows node ID and its page has the focus (none: no page, no "
                      "window saved, no page window left)",
                      1, shown, report);
  remote_addCondition("mmi-typed", "mmi-typed N: the module's enquiry page holds N typed characters", 1, typed, report);
}
