#include "app/install/installation_tutorial.h"

#include "app/install/antenna_configuration.h"
#include "app/install/antenna_power_terrestrial.h"
#include "app/install/backup_archive.h"
#include "app/install/channel_search.h"
#include "app/install/connection.h"
#include "app/install/installation.h"
#include "app/install/manager_window.h"
#include "app/install/network_configuration_dialog.h"
#include "app/install/preload_channels.h"
#include "app/install/record_lists.h"
#include "app/install/time_zone.h"
#include "app/install/wizard_page.h"
#include "app/install/wizard_settings.h"
#include "app/osd/osd_screens.h"
#include "broadcast/tv/tv_control.h"
#include "devices/flash/flash_store.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/input_dialogs.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "runtime/time/clock.h"
#include "runtime/time/mjd.h"
#include "store/channels/channel_db.h"
#include "store/channels/database.h"
#include "store/channels/records.h"
#include "store/config/config.h"

namespace {

constexpr ClassId kStreamingClass = 235;

uint32_t g_wizard = 0;  // the serial of the wizard that exists

InstallationTutorial* current() { return live_findAs<InstallationTutorial>(g_wizard); }

Widget* pageOf(InstallationTutorial* t) { return t->page ? live_findAs<Widget>(t->page) : nullptr; }

// The time page sets the receiver clock from the local date and time entered.
void timeEntered(Dialog* d, int32_t answer, void*) {
  auto* time = object_as<TimeInputDialog>(d);
  if (!time || answer != 1) return;
  RecordRef<Configuration> config = configGet();
  const int64_t local = int64_t(time_fromMjd(timeDialogDate(time))) + timeDialogTime(time);
  const int64_t utc = local - localOffsetSeconds(config.get());
  const int64_t seconds = ((utc % 86400) + 86400) % 86400;
  const Date date = date_fromMjd(time_toMjd(utc - seconds));
  // The clock counts years from 1900 and months from 0.
  clock_set(date.year - 1900, date.month - 1, date.day, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60),
            0);
}

Widget* createTimePage() {
  DialogRecord r;
  r.titleId = STR_WIZ_TIME;
  r.callback = timeEntered;
  TimeInputDialog* d = timeDialogNew(&r);
  if (!d) return nullptr;
  RecordRef<Configuration> config = configGet();
  const int64_t now = localNow(config.get());
  timeDialogSetTime(d, now);
  timeDialogSetDate(d, now);
  return d;
}

// Builds the page of a step (not yet shown); null when it cannot be built here. A search page asked
// to search at once starts its search when it is shown.
Widget* createPage(int32_t step, bool atOnce) {
  switch (step) {
    case kStepCode:
      return object_create<CodeDialog>();
    case kStepLanguage:
      return object_create<LanguageDialog>();
    case kStepTvFormat:
      return object_create<TVFormatDialog>();
    case kStepTimeZone:
      return object_create<TimeZoneDialog>();
    case kStepTime:
      return createTimePage();
    case kStepConnection:
      return object_create<Connection>();
    case kStepAntenna:
      return object_create<AntennaConfiguration>();
    case kStepLocation:
      return object_create<GeographicalLocationDialog>();
    case kStepAntennaPower:
      return object_create<AntennaPowerTerrestrial>();
    case kStepNetwork:
      return object_create<NetworkConfigurationDialog>();
    case kStepStreaming:
      return object_as<Widget>(object_createById(kStreamingClass, nullptr));
    case kStepPreload:
      return object_create<PreloadChannels>();
    default:
      if (const int32_t kind = tutorialSearchKind(step)) {
        SearchCaller caller{kind, 0};
        ChannelSearch* search = channelSearchNew(kind, &caller);
        if (search) search->searchAtOnce = atOnce;
        return search;
      }
      return nullptr;
  }
}

void closePage(InstallationTutorial* t) {
  if (Widget* page = pageOf(t)) widgetDestroy(page);
  t->page = 0;
}

