/*
 * Builds the system settings menu window and runs its items: each item's action opens a settings
 * screen by class id, the time and date dialog or the first-installation prompt. Which items show
 * depends on the product variant and on whether a hard disk or USB store is mounted. The window
 * takes a configuration copy when it opens and frees it on destroy. The audio language and version
 * dialogs are one-row forms; the audio one stores its choice into a fresh configuration copy on
 * OK, and the time dialog turns the entered local time into UTC before it sets the clock.
 */
#include "app/menus/system_setting.h"

#include "app/menus/settings_form.h"
#include "app/osd/osd_screens.h"
#include "devices/storage/storage.h"
#include "gui/core/app_events.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "gui/windows/input_dialogs.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "runtime/time/clock.h"
#include "runtime/time/mjd.h"

namespace {

constexpr ClassId kLanguageDialog = 111, kTimeZone = 113, kTimeZoneSpanish = 270, kTvSettings = 114,
                  kRecordingSettings = 163, kOsdSettings = 115, kLocation = 116, kUpdate = 118;
constexpr int32_t kSpanish = 3;

// True when either the "hdd" or the "usb" store reports exactly 1; any other result counts as not
// mounted and hides the recording item.
bool storeMounted() { return storage_isMounted("hdd") == 1 || storage_isMounted("usb") == 1; }

// Matches only presses of the given key; other event kinds and other key states give false.
bool pressed(const UiEvent* e, intptr_t key) {
  return e->kind == kEventKey && e->p[1] == kKeyPressed && e->p[0] == key;
}

// The menu's activation: the cursor value is taken as the SystemAction to run.
void activated(Menu* menu, int32_t, void*) { systemSettingRun(menuCursor(menu)); }

int menuKeys(EventListener* self, const UiEvent* event) {
  if (menuWindowCloseKey(self, event)) return 1;
  return containerHandleEvent(self, event);
}

// Time and date: the entered local time, less the local offset, sets the clock.
void timeEntered(Dialog* dialog, int32_t answer, void*) {
  // Only answer 1 sets the clock; any other answer leaves it as it was.
  if (answer != 1) return;
  auto* t = static_cast<TimeInputDialog*>(dialog);
  RecordRef<Configuration> config = configGet();
  const int64_t utc = systemLocalToUtc(timeDialogDate(t), timeDialogTime(t), localOffsetSeconds(config.get()));
  // utc / 86400 counts whole days since the Unix epoch; adding kMjdUnixEpoch turns that into the
  // day number that date_fromMjd reads.
  const Date date = date_fromMjd(int(utc / 86400 + kMjdUnixEpoch));
  const int32_t second = int32_t(utc % 86400);
  // The year goes in less 1900 and the month less one; second 45296 gives 45296 / 3600 = 12 hours,
  // 45296 / 60 % 60 = 34 minutes and 45296 % 60 = 56 seconds.
  clock_set(date.year - 1900, date.month - 1, date.day, second / 3600, second / 60 % 60, second % 60, 0);
}

bool openTimeAndDate() {
  DialogRecord r;
  r.titleId = STR_MENU_TIME_AND_DATE;
  r.callback = timeEntered;
  TimeInputDialog* t = timeDialogNew(&r);
  if (!t) return false;
  // Time and date fields both start from the same local now, so the dialog opens on the current
  // local date and time.
  const int64_t now = localNow(configGet().get());
  timeDialogSetTime(t, now);
  timeDialogSetDate(t, now);
  // True only when the dialog was created and the desktop shows it.
  return desktopShowAndFocus(desktopGet(), t) != 0;
}

// The first answer restores the factory settings and starts the wizard.
void firstInstallationAnswer(MessagePrompt*, int32_t answer, void*) {
  // Any answer other than 0 leaves the settings untouched and posts nothing.
  if (answer != 0) return;
  EventPayload p;
  p.word[0] = 1;
  eventPost(nullptr, kAppStartInstallation, &p);
}

bool askFirstInstallation() {
  // Three buttons, bound to OK, EXIT and the first colour key.
  const PromptButton buttons[] = {{resString(STR_YES), 71, kKeyOk},
                                  {resString(STR_NO), 70, kKeyExit},
                                  {resString(STR_PROMPT_CANCEL), 72, kKeyColour1}};
  PromptRecord r;
  r.text = resString(STR_FIRST_INSTALLATION_QUESTION);
  r.type = kPromptCustom;
  r.buttonCount = 3;
  r.buttons = buttons;
  r.callback = firstInstallationAnswer;
  MessagePrompt* p = promptCreate(&r, 2);
  return p && desktopShowAndFocus(desktopGet(), p);
}

int audioKeys(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<AudioLanguageDialog*>(self);
  // OK reads the form's only row into a fresh configuration copy and stores it; when storing fails
  // the dialog stays open, so the user can retry or cancel.
  if (pressed(event, kKeyOk)) {
    int32_t value = 0;
    Configuration* copy = configCopy();
    if (copy && formRowValue(d->form, 0, &value)) copy->audioLanguage = uint16_t(value);
    if (!settingsStore(copy)) return 1;
    dialogClose(d, 1);
    return 1;
  }
  // The cancel keys close with answer 0 and store nothing.
  if (settingsCancelKey(event)) {
    dialogClose(d, 0);
    return 1;
  }
  return dialogHandleEvent(self, event);
}

int versionKeys(EventListener* self, const UiEvent* event) {
  // There is nothing to change here: OK and the cancel keys both just close, with answer 0.
  if (pressed(event, kKeyOk) || settingsCancelKey(event)) {
    dialogClose(static_cast<Dialog*>(self), 0);
    return 1;
  }
  return dialogHandleEvent(self, event);
}

}  // namespace

