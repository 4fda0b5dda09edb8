#include "text_probe.h"

#include <cstdint>
#include <string>

#include "conditions.h"
#include "dump.h"
#include "runtime/text/dvbtext.h"
#include "runtime/text/utf8.h"
#include "runtime/text/wstr.h"

namespace {

// "Москва" as a broadcast field coded in ISO/IEC 8859-5 (selector byte 0x01): it decodes only with
// the code-page table, never by the Latin-1 fallback.
constexpr uint8_t kCyrillicField[] = {0x01, 0xBC, 0xDE, 0xE1, 0xDA, 0xD2, 0xD0};
constexpr const char* kCyrillicText = "Москва";

std::string decodedField() {
  char16_t* wide = dvbtext_decodeField(kCyrillicField, sizeof(kCyrillicField));
  std::string text = wstr_toUtf8String(wide);
  wstr_free(wide);
  return text;
}

// Case-insensitive comparison folds Cyrillic letters and still tells different words apart (without
// its table it calls every pair equal).
bool foldsCase() { return wstr_compareNoCase(u"москва", u"МОСКВА") == 0; }
bool tellsApart() { return wstr_compareNoCase(u"abc", u"ABD") < 0; }

void section(std::string* out) {
  *out += "{\"decoded\": " + jsonString(decodedField()) + ", \"foldsCase\": " + (foldsCase() ? "true" : "false") +
          ", \"tellsApart\": " + (tellsApart() ? "true" : "false") + "}";
}

bool broadcastText(const Args& args, std::string* error) {
  if (!args.empty()) return *error = "expects 0 argument(s)", false;
  return decodedField() == kCyrillicText && foldsCase() && tellsApart();
}

}  // namespace

void textProbe_register() {
  remote_addDumpSection("text", section);
  remote_addCondition("broadcast-text", "broadcast-text: a field in ISO/IEC 8859-5 decodes and case folding works", 0,
                      broadcastText);
}
