/*
 * Registers the class types of the main menu, the settings pages, the parental control screens and
 * the other menu applications, with one call per type.
 */
#include "app/menus/menus_register.h"

#include "app/menus/calculator.h"
#include "app/menus/calendar.h"
#include "app/menus/favourites.h"
#include "app/menus/main_menu.h"
#include "app/menus/parental_control.h"
#include "app/menus/settings_pages.h"
#include "app/menus/system_setting.h"
#include "app/menus/tools.h"
#include "app/menus/track_dialogs.h"

// Seventeen types are registered here; a type left out of this list is not registered by this
// function.
void menus_register() {
  class_registerType<MainMenu>();
  class_registerType<SystemSetting>();
  class_registerType<AudioLanguageDialog>();
  class_registerType<VersionDialog>();
  class_registerType<OSDSettingsDialog>();
  class_registerType<TVSettingsDialog>();
  class_registerType<RecordingSettings>();
  class_registerType<ParentalControl>();
  class_registerType<ChangePasswordDialog>();
  class_registerType<Tools>();
  class_registerType<MainMenuCAS>();
  class_registerType<Favourites>();
  class_registerType<CalculatorDialog>();
  class_registerType<CalendarApplication>();
  class_registerType<AudioSettings>();
  class_registerType<SubtitleSettings>();
  class_registerType<CIMultifeedSettings>();
}
