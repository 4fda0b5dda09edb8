#pragma once
// The texts of the user interface: the English bundle (always loaded, the fall-back) and the bundle of
// the current menu language, the built-in texts, and language selection.
//
// Texts handed out stay valid until resShutdown: a bundle that stops being current is kept (and made
// current again when its language comes back) rather than destroyed, because labels, buttons and
// menu entries keep the pointers they were given.
#include <cstdint>
#include <functional>

#include "gui/theme/resource_bundle.h"
#include "gui/theme/string_ids.h"

constexpr int32_t kMenuLanguageCount = 11;
// The code of a menu-language index ("en", "ge", "fr", "es", "it", "pt", "tk", "ar", "sv", "cs",
// "sk"), or "" outside 0..10.
const char* resLanguageCode(int32_t index);

// Where the configured menu-language index comes from. The configuration registers its accessor at
// start-up; until then (or with an empty function) the index is 0, English.
void resSetMenuLanguageSource(std::function<int32_t()> source);
// The configured menu-language index (0 while no source is registered).
int32_t resMenuLanguage();

// The text of a string id, never null: built-in ids from the built-in table, others from the current
// bundle, then the English bundle; the empty text when nobody has it.
const char16_t* resString(int32_t id);
// The text of a string id from the bundles only (current, then English), built-in ids included: the
// bundles give the built-in ids the meaning that notices and messages show.
const char16_t* resBundleString(int32_t id);

// Creates the English bundle if it does not exist, then resSelectLanguage(null).
void resInit();
// Nothing when there is a current bundle. Otherwise English becomes current when it is loaded and the
// configured index is 0 (or the code is "en"); else the bundle of `code` (null: the configured
// language) becomes current, loaded unless it was current before. A language whose bundle cannot be
// read leaves no current bundle: texts come from English, and the next call tries again.
void resSelectLanguage(const char* code);
// Forgets the current bundle; the next resSelectLanguage selects the configured language.
void resReset();
// Destroys every bundle. Texts handed out before are no longer valid.
void resShutdown();

// The bundles, for inspection: null when absent.
const ResourceBundle* resEnglishBundle();
const ResourceBundle* resCurrentBundle();