const std::vector<MenuItem>& systemSettingItems() {
  // The items follow the order of the SystemAction values, so position i holds action i;
  // systemSettingHidden relies on this when it indexes its flags by action.
  static const std::vector<MenuItem> items = {{0, STR_MENU_LANGUAGE, kSysLanguage},
                                              {0, STR_MENU_AUDIO_LANGUAGE, kSysAudioLanguage},
                                              {0, STR_MENU_TIME_AND_DATE, kSysTimeAndDate},
                                              {0, STR_MENU_TIME_ZONE, kSysTimeZone},
                                              {0, STR_MENU_TV_SETTINGS, kSysTv},
                                              {0, STR_MENU_RECORDING_SETTINGS, kSysRecording},
                                              {0, STR_MENU_OSD_SETTINGS, kSysOsd},
                                              {0, STR_MENU_LOCATION, kSysLocation},
                                              {0, STR_MENU_VERSION, kSysVersion},
                                              {0, STR_MENU_FIRST_INSTALLATION, kSysFirstInstallation},
                                              {0, STR_MENU_UPDATE, kSysUpdate}};
  return items;
}

std::vector<bool> systemSettingHidden(int variant, bool store) {
  // One flag per item, all shown at first; the lines below hide items by their action index.
  std::vector<bool> hidden(systemSettingItems().size(), false);
  // Recording shows only while a store is mounted, and time and date only for variants 0, 4 and 8.
  hidden[kSysRecording] = !store;
  hidden[kSysTimeAndDate] = !(variant == 0 || variant == 4 || variant == 8);
  // Location shows only for the variants listed here; every other variant, unknown ones included,
  // hides it.
  switch (variant) {
    case 1:
    case 5:
    case 9:
    case 10:
    case 12:
    case 15:
    case 16:
      break;
    default:
      hidden[kSysLocation] = true;
  }
  return hidden;
}

int64_t systemLocalToUtc(int32_t mjd, int32_t secondOfDay, int64_t localOffset) {
  // Days since the Unix epoch in seconds, plus the time of day, less the offset; for example mjd =
  // kMjdUnixEpoch + 1, secondOfDay 3600 and localOffset 3600 give 86400 + 3600 - 3600 = 86400.
  return (int64_t{mjd} - kMjdUnixEpoch) * 86400 + secondOfDay - localOffset;
}

