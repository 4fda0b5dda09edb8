/*
 * Collects text-fit findings from the toolkit's drawing hook and writes them as tab-separated
 * report lines. textFit_start opens the file and installs record as the hook. Each hook call
 * builds a Finding and adds it to a set, so identical findings collapse into one.
 * textFit_screenshot writes the set under the picture's name and empties it; textFit_finish
 * removes the hook, writes what is left under "-" and closes the file. One mutex covers the file,
 * the pending set and the index of bundle texts that tells bundle texts from other data.
 */
#include "text_fit.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "gui/core/widget.h"
#include "gui/theme/draw.h"
#include "gui/theme/draw_text_fit.h"
#include "gui/theme/resource_bundle.h"
#include "gui/theme/resource_string.h"
#include "gui/theme/resources.h"
#include "runtime/object.h"
#include "runtime/text/utf8.h"

namespace {

struct Finding {
  std::string fit, source, window, widget, rect, text;
  // The ordering leaves out rect, so two findings that differ only in their rectangle count as
  // one, and the set keeps the rect recorded first.
  bool operator<(const Finding& o) const {
    return std::tie(fit, source, window, widget, text) < std::tie(o.fit, o.source, o.window, o.widget, o.text);
  }
};

std::mutex g_mutex;  // guards everything below; the hook only records under it
std::FILE* g_file = nullptr;
std::set<Finding> g_pending;
const ResourceBundle* g_indexed = nullptr;  // the bundle g_bundleTexts was made from
std::set<std::u16string> g_bundleTexts;

// Whether the text is one of the current bundle's texts (or English's, the fall-back).
bool fromBundle(const char16_t* text) {
  const ResourceBundle* current = resCurrentBundle();
  // The index is rebuilt only when the current bundle pointer changes, and it then holds English's
  // texts and the current bundle's texts together.
  if (current != g_indexed) {
    g_bundleTexts.clear();
    for (const ResourceBundle* b : {resEnglishBundle(), current})
      if (b)
        for (const auto& [id, string] : b->strings)
          if (const char16_t* t = resStringText(string)) g_bundleTexts.insert(t);
    g_indexed = current;
  }
  return g_bundleTexts.count(text) > 0;
}

std::string classOf(const Widget* w) { return w ? class_name(w->classId) : "-"; }

// Tabs and line ends would break the report's lines.
std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

void record(const TextFitEvent& e) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Nothing is recorded before start or after finish, and a null text is skipped.
  if (!g_file || !e.text) return;
  Finding f;
  f.fit = e.fit == TextFit::Cut ? "cut" : "outside";
  f.source = fromBundle(e.text) ? "bundle" : "data";
  f.widget = classOf(e.widget);
  // Names the class of the widget's top-level; "-" when there is none.
  f.window = classOf(widgetTopLevel(const_cast<Widget*>(e.widget)));
  f.rect = std::to_string(e.rect.x) + "," + std::to_string(e.rect.y) + "," + std::to_string(e.rect.width) + "," +
           std::to_string(e.rect.height);
  f.text = oneLine(wstr_toUtf8String(e.text));
  g_pending.insert(f);
}

// Runs with g_mutex held and g_file open. Each pending finding becomes one line whose first field
// is the picture name.
void flush(const std::string& picture) {
  for (const Finding& f : g_pending)
    std::fprintf(g_file, "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", picture.c_str(), f.fit.c_str(), f.source.c_str(),
                 f.window.c_str(), f.widget.c_str(), f.rect.c_str(), f.text.c_str());
  std::fflush(g_file);
  g_pending.clear();
}

}  // namespace

bool textFit_start(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_file = std::fopen(path.c_str(), "w");
  if (!g_file) return false;
  drawSetTextFitHook(record);
  return true;
}

void textFit_screenshot(const std::string& picture) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_file) flush(picture);
}

void textFit_finish() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_file) return;
  // The hook is removed before the final flush, so nothing drawn after this point is recorded.
  drawSetTextFitHook(nullptr);
  flush("-");
  std::fclose(g_file);
  g_file = nullptr;
}
