/*
 * Holds the English and current string bundles, plus retired former ones, behind one mutex, and
 * answers text lookups from them or from a built-in table. resInit loads English and selects a
 * language; resReset retires the current bundle so the next resSelectLanguage picks the configured
 * language again, reusing a retired bundle of the same code; resShutdown deletes them all.
 */
#include "gui/theme/resources.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "store/config/config.h"

namespace {

struct BuiltinString {
  int32_t id;
  const char16_t* text;
};

#define ORB_BUILTIN_ENTRY(name, id, text) {id, text},
// Expands ORB_BUILTIN_STRING_IDS into id and text pairs, searched linearly by builtinText.
constexpr BuiltinString kBuiltins[] = {ORB_BUILTIN_STRING_IDS(ORB_BUILTIN_ENTRY)};
#undef ORB_BUILTIN_ENTRY

struct Bundles {
  std::mutex lock;
  ResourceBundle* english = nullptr;
  ResourceBundle* current = nullptr;
  std::vector<ResourceBundle*> retired;  // former current bundles, kept for the texts handed out
  std::function<int32_t()> menuLanguage;
};

Bundles& bundles() {
  static Bundles b;
  return b;
}

bool isEnglish(const ResourceBundle* bundle) { return bundle && std::strcmp(bundle->code, "en") == 0; }

const char16_t* builtinText(int32_t id) {
  for (const BuiltinString& b : kBuiltins)
    if (b.id == id) return b.text;
  return u"";
}

const char16_t* lookupLocked(Bundles& b, int32_t id) {
  const char16_t* text = bundleLookup(b.current, id);
  // A null current bundle yields the empty text, so the lookup falls back to English.
  if (!*text && b.current != b.english) text = bundleLookup(b.english, id);
  return text;
}

}  // namespace

const char* resLanguageCode(int32_t index) { return menuLanguageCodeOf(index); }

void resSetMenuLanguageSource(std::function<int32_t()> source) {
  Bundles& b = bundles();
  std::lock_guard guard(b.lock);
  b.menuLanguage = std::move(source);
}

const char16_t* resString(int32_t id) {
  if (id >= kBuiltinStringFirst && id <= kBuiltinStringLast) return builtinText(id);
  return resBundleString(id);
}

const char16_t* resBundleString(int32_t id) {
  Bundles& b = bundles();
  std::lock_guard guard(b.lock);
  return lookupLocked(b, id);
}

void resInit() {
  {
    Bundles& b = bundles();
    std::lock_guard guard(b.lock);
    if (!b.english) b.english = bundleNew("en");
  }
  resSelectLanguage(nullptr);
}

int32_t resMenuLanguage() {
  std::function<int32_t()> source;
  {
    // The source is copied under the lock and called outside it, since it may look texts up
    // itself.
    std::lock_guard guard(bundles().lock);
    source = bundles().menuLanguage;
  }
  return source ? source() : 0;
}

void resSelectLanguage(const char* code) {
  Bundles& b = bundles();
  // The configured index is read without holding the lock: its source may ask for texts itself.
  std::function<int32_t()> source;
  {
    std::lock_guard guard(b.lock);
    if (b.current) return;
    source = b.menuLanguage;
  }
  int32_t index = source ? source() : 0;
  std::lock_guard guard(b.lock);
  // Checked again: another thread may have selected a language while the lock was released.
  if (b.current) return;
  const char* wanted = code ? code : resLanguageCode(index);
  // English is loaded once: a second bundle of the same language is never built.
  if (b.english && (index == 0 || std::strcmp(wanted, "en") == 0)) {
    b.current = b.english;
    return;
  }
  // A retired bundle of the wanted code is moved back to current, so a bundle is never both
  // current and retired.
  for (auto it = b.retired.begin(); it != b.retired.end(); ++it) {
    if (std::strcmp((*it)->code, wanted) == 0) {
      b.current = *it;
      b.retired.erase(it);
      return;
    }
  }
  b.current = bundleNew(wanted);
}

void resReset() {
  Bundles& b = bundles();
  std::lock_guard guard(b.lock);
  // English is never retired, as the english field already keeps it.
  if (b.current && !isEnglish(b.current)) b.retired.push_back(b.current);
  b.current = nullptr;
}

void resShutdown() {
  Bundles& b = bundles();
  std::lock_guard guard(b.lock);
  // Current is deleted here only when it is not English, so English is deleted once.
  if (b.current != b.english) bundleDelete(b.current);
  bundleDelete(b.english);
  for (ResourceBundle* r : b.retired) bundleDelete(r);
  b.retired.clear();
  b.current = b.english = nullptr;
}

const ResourceBundle* resEnglishBundle() {
  Bundles& b = bundles();
  std::lock_guard guard(b.lock);
  return b.english;
}

const ResourceBundle* resCurrentBundle() {
  Bundles& b = bundles();
  std::lock_guard guard(b.lock);
  return b.current;
}
