#pragma once
// The system settings: a menu of the pages over the configuration (languages, time and date, time
// zone, TV, recording and OSD settings, location, version, first installation, update). The window
// keeps a copy of the configuration taken when it opened.
#include <cstdint>
#include <string>
#include <vector>

#include "app/menus/menu_window.h"
#include "gui/tables/input_table.h"
#include "gui/windows/app_window.h"
#include "gui/windows/dialog.h"

class Configuration;
class WindowTitle;

enum SystemAction : int32_t {
  kSysLanguage = 0,
  kSysAudioLanguage,
  kSysTimeAndDate,
  kSysTimeZone,
  kSysTv,
  kSysRecording,
  kSysOsd,
  kSysLocation,
  kSysVersion,
  kSysFirstInstallation,
  kSysUpdate,
};

const std::vector<MenuItem>& systemSettingItems();
std::vector<bool> systemSettingHidden(int variant, bool storeMounted);
// Runs an item (the menu's OK); true when something was opened.
bool systemSettingRun(int32_t action);
// The UTC time of a local date (day number) and time of day under the stored local offset.
int64_t systemLocalToUtc(int32_t mjd, int32_t secondOfDay, int64_t localOffset);

class SystemSetting : public ApplicationWindow {
 public:
  ORB_CLASS(SystemSetting, 110, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;

  WindowTitle* title = nullptr;
  Menu* menu = nullptr;
  Configuration* copy = nullptr;  // the configuration as it was when the window opened
};

// The audio language: the languages by name; OK stores the choice.
class AudioLanguageDialog : public Dialog {
 public:
  ORB_CLASS(AudioLanguageDialog, 112, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  InputTable* form = nullptr;
};

// The software version of the receiver.
class VersionDialog : public Dialog {
 public:
  ORB_CLASS(VersionDialog, 117, Dialog)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  InputTable* form = nullptr;
};

constexpr const char16_t* kSoftwareVersion = u"1.0.0";
