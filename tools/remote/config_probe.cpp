/*
 * Shows and checks the menu language for remote scripts. The dump section reports the configured
 * language index, its code, the code of the resource bundle in use and the cancel prompt taken
 * from that bundle. "menu-language" holds only when both the configured language's code and the
 * bundle's code equal the argument.
 */
#include "config_probe.h"

#include <string>

#include "conditions.h"
#include "dump.h"
#include "gui/theme/resources.h"
#include "runtime/text/utf8.h"
#include "store/config/config.h"

namespace {

int32_t configuredIndex() {
  RecordRef<Configuration> c = configGet();
  // Without a configuration record the index is -1, which is still passed on to
  // menuLanguageCodeOf.
  return c ? c->menuLanguage : -1;
}

std::string bundleCode() {
  const ResourceBundle* bundle = resCurrentBundle();
  // A missing bundle or bundle code yields an empty string, which matches no non-empty argument.
  return bundle && bundle->code ? bundle->code : "";
}

// The configured language, the bundle in use and one text from it.
void section(std::string* out) {
  int32_t index = configuredIndex();
  *out += "{\"menuLanguage\": " + std::to_string(index) + ", \"code\": " + jsonString(menuLanguageCodeOf(index)) +
          ", \"bundle\": " + jsonString(bundleCode()) +
          ", \"cancel\": " + jsonString(wstr_toUtf8String(resString(STR_PROMPT_CANCEL))) + "}";
}

bool menuLanguage(const Args& args, std::string* error) {
  if (args.size() != 1) return *error = "expects 1 argument(s)", false;
  return menuLanguageCodeOf(configuredIndex()) == args[0] && bundleCode() == args[0];
}

}  // namespace

void configProbe_register() {
  remote_addDumpSection("configuration", section);
  remote_addCondition("menu-language",
                      "menu-language CODE: the configured menu language is CODE and its texts are in use", 1,
                      menuLanguage);
}