// The wizard's close: flash written out in the background, pages let go, the window gone, the volume
// applied again; TV control starts on its first channel when none was current.
void closeWizard(InstallationTutorial* t) {
  flash_flush(0);
  closePage(t);
  t->step = kStepNone;
  const int mode = tvMode();
  if (tvPosition(mode) < 0 && tvListSize(mode) > 0) tvSetPosition(0, mode);
  tvSetVolume(tvVolume());
  g_wizard = 0;
  managerClose(t);
  desktopSetFocus(desktopGet(), nullptr);
}

void endWizard(InstallationTutorial* t) {
  if (t->step == kStepNone) return;
  t->step = kStepEnding;
  closeWizard(t);
  eventPost(nullptr, kWizardEnd, nullptr);
}

// Shows the page of `step`; when it cannot be built the wizard goes on past it (OK) or ends (BACK,
// or the language page).
void go(InstallationTutorial* t, int32_t step, bool forward) {
  closePage(t);
  for (int guard = 0; guard < 20; guard++) {
    if (step == kStepEnd) return endWizard(t);
    if (Widget* page = createPage(step, forward && tutorialSearchAtOnce(t->step, step))) {
      t->step = step;
      t->page = page->serial;
      if (!desktopShowAndFocus(desktopGet(), page)) {
        t->page = 0;
        widgetDestroy(page);
        return endWizard(t);
      }
      return;
    }
    if (!forward || step == kStepLanguage) return endWizard(t);
    t->step = step;
    step = tutorialNext(step, tutorialContext());
  }
  endWizard(t);
}

void next(InstallationTutorial* t) {
  if (t->noDefaults) {
    // The default database was missing: said once, then the first page.
    t->noDefaults = false;
    PromptRecord r;
    r.text = resString(STR_WIZ_NO_DEFAULTS);
    r.type = kPromptOk;
    r.callback = [](MessagePrompt*, int32_t, void*) { eventPost(nullptr, kWizardNext, nullptr); };
    if (MessagePrompt* p = promptCreate(&r, 0)) {
      desktopShowAndFocus(desktopGet(), p);
      return;
    }
  }
  if (t->step == kStepLanguage) {
    // The sound follows the menu language from here on.
    Configuration* copy = configCopy();
    if (copy) {
      copy->audioLanguage = copy->menuLanguage;
      configStore(copy);
      object_delete(copy);
    }
    widgetRedraw(t);  // the title in the language chosen
  }
  go(t, tutorialNext(t->step, tutorialContext()), true);
}

int handleWizardEvent(EventListener* self, const UiEvent* event) {
  auto* t = static_cast<InstallationTutorial*>(self);
  switch (event->kind) {
    case kWizardNext:
      if (t->step != kStepEnding) next(t);
      return 1;
    case kWizardBack:
      if (t->step != kStepEnding) go(t, tutorialPrevious(t->step, tutorialContext()), false);
      return 1;
    case kEventClosePopUps:
      endWizard(t);
      return 0;
    case kWizardEnd:
      // From a page: the wizard closes and the on-screen manager leaves the installation state.
      if (t->step != kStepNone) closeWizard(t);
      return 0;
    case kEventKey: {
      const intptr_t key = event->p[0];
      if (key != kKeyBack && !isExitKey(key)) return containerHandleEvent(self, event);
      // A release acts only after its press reached the wizard: the release of the key that closed
      // a page is not taken for a second step.
      if (event->p[1] == kKeyPressed) {
        t->pressed = pageOf(t) ? 0 : key;
        return 1;
      }
      if (event->p[1] != kKeyReleased || t->pressed != key || pageOf(t)) return 1;
      t->pressed = 0;
      if (key == kKeyBack)
        eventPost(nullptr, kWizardBack, nullptr);
      else
        endWizard(t);
      return 1;
    }
    default:
      return containerHandleEvent(self, event);
  }
}

