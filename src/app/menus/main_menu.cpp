/*
 * The main menu window and its hidden service codes. classInit builds the menu from mainMenuItems,
 * hiding the recordings and conditional-access items according to store and module presence, and
 * enters the on-screen manager's application state; classDestroy leaves it. Choosing an item opens
 * its screen by class id and sets subWindow until the menu regains focus. Digit keys go through
 * serviceCodeFeed. The code 9-7-1 starts the serial command mode: a waiting message, and a task
 * that polls the registered reader and then replaces the message with a result prompt.
 */
#include "app/menus/main_menu.h"

#include <atomic>

#include "app/ci/ci_register.h"
#include "app/osd/osd_manager.h"
#include "app/osd/osd_screens.h"
#include "devices/storage/storage.h"
#include "gui/core/desktop.h"
#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "runtime/process.h"

namespace {

// Written at start-up, read on the event task.
bool (*g_ciPresent)() = nullptr;
// It is atomic because it is registered at start-up and loaded by the serial wait task on every
// poll.
std::atomic<int (*)(int, uint8_t*)> g_readCommand{nullptr};

constexpr int32_t kEndOfCodes = 27;
constexpr ClassId kChManager = 89, kPvrManager = 213, kTimerManager = 103, kTools = 164, kCas = 266,
                  kSystemSetting = 110, kParental = 108, kInstallation = 120, kVersion = 117;

void openVersion(intptr_t) { osdOpenScreen(kVersion); }

// The service codes of this receiver: 9-7-1 the serial command mode, 8-0-8 the software version.
// Only the first code with a given first digit can ever match: each starts with a digit of its own.
const ServiceCode kCodes[] = {
    {{9, 7, 1}, serialCommandModeStart, 0},
    {{8, 0, 8}, openVersion, 0},
    {{kEndOfCodes, 0, 0}, nullptr, 0},
};

// A mount of either the disk or the USB volume counts as a store.
bool storeMounted() { return storage_isMounted("hdd") == 1 || storage_isMounted("usb") == 1; }

void activated(Menu* menu, int32_t, void* userData) {
  auto* w = static_cast<MainMenu*>(userData);
  // The module's own menu: its pages take the screen while the main menu waits hidden.
  if (menuCursor(menu) == kMainCas) {
    // subWindow is set only when the module's menu actually opened.
    if (ciOpenModuleMenu()) w->subWindow = 1;
    return;
  }
  // A screen that cannot be opened (absent from this build) leaves the menu as it is.
  if (osdOpenScreen(mainMenuScreen(menuCursor(menu)))) w->subWindow = 1;
}

int menuKeys(EventListener* self, const UiEvent* event) {
  auto* w = static_cast<MainMenu*>(self);
  // Regaining focus means the opened screen is gone, so the TV state takes keys again.
  if (event->kind == kEventFocus && event->p[0] == kFocusGained) w->subWindow = 0;
  if (event->kind == kEventKey && event->p[1] == kKeyPressed) {
    const intptr_t key = event->p[0];
    if (key == kKeyBack || isExitKey(key)) {
      menuWindowClose(w);
      return 1;
    }
    // Every key, digit or not, passes through the matcher, so a non-digit clears a half-typed
    // code.
    const int32_t matched = serviceCodeFeed(w->matcher, mainMenuServiceCodes(), key);
    if (matched >= 0) {
      const ServiceCode& code = mainMenuServiceCodes()[matched];
      code.run(code.argument);
    }
    // Digits end here whether or not they matched, so they never reach the menu's own handling.
    if (isDigitKey(key)) return 1;
  }
  return containerHandleEvent(self, event);
}

// The serial command mode: the message closed by its keys, and the waiting task.
std::atomic<bool> g_serialRunning{false};
// The message's callback sets this when the message closes; the wait loop checks it between reads.
std::atomic<bool> g_serialClosed{false};
// The message by its serial: it may go without its callback (pop-ups closed), so it is looked up.
std::atomic<uint32_t> g_serialMessage{0};

int serialMessageKeys(EventListener* self, const UiEvent* event) {
  // BACK and MENU are rewritten as EXIT, the key the single button carries, so all three close the
  // message the same way.
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && (event->p[0] == kKeyBack || event->p[0] == kKeyMenu)) {
    UiEvent exit = *event;
    exit.p[0] = kKeyExit;
    return promptHandleEvent(self, &exit);
  }
  return promptHandleEvent(self, event);
}

void serialMessageClosed(MessagePrompt*, int32_t, void*) { g_serialClosed = true; }

void serialWait(void*) {
  constexpr uint8_t kCommandA = 0x67, kCommandB = 0x68;
  bool received = false;
  // Each pass waits up to 500 ms for one command, so a closed message ends the loop within about
  // that time.
  while (!g_serialClosed) {
    {
      // The lock is held only for the lookup, never across the blocking read.
      GuiLockGuard lock;
      if (!live_findAs<MessagePrompt>(g_serialMessage)) break;  // gone with the other pop-ups
    }
    auto read = g_readCommand.load();
    uint8_t command = 0;
    const int got = read ? read(500, &command) : -1;
    // A read error, or having no reader registered, ends the wait as not received.
    if (got < 0) break;
    if (got > 0 && (command == kCommandA || command == kCommandB)) {
      received = true;
      break;
    }
  }
  guiLock();
  if (auto* message = live_findAs<MessagePrompt>(g_serialMessage)) {
    // The callback is cleared before the message is destroyed, so serialMessageClosed cannot run
    // for this close.
    message->callback = nullptr;
    widgetDestroy(message);
  }
  g_serialMessage = 0;
  PromptRecord r;
  r.text = resString(received ? STR_SERIAL_RECEIVED : STR_SERIAL_ENDED);
  r.type = kPromptOk;
  if (MessagePrompt* done = promptCreate(&r, 2)) desktopShowAndFocus(desktopGet(), done);
  guiUnlock();
  // The running flag is cleared only after the result prompt is up, so a new 9-7-1 cannot start a
  // second task before this one has finished its work.
  g_serialRunning = false;
  process_exit();
}

}  // namespace

