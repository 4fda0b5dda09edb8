#pragma once
// The main menu: the door to the channel manager, the recordings, the timers, the tools, conditional
// access, the system settings, parental control and the installation. The recordings item is hidden
// without a mounted store, the conditional-access item without a common-interface module. Digit keys
// feed a matcher of hidden service codes instead of picking items.
#include <cstdint>
#include <string>
#include <vector>

#include "app/menus/menu_window.h"
#include "gui/windows/app_window.h"

class WindowTitle;

enum MainMenuAction : int32_t {
  kMainChannels = 0,
  kMainRecordings = 1,
  kMainTimers = 2,
  kMainTools = 3,
  kMainCas = 4,
  kMainSettings = 5,
  kMainParental = 6,
  kMainInstallation = 7,
};

// The items in order, and which of them are hidden with or without a store and a module.
const std::vector<MenuItem>& mainMenuItems();
std::vector<bool> mainMenuHidden(bool storeMounted, bool ciPresent);
// The class an item's action opens.
ClassId mainMenuScreen(int32_t action);

// A hidden service code: three digits, and what they run. A table ends with an entry whose first key
// is 27.
struct ServiceCode {
  int32_t keys[3];
  void (*run)(intptr_t argument);
  intptr_t argument;
};
const ServiceCode* mainMenuServiceCodes();
// The matcher: the first digit picks the first entry starting with it (none: ignored), the next two
// must follow that entry, any other key starts again.
struct ServiceCodeMatcher {
  int32_t entry = -1;
  int32_t matched = 0;
};
// Feeds a key; the index of the entry whose third digit this was (the caller runs it), else -1.
int32_t serviceCodeFeed(ServiceCodeMatcher& matcher, const ServiceCode* table, intptr_t key);

// Whether a common-interface module is present; the layer that has one registers it at start-up
// (none: no module).
void mainMenuSetCiPresence(bool (*present)());

class MainMenu : public ApplicationWindow {
 public:
  ORB_CLASS(MainMenu, 171, ApplicationWindow)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);
  std::string shownText() const override;

  WindowTitle* title = nullptr;
  Menu* menu = nullptr;
  ServiceCodeMatcher matcher;
  // Set while a screen opened from the menu is on top; the TV state ignores keys meanwhile.
  int32_t subWindow = 0;
  bool holdsApplication = false;  // entered the on-screen manager's application state
};

// The serial command mode of the service codes: a message that BACK, EXIT or MENU close while a task
// waits for a command packet; then a prompt with how it ended.
void serialCommandModeStart(intptr_t argument);
// Reads the next command of the serial transport within `timeoutMs`: 1 with *command set, 0 on a
// time-out, -1 on an error. The device layer that has a transport registers it (none: an error).
void serialSetCommandReader(int (*read)(int timeoutMs, uint8_t* command));