bool systemSettingRun(int32_t action) {
  switch (action) {
    case kSysLanguage:
      return osdOpenScreen(kLanguageDialog) != nullptr;
    case kSysAudioLanguage:
      return osdOpenScreen(AudioLanguageDialog::kClassId) != nullptr;
    case kSysTimeAndDate:
      return openTimeAndDate();
    case kSysTimeZone: {
      RecordRef<Configuration> config = configGet();
      // The Spanish time-zone screen is used only when the configuration exists, its menu language
      // is Spanish and class_constructor answers for that class; otherwise the common one opens.
      const bool spanish = config && config->menuLanguage == kSpanish && class_constructor(kTimeZoneSpanish);
      return osdOpenScreen(spanish ? kTimeZoneSpanish : kTimeZone) != nullptr;
    }
    case kSysTv:
      return osdOpenScreen(kTvSettings) != nullptr;
    case kSysRecording:
      return osdOpenScreen(kRecordingSettings) != nullptr;
    case kSysOsd:
      return osdOpenScreen(kOsdSettings) != nullptr;
    case kSysLocation:
      return osdOpenScreen(kLocation) != nullptr;
    case kSysVersion:
      return osdOpenScreen(VersionDialog::kClassId) != nullptr;
    case kSysFirstInstallation:
      return askFirstInstallation();
    case kSysUpdate:
      return osdOpenScreen(kUpdate) != nullptr;
    // Unknown actions open nothing and report false.
    default:
      return false;
  }
}

int SystemSetting::classInit(Object* self, void* argument) {
  // The parent is set up first, then the handler, the copy and the menu; a failure at any step
  // returns 0.
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* w = static_cast<SystemSetting*>(self);
  w->handleEvent = menuKeys;
  // The copy is the configuration as it was at opening; without it the window does not open.
  if (!(w->copy = configCopy())) return 0;
  w->menu = menuWindowBuild(w, &w->title, STR_MENU_SYSTEM_SETTINGS, systemSettingItems(),
                            systemSettingHidden(productVariant(), storeMounted()), activated);
  return w->menu != nullptr;
}

void SystemSetting::classDestroy(Object* self) {
  auto* w = static_cast<SystemSetting*>(self);
  widgetDestroy(w->menu);
  widgetDestroy(w->title);
  object_delete(w->copy);
  // The pointers are cleared after freeing so the freed objects are not reached again through this
  // window.
  w->menu = nullptr;
  w->title = nullptr;
  w->copy = nullptr;
}

std::string SystemSetting::shownText() const { return menuWindowShownText(menu); }

int AudioLanguageDialog::classInit(Object* self, void*) {
  auto* d = static_cast<AudioLanguageDialog*>(self);
  DialogRecord r;
  r.titleId = STR_MENU_AUDIO_LANGUAGE;
  r.width = 520;
  r.height = 160;
  r.helpHeight = 34;
  if (!object_initAsParent(d, &r, kClassId)) return 0;
  RecordRef<Configuration> config = configGet();
  InputOption names[kMenuLanguageCount];
  // One option per language, with consecutive string ids from STR_LANGUAGE_ENGLISH and an option
  // value equal to its index.
  for (int32_t i = 0; i < kMenuLanguageCount; i++) names[i] = {nullptr, STR_LANGUAGE_ENGLISH + i, i};
  // The stored audio language preselects its option only when it is below kMenuLanguageCount; a
  // missing configuration or an out-of-range value starts on option 0.
  const InputOptionData data{kMenuLanguageCount,
                             config && config->audioLanguage < kMenuLanguageCount ? config->audioLanguage : 0, names};
  const InputRowRecord rows[] = {{kLabelText, STR_MENU_AUDIO_LANGUAGE, nullptr, kRowOptions, &data}};
  d->form = settingsFormInit(d, rows, 1, 480, 300, audioKeys);
  return d->form != nullptr;
}

void AudioLanguageDialog::classDestroy(Object* self) {
  auto* d = static_cast<AudioLanguageDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}

int VersionDialog::classInit(Object* self, void*) {
  auto* d = static_cast<VersionDialog*>(self);
  DialogRecord r;
  r.titleId = STR_MENU_VERSION;
  r.width = 520;
  r.height = 160;
  r.helpHeight = 34;
  if (!object_initAsParent(d, &r, kClassId)) return 0;
  // The version is one fixed option, so the row shows kSoftwareVersion and cannot change.
  static const InputOption kVersion[] = {{kSoftwareVersion, 0, 0}};
  const InputOptionData data{1, 0, kVersion};
  const InputRowRecord rows[] = {{kLabelText, STR_MENU_VERSION, nullptr, kRowOptions, &data}};
  d->form = settingsFormInit(d, rows, 1, 480, 300, versionKeys);
  return d->form != nullptr;
}

void VersionDialog::classDestroy(Object* self) {
  auto* d = static_cast<VersionDialog*>(self);
  widgetDestroy(d->form);
  d->form = nullptr;
}