// The time dialog posts for the wizard while it is the wizard's page.
bool timePageActive() {
  // Judged by the window holding the focus: the dialog's spin groups are also windows of the Desktop
  // (stacked over it), so the top window is not the dialog.
  InstallationTutorial* t = current();
  Widget* page = t && t->step == kStepTime ? pageOf(t) : nullptr;
  Widget* focus = desktopFocus(desktopGet());
  return page && focus && widgetTopLevel(focus) == page;
}

}  // namespace

bool wizardIsPage(const Widget* window) {
  InstallationTutorial* t = current();
  return t && window && t->page == window->serial && t->step != kStepNone && t->step != kStepEnding;
}

int32_t wizardKindOfKey(intptr_t key) {
  if (key == kKeyOk) return kWizardNext;
  if (key == kKeyBack) return kWizardBack;
  if (isExitKey(key)) return kWizardEnd;
  return 0;
}

void wizardPost(int32_t kind) { eventPost(nullptr, kind, nullptr); }

InstallationTutorial* tutorialRunning() { return current(); }

bool tutorialWantsDefaults(intptr_t argument) { return argument == 1 || databaseDefaultsNeeded(); }

bool tutorialRestoreDefaults() {
  Configuration* old = configCopy();
  if (!databaseLoadDefaults(defaultDatabasePath())) {
    object_delete(old);
    return false;
  }
  restoreApply(old);
  object_delete(old);
  flash_flush(1);
  return true;
}

TutorialContext tutorialContext() {
  TutorialContext c;
  RecordRef<Configuration> config = configGet();
  c.variant = productVariant();
  c.menuLanguage = config ? config->menuLanguage : 0;
  c.satelliteInputs = countInputsOfType(1);
  c.hasChannels = Records<Channel>::count() > 0;
  consumeRecords<LNB>(Records<LNB>::list(), [&](LNB* l) {
    if (l->positioner != 0 && tunerInputType(int(l->creation)) == 1) c.positioner = true;
  });
  return c;
}

int InstallationTutorial::classInit(Object* self, void* argument) {
  const intptr_t start = argument ? *static_cast<intptr_t*>(argument) : 0;
  // One wizard at a time: an older one goes first.
  if (InstallationTutorial* old = current()) {
    closePage(old);
    g_wizard = 0;
    widgetDestroy(old);
  }
  // The wizard takes the screen: an installation menu open since power-on goes.
  Desktop* desktop = desktopGet();
  for (uint32_t serial : containerChildSerials(desktop))
    if (auto* menu = object_as<Installation>(containerFindChild(desktop, serial))) managerClose(menu);
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* t = static_cast<InstallationTutorial*>(self);
  t->handleEvent = handleWizardEvent;
  if (!(t->title = titleNew(STR_WIZ_TITLE))) return 0;
  const Rect content = appContentRect(t);
  widgetResize(t->title, content.width, -1);
  containerAddChild(t, t->title, content.x, content.y);
  if (tutorialWantsDefaults(start)) {
    MessagePrompt* wait = nullptr;
    if (start == 1) {
      PromptRecord r;
      r.text = resString(STR_WIZ_RESTORING);
      if ((wait = promptCreate(&r, 2))) widgetShow(wait);
    }
    t->noDefaults = !tutorialRestoreDefaults();
    if (wait) widgetDestroy(wait);
  }
  timeDialogSetPostGate(timePageActive);
  g_wizard = t->serial;
  eventPost(nullptr, kWizardNext, nullptr);
  return 1;
}

void InstallationTutorial::classDestroy(Object* self) {
  auto* t = static_cast<InstallationTutorial*>(self);
  if (g_wizard == t->serial) {
    closePage(t);
    g_wizard = 0;
  }
  widgetDestroy(t->title);
  t->title = nullptr;
}

std::string InstallationTutorial::shownText() const { return "step " + std::to_string(step); }
