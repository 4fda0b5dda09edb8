/*
 * Defines four wizard settings pages (PIN code, menu language, screen aspect and geographical
 * location) as Dialogs of one fixed size. Each classInit reads the current configuration to
 * prefill a form built by settingsPageForm and installs a key handler that passes its accept
 * function to editFormHandleEvent. An accept function parses the form and hands its change to
 * storeConfig, which edits a copy of the configuration and stores it. The function returns false
 * when the input is rejected or the store fails. Each page's classDestroy only destroys its form.
 */
#include "app/install/wizard_settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/install/config_form.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"

namespace {

// Widens byte by byte, so it is only used for ASCII digits here.
std::u16string ascii16(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

constexpr int32_t kPageHeight = 160;

// Initialises the page as a Dialog of that title.
int pageInit(Object* self, ClassId id, int32_t titleId) {
  // Every page shares the edit dialog's width and help height, with a height of 160.
  DialogRecord dialog;
  dialog.titleId = titleId;
  dialog.width = kEditDialogWidth;
  dialog.height = kPageHeight;
  dialog.helpHeight = kEditHelpHeight;
  return object_initAsParent(self, &dialog, id);
}

template <class Page>
void destroyForm(Object* self) {
  auto* page = static_cast<Page*>(self);
  widgetDestroy(page->form);
  page->form = nullptr;
}

// Stores one change of the configuration.
template <class Edit>
bool storeConfig(Edit edit) {
  // The edit works on a copy. If the lambda refuses, the copy is deleted here; otherwise it goes
  // to configFormStore, and only a result of 1 counts as stored.
  Configuration* copy = configCopy();
  if (!copy) return false;
  if (!edit(*copy)) {
    object_delete(copy);
    return false;
  }
  return configFormStore(copy) == 1;
}

// The PIN code: four digits.
bool acceptCode(Dialog* d) {
  int32_t pin = 0;
  // The length check keeps leading zeros meaningful: "0042" is accepted as 42, while "42" is
  // refused even though it is a number.
  if (editFormText(static_cast<CodeDialog*>(d)->form, 0).size() != 4 ||
      !editFormNumber(static_cast<CodeDialog*>(d)->form, 0, 0, 9999, &pin))
    return false;
  return storeConfig([pin](Configuration& c) {
    c.pin = uint32_t(pin);
    return true;
  });
}

// Each option's value equals its index, which LanguageDialog relies on when it preselects the
// stored language.
const InputOption kLanguages[kMenuLanguagesOffered] = {
    {nullptr, STR_WIZ_LANGUAGE_ENGLISH, 0}, {nullptr, STR_WIZ_LANGUAGE_GERMAN, 1},
    {nullptr, STR_WIZ_LANGUAGE_FRENCH, 2},  {nullptr, STR_WIZ_LANGUAGE_SPANISH, 3},
    {nullptr, STR_WIZ_LANGUAGE_ITALIAN, 4}, {nullptr, STR_WIZ_LANGUAGE_PORTUGUESE, 5},
    {nullptr, STR_WIZ_LANGUAGE_TURKISH, 6}, {nullptr, STR_WIZ_LANGUAGE_ARABIC, 7},
    {nullptr, STR_WIZ_LANGUAGE_SWEDISH, 8}, {nullptr, STR_WIZ_LANGUAGE_CZECH, 9},
    {nullptr, STR_WIZ_LANGUAGE_SLOVAK, 10}};

// The texts follow the menu language at once.
bool acceptLanguage(Dialog* d) {
  const int32_t language = editFormOption(static_cast<LanguageDialog*>(d)->form, 0);
  if (!storeConfig([language](Configuration& c) {
        c.menuLanguage = uint16_t(language);
        return true;
      }))
    return false;
  // The texts are reset and reloaded only after the new language has been stored; a failed store
  // leaves them unchanged.
  resReset();
  resSelectLanguage(menuLanguageCodeOf(language));
  return true;
}

// The TV settings' values of the screen's aspect: 0 4:3, 1 16:9 (2, automatic, shows as 16:9 here).
const InputOption kAspects[] = {{u"4:3", 0, 0}, {u"16:9", 0, 1}};

bool acceptFormat(Dialog* d) {
  const int32_t aspect = editFormOption(static_cast<TVFormatDialog*>(d)->form, 0);
  return storeConfig([aspect](Configuration& c) {
    c.video21 = uint8_t(aspect);
    return true;
  });
}

// The values 1 and −1 serve as sign multipliers in acceptLocation.
const InputOption kEastWest[] = {{nullptr, STR_INST_EAST, 1}, {nullptr, STR_INST_WEST, -1}};
const InputOption kNorthSouth[] = {{nullptr, STR_WIZ_NORTH, 1}, {nullptr, STR_WIZ_SOUTH, -1}};

// Degrees with two decimals ("19.20") as hundredths; false when the text is not such a number up to
// the limit.
bool hundredths(const std::u16string& text, int32_t limit, int32_t* out) {
  // For example, "19.2" reads whole 19 and fraction 2 with one decimal, scales to 20 and gives
  // 1920. "19." (no decimals), "19.205" (a third decimal), "1.2.3" and empty text fail.
  int32_t whole = 0, fraction = 0, decimals = -1;
  for (char16_t c : text) {
    if (c == u'.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < u'0' || c > u'9' || decimals >= 2) return false;
    if (decimals < 0)
      whole = whole * 10 + (c - u'0');
    else
      fraction = fraction * 10 + (c - u'0'), decimals++;
    // Checking the whole part while reading stops long inputs early: with limit 9000, a whole part
    // over 90 fails at once.
    if (whole > limit / 100) return false;
  }
  if (text.empty() || decimals == 0) return false;
  for (; decimals > 0 && decimals < 2; decimals++) fraction *= 10;
  *out = whole * 100 + fraction;
  // The final check catches values just past the limit, for example "180.01" against 18000.
  return *out <= limit;
}

std::u16string degreesText(int32_t value) {
  char buffer[16];
  // Prints the magnitude only, so −1920 shows as "19.20"; the sign lives in the east/west or
  // north/south row.
  std::snprintf(buffer, sizeof buffer, "%d.%02d", std::abs(value) / 100, std::abs(value) % 100);
  return ascii16(buffer);
}

bool acceptLocation(Dialog* d) {
  InputTable* form = static_cast<GeographicalLocationDialog*>(d)->form;
  int32_t longitude = 0, latitude = 0;
  // Text rows 0 and 2 hold longitude (up to 18000, 180.00 degrees) and latitude (up to 9000).
  // Option rows 1 and 3 give the signs.
  if (!hundredths(editFormText(form, 0), 18000, &longitude) || !hundredths(editFormText(form, 2), 9000, &latitude))
    return false;
  longitude *= editFormOption(form, 1);
  latitude *= editFormOption(form, 3);
  return storeConfig([=](Configuration& c) {
    c.longitude = int16_t(longitude);
    c.latitude = int16_t(latitude);
    return true;
  });
}

int codeKeys(EventListener* self, const UiEvent* e) { return editFormHandleEvent(self, e, acceptCode); }
int languageKeys(EventListener* self, const UiEvent* e) { return editFormHandleEvent(self, e, acceptLanguage); }
int formatKeys(EventListener* self, const UiEvent* e) { return editFormHandleEvent(self, e, acceptFormat); }
int locationKeys(EventListener* self, const UiEvent* e) { return editFormHandleEvent(self, e, acceptLocation); }

}  // namespace

InputTable* settingsPageForm(Dialog* page, const InputRowRecord* rows, int32_t count, HandleEvent handler) {
  return editFormInit(page, rows, count, handler);
}

int CodeDialog::classInit(Object* self, void*) {
  if (!pageInit(self, kClassId, STR_WIZ_CODE)) return 0;
  auto* d = static_cast<CodeDialog*>(self);
  RecordRef<Configuration> config = configGet();
  char digits[8];
  // The PIN is shown as four digits: a stored 42 shows as "0042", and no configuration shows
  // "0000".
  std::snprintf(digits, sizeof digits, "%04u", config ? unsigned(config->pin % 10000) : 0u);
  const std::u16string text = ascii16(digits);
  const InputTextData pin{text.c_str(), kInputDigits, 4, 0};
  const InputRowRecord rows[] = {{kLabelText, STR_WIZ_PIN, nullptr, kRowText, &pin}};
  d->form = settingsPageForm(d, rows, 1, codeKeys);
  return d->form != nullptr;
}
void CodeDialog::classDestroy(Object* self) { destroyForm<CodeDialog>(self); }

int LanguageDialog::classInit(Object* self, void*) {
  if (!pageInit(self, kClassId, STR_WIZ_LANGUAGE)) return 0;
  auto* d = static_cast<LanguageDialog*>(self);
  RecordRef<Configuration> config = configGet();
  // A stored language outside the offered list falls back to entry 0.
  const int32_t current = config && config->menuLanguage < kMenuLanguagesOffered ? config->menuLanguage : 0;
  const InputOptionData languages{kMenuLanguagesOffered, current, kLanguages};
  const InputRowRecord rows[] = {{kLabelText, STR_WIZ_LANGUAGE, nullptr, kRowOptions, &languages}};
  d->form = settingsPageForm(d, rows, 1, languageKeys);
  return d->form != nullptr;
}
void LanguageDialog::classDestroy(Object* self) { destroyForm<LanguageDialog>(self); }

int TVFormatDialog::classInit(Object* self, void*) {
  if (!pageInit(self, kClassId, STR_WIZ_TV_FORMAT)) return 0;
  auto* d = static_cast<TVFormatDialog*>(self);
  RecordRef<Configuration> config = configGet();
  // A stored value of 0 selects 4:3; any other value selects 16:9.
  const InputOptionData aspects{2, config && config->video21 == 0 ? 0 : 1, kAspects};
  const InputRowRecord rows[] = {{kLabelText, STR_WIZ_ASPECT, nullptr, kRowOptions, &aspects}};
  d->form = settingsPageForm(d, rows, 1, formatKeys);
  return d->form != nullptr;
}
void TVFormatDialog::classDestroy(Object* self) { destroyForm<TVFormatDialog>(self); }

int GeographicalLocationDialog::classInit(Object* self, void*) {
  if (!pageInit(self, kClassId, STR_WIZ_LOCATION)) return 0;
  auto* d = static_cast<GeographicalLocationDialog*>(self);
  RecordRef<Configuration> config = configGet();
  const int32_t longitude = config ? config->longitude : 0, latitude = config ? config->latitude : 0;
  const std::u16string lon = degreesText(longitude), lat = degreesText(latitude);
  // Field lengths 6 and 5 fit the widest texts, "180.00" and "90.00".
  const InputTextData lonText{lon.c_str(), kInputAny, 6, 0}, latText{lat.c_str(), kInputAny, 5, 0};
  // A negative stored value preselects option 1 (west or south).
  const InputOptionData eastWest{2, longitude < 0 ? 1 : 0, kEastWest};
  const InputOptionData northSouth{2, latitude < 0 ? 1 : 0, kNorthSouth};
  const InputRowRecord rows[] = {{kLabelText, STR_WIZ_LONGITUDE, nullptr, kRowText, &lonText},
                                 {kLabelText, STR_INST_POSITION, nullptr, kRowOptions, &eastWest},
                                 {kLabelText, STR_WIZ_LATITUDE, nullptr, kRowText, &latText},
                                 {kLabelText, STR_INST_POSITION, nullptr, kRowOptions, &northSouth}};
  d->form = settingsPageForm(d, rows, 4, locationKeys);
  return d->form != nullptr;
}
void GeographicalLocationDialog::classDestroy(Object* self) { destroyForm<GeographicalLocationDialog>(self); }