const std::vector<MenuItem>& mainMenuItems() {
  static const std::vector<MenuItem> items = {{42, STR_MENU_CHANNEL_MANAGER, kMainChannels},
                                              {36, STR_MENU_RECORDINGS, kMainRecordings},
                                              {30, STR_MENU_TIMERS, kMainTimers},
                                              {40, STR_MENU_TOOLS, kMainTools},
                                              {50, STR_MENU_CAS, kMainCas},
                                              {38, STR_MENU_SYSTEM_SETTINGS, kMainSettings},
                                              {34, STR_MENU_PARENTAL, kMainParental},
                                              {32, STR_MENU_INSTALLATION, kMainInstallation}};
  return items;
}

std::vector<bool> mainMenuHidden(bool store, bool ci) {
  std::vector<bool> hidden(mainMenuItems().size(), false);
  // The hidden flags are indexed by action, which equals each item's position in mainMenuItems.
  hidden[kMainRecordings] = !store;
  hidden[kMainCas] = !ci;
  return hidden;
}

ClassId mainMenuScreen(int32_t action) {
  switch (action) {
    case kMainChannels:
      return kChManager;
    case kMainRecordings:
      return kPvrManager;
    case kMainTimers:
      return kTimerManager;
    case kMainTools:
      return kTools;
    case kMainCas:
      return kCas;
    case kMainSettings:
      return kSystemSetting;
    case kMainParental:
      return kParental;
    case kMainInstallation:
      return kInstallation;
    default:
      return kNoClass;
  }
}

const ServiceCode* mainMenuServiceCodes() { return kCodes; }

int32_t serviceCodeFeed(ServiceCodeMatcher& m, const ServiceCode* table, intptr_t key) {
  if (!isDigitKey(key) || !table) {
    m = {};
    return -1;
  }
  // Digit keys carry their character codes, so the key '7' gives 7.
  const int32_t digit = int32_t(key - '0');
  // For 8, 0, 8: the first 8 finds entry 1 and sets matched to 1, the 0 matches keys[1], and the
  // last 8 brings matched to 3 and returns 1. A first digit that no entry starts with leaves the
  // matcher idle.
  if (m.entry < 0) {
    for (int32_t i = 0; table[i].keys[0] != kEndOfCodes; i++)
      if (table[i].keys[0] == digit) {
        m = {i, 1};
        return -1;
      }
    return -1;
  }
  // A wrong digit drops the whole code and is not tried again as a first digit, so 9, 8, 0, 8 does
  // not run 8-0-8.
  if (table[m.entry].keys[m.matched] != digit) {
    m = {};
    return -1;
  }
  if (++m.matched < 3) return -1;
  const int32_t entry = m.entry;
  m = {};
  return entry;
}

void mainMenuSetCiPresence(bool (*present)()) { g_ciPresent = present; }

void serialSetCommandReader(int (*read)(int, uint8_t*)) { g_readCommand = read; }

void serialCommandModeStart(intptr_t) {
  // exchange makes a start while a run is active a no-op.
  if (g_serialRunning.exchange(true)) return;
  g_serialClosed = false;
  const PromptButton back{resString(STR_BACK_CAPTION), 70, kKeyExit};
  PromptRecord r;
  r.text = resString(STR_PLEASE_WAIT);
  r.type = kPromptCustom;
  r.buttonCount = 1;
  r.buttons = &back;
  r.callback = serialMessageClosed;
  MessagePrompt* message = promptCreate(&r, 2);
  if (message) {
    message->handleEvent = serialMessageKeys;
    desktopShowAndFocus(desktopGet(), message);
    // The message is stored by its serial, which the wait task uses to look it up under the GUI
    // lock.
    g_serialMessage = message->serial;
  }
  constexpr int kStack = 4096, kPriority = 0;
  // If the task cannot start, everything set up here is undone, so the code can be entered again.
  if (process_create(serialWait, nullptr, kPriority, kStack, "appSerialWaitCommand") < 0) {
    if (message) widgetDestroy(message);
    g_serialMessage = 0;
    g_serialRunning = false;
  }
}

int MainMenu::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* w = static_cast<MainMenu*>(self);
  w->handleEvent = menuKeys;
  // An unregistered presence check counts as no module.
  w->menu = menuWindowBuild(w, &w->title, STR_MENU_MAIN, mainMenuItems(),
                            mainMenuHidden(storeMounted(), g_ciPresent && g_ciPresent()), activated);
  if (!w->menu) return 0;
  // The menu and the screens it opens are one application: the picture returns when the menu closes,
  // not when one of its screens does.
  osdEnterApplication(osdManagerPeek());
  // The flag lets classDestroy leave the application state only if it was entered; an init that
  // fails returns before this point.
  w->holdsApplication = true;
  return 1;
}

void MainMenu::classDestroy(Object* self) {
  auto* w = static_cast<MainMenu*>(self);
  if (w->holdsApplication) osdLeaveApplication(osdManagerPeek(), 0);
  w->holdsApplication = false;
  widgetDestroy(w->menu);
  widgetDestroy(w->title);
  w->menu = nullptr;
  w->title = nullptr;
}

std::string MainMenu::shownText() const { return menuWindowShownText(menu); }
