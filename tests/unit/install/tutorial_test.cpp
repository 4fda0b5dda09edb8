// The first-installation wizard's page order: every variant's pages from the start with OK, the way
// back with BACK, and how settings (menu language, tuner inputs, positioner, channels) change them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/install/channel_search.h"
#include "app/install/installation_tutorial.h"
#include "app/install/tutorial_steps.h"
#include "app/install/wizard_settings.h"
#include "gui/core/key_hook.h"
#include "gui/core/live_objects.h"
#include "gui/widgets/inputbox.h"
#include "gui/windows/input_dialogs.h"
#include "runtime/process.h"
#include "runtime/time/clock.h"
#include "runtime/time/mjd.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "unit/install/install_fixture.h"

namespace {

// The pages OK walks through from the start to the end.
std::vector<int32_t> walk(const TutorialContext& c) {
  std::vector<int32_t> pages;
  for (int32_t step = tutorialNext(kStepNone, c); step != kStepEnd && pages.size() < 30; step = tutorialNext(step, c))
    pages.push_back(step);
  return pages;
}

TEST(TutorialSteps, PagesForwardPerVariant) {
  struct Case {
    const char* name;
    TutorialContext context;
    std::vector<int32_t> pages;
  } cases[] = {
      {"5, one input, channels preloaded", {5, 0, 1, true, false}, {1, 2, 4, 12}},
      {"5, one input, no channels", {5, 0, 1, false, false}, {1, 2, 4, 12, 7, 14}},
      {"5, one input, positioner", {5, 0, 1, false, true}, {1, 2, 4, 12, 7, 8, 14}},
      {"5, positioner, German menu", {5, 1, 1, false, true}, {1, 2, 4, 12, 7, 14}},
      {"5, two inputs, no channels", {5, 0, 2, false, false}, {1, 2, 4, 12, 6, 7, 14}},
      {"1, two inputs, channels", {1, 0, 2, true, false}, {1, 2, 4, 12}},
      {"2, terrestrial, language 3", {2, 3, 0, false, false}, {1, 2, 3, 9, 15}},
      {"2, terrestrial, English", {2, 0, 0, false, false}, {1, 2, 4, 9, 15}},
      {"3, cable", {3, 0, 0, false, false}, {1, 2, 4, 16}},
      {"4, IP with time input", {4, 0, 0, false, false}, {1, 2, 4, 5, 10, 17}},
      {"0, time input, no delivery kind", {0, 0, 0, false, false}, {1, 2, 4, 5}},
      {"9, satellite and terrestrial", {9, 0, 2, false, false}, {1, 2, 4, 12, 6, 7, 14, 9, 15}},
      {"9, channels preloaded", {9, 0, 2, true, false}, {1, 2, 4, 12, 9, 15}},
      {"10, satellite and cable", {10, 0, 1, false, false}, {1, 2, 4, 12, 7, 14, 16}},
      {"12, satellite and IP", {12, 0, 1, true, false}, {1, 2, 4, 12, 10, 11, 17}},
      {"13, terrestrial and IP", {13, 0, 0, false, false}, {1, 2, 4, 9, 15, 10, 11, 17}},
      {"14, cable and IP", {14, 0, 0, false, false}, {1, 2, 4, 16, 10, 11, 17}},
      {"15, satellite, terrestrial, IP", {15, 0, 1, false, false}, {1, 2, 4, 12, 7, 14, 9, 15, 10, 11, 17}},
      {"16, satellite, cable, IP", {16, 0, 1, false, false}, {1, 2, 4, 12, 7, 14, 16, 10, 11, 17}},
      {"17, terrestrial, cable, IP", {17, 0, 0, false, false}, {1, 2, 4, 9, 15, 16, 10, 11, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walk(c.context), c.pages);
  }
}

TEST(TutorialSteps, PagesBack) {
  struct Case {
    const char* name;
    TutorialContext context;
    int32_t from, to;
  } cases[] = {
      {"first page ends", {5, 0, 2, false, false}, kStepCode, kStepEnd},
      {"language back to the code", {5, 0, 2, false, false}, kStepLanguage, kStepCode},
      {"time zone back to language", {5, 0, 2, false, false}, kStepTimeZone, kStepLanguage},
      {"TV format back to language", {2, 3, 0, false, false}, kStepTvFormat, kStepLanguage},
      {"time input back to TV format", {2, 3, 0, false, false}, kStepTime, kStepTvFormat},
      {"time input back to time zone", {4, 0, 0, false, false}, kStepTime, kStepTimeZone},
      {"preload back to the time page", {5, 0, 2, false, false}, kStepPreload, kStepTimeZone},
      {"connection back to preload", {5, 0, 2, false, false}, kStepConnection, kStepPreload},
      {"antenna back to connection (two inputs)", {5, 0, 2, false, false}, kStepAntenna, kStepConnection},
      {"antenna back to preload (one input)", {5, 0, 1, false, false}, kStepAntenna, kStepPreload},
      {"location back to antenna", {5, 0, 1, false, true}, kStepLocation, kStepAntenna},
      {"satellite search back to antenna", {5, 0, 1, false, true}, kStepSearchSatellite, kStepAntenna},
      {"antenna power back to the time page", {9, 0, 2, false, false}, kStepAntennaPower, kStepTimeZone},
      {"network back to preload (12)", {12, 0, 1, false, false}, kStepNetwork, kStepPreload},
      {"network back to antenna power (13)", {13, 0, 0, false, false}, kStepNetwork, kStepAntennaPower},
      {"network back to cable search (17)", {17, 0, 0, false, false}, kStepNetwork, kStepSearchCable},
      {"network back to the time input (4)", {4, 0, 0, false, false}, kStepNetwork, kStepTime},
      {"streaming back to network", {17, 0, 0, false, false}, kStepStreaming, kStepNetwork},
      {"terrestrial search back to antenna power", {17, 0, 0, false, false}, kStepSearchTerrestrial, kStepAntennaPower},
      {"cable search back to preload (10)", {10, 0, 1, false, false}, kStepSearchCable, kStepPreload},
      {"cable search back to antenna power (17)", {17, 0, 0, false, false}, kStepSearchCable, kStepAntennaPower},
      {"cable search back to the time page (3)", {3, 0, 0, false, false}, kStepSearchCable, kStepTimeZone},
      {"IP search back to streaming (17)", {17, 0, 0, false, false}, kStepSearchIp, kStepStreaming},
      {"IP search back to network (8)", {8, 0, 0, false, false}, kStepSearchIp, kStepNetwork},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tutorialPrevious(c.from, c.context), c.to);
  }
}

// A search reached straight from the time pages or the preset channels (cable first: it has no setup
// page) starts by itself; one reached from a setup page, or going back, waits for the user.
TEST(TutorialSteps, SearchAtOnce) {
  struct Case {
    int32_t from, to;
    bool atOnce;
  } cases[] = {
      {kStepTimeZone, kStepSearchCable, true},
      {kStepTvFormat, kStepSearchCable, true},
      {kStepTime, kStepSearchCable, true},
      {kStepPreload, kStepSearchCable, true},
      {kStepAntenna, kStepSearchSatellite, false},
      {kStepSearchSatellite, kStepSearchCable, false},
      {kStepAntennaPower, kStepSearchTerrestrial, false},
      {kStepTimeZone, kStepPreload, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    EXPECT_EQ(tutorialSearchAtOnce(c.from, c.to), c.atOnce);
  }
}

// --- The wizard's window and its pages on the headless screen ---

class Wizard : public InstallTest {
 protected:
  // The fixture's database with an LNB and a favourite group: nothing asks for the defaults.
  void fullDatabase() {
    storeDatabase();
    ASSERT_TRUE(Records<LNB>::add(recordNew<LNB>(0x10001)));
    ASSERT_TRUE(Records<LNB>::save());
    auto* group = recordNew<Favourite>(1);
    group->name = u"Group";
    ASSERT_TRUE(Records<Favourite>::add(group));
    ASSERT_TRUE(Records<Favourite>::save());
  }
  InstallationTutorial* start(intptr_t argument) {
    auto* t = object_create<InstallationTutorial>(&argument);
    if (t) desktopShowAndFocus(desktop, t);
    cycles(2);
    return t;
  }
};

// At start-up the default database is restored when any of Favourites, LNB, Satellite and Transport
// is missing or holds no record (16 bytes: the header alone); from the settings always.
TEST_F(Wizard, DefaultDatabaseConditions) {
  enum Change { kNone, kMissing, kHeaderOnly };
  struct Case {
    const char* name;
    const char* file;
    Change change;
    intptr_t argument;
    bool restore;
  } cases[] = {
      {"all four hold records", "LNB.dat", kNone, 0, false},
      {"LNB holds the header only", "LNB.dat", kHeaderOnly, 0, true},
      {"favourites missing", "Favourites.dat", kMissing, 0, true},
      {"satellites missing", "Satellite.dat", kMissing, 0, true},
      {"transports hold the header only", "Transport.dat", kHeaderOnly, 0, true},
      {"channels missing do not count", "Channel.dat", kMissing, 0, false},
      {"from the settings", "LNB.dat", kNone, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repositoryCloseAll();
    std::filesystem::remove_all(root->root() / "data");
    std::filesystem::create_directories(root->root() / "data");
    fullDatabase();
    repositoryCloseAll();
    const auto path = root->root() / "data" / c.file;
    if (c.change == kMissing) std::filesystem::remove(path);
    if (c.change == kHeaderOnly) std::filesystem::resize_file(path, 16);
    EXPECT_EQ(tutorialWantsDefaults(c.argument), c.restore);
  }
}

// The pages in order with OK; BACK goes back one page; EXIT on a settings page ends the wizard.
TEST_F(Wizard, PagesAndKeys) {
  fullDatabase();
  InstallationTutorial* t = start(0);
  ASSERT_TRUE(t);
  EXPECT_EQ(top(), "CodeDialog");
  keys({kKeyOk});
  EXPECT_EQ(top(), "LanguageDialog");
  keys({kKeyBack});
  EXPECT_EQ(top(), "CodeDialog");
  keys({kKeyOk, kKeyOk});
  EXPECT_EQ(top(), "TimeZoneDialog");
  keys({kKeyBack});
  EXPECT_EQ(top(), "LanguageDialog");
  keys({kKeyOk, kKeyOk});
  EXPECT_EQ(top(), "PreloadChannels");
  // EXIT on a settings page: the wizard ends (kind 14 goes to the on-screen manager).
  keys({kKeyExit});
  cycles(2);
  EXPECT_EQ(tutorialRunning(), nullptr);
  EXPECT_EQ(top(), "");
}

// With no page open the wizard takes BACK and EXIT on their release, and only the release of a press
// it received itself: the release of the key that closed a page does nothing.
TEST_F(Wizard, ReleaseActsOnlyAfterItsPress) {
  fullDatabase();
  InstallationTutorial* t = start(0);
  ASSERT_TRUE(t);
  keys({kKeyOk, kKeyOk});
  ASSERT_EQ(top(), "TimeZoneDialog");
  widgetDestroy(desktopTopWindow(desktop));  // no page open: the wizard has the focus
  cycles(1);
  ASSERT_EQ(top(), "InstallationTutorial");
  for (intptr_t key : {kKeyBack, kKeyExit}) {
    keyInject(desktopFocus(desktop), key, kKeyReleased);
    cycles(2);
    EXPECT_EQ(top(), "InstallationTutorial");
    EXPECT_EQ(t->step, kStepTimeZone);
  }
  // BACK pressed and released: the page before.
  press(kKeyBack);
  keyInject(desktopFocus(desktop), kKeyBack, kKeyReleased);
  cycles(2);
  EXPECT_EQ(top(), "LanguageDialog");
}

// The language page stores the menu language; the next page sets the sound to it as well.
TEST_F(Wizard, LanguagePageSetsMenuAndAudioLanguage) {
  fullDatabase();
  ASSERT_TRUE(start(0));
  keys({kKeyOk});
  ASSERT_EQ(top(), "LanguageDialog");
  auto* page = static_cast<LanguageDialog*>(desktopTopWindow(desktop));
  ASSERT_TRUE(formSelectOption(page->form, 0, 1));
  keys({kKeyOk});
  cycles(1);
  RecordRef<Configuration> config = configGet();
  EXPECT_EQ(config->menuLanguage, 1);
  EXPECT_EQ(config->audioLanguage, 1);
  EXPECT_EQ(top(), "TimeZoneDialog");
}

// With terrestrial reception and Spanish menus the TV format page comes next; it stores the screen's
// aspect as the TV settings read it (0 4:3, 1 16:9).
TEST_F(Wizard, TvFormatPageStoresTheAspectOfTheTvSettings) {
  setVariant(2);
  fullDatabase();
  for (int option : {1, 0}) {
    SCOPED_TRACE(option);
    ASSERT_TRUE(start(0));
    keys({kKeyOk});
    ASSERT_EQ(top(), "LanguageDialog");
    auto* language = static_cast<LanguageDialog*>(desktopTopWindow(desktop));
    ASSERT_TRUE(formSelectOption(language->form, 0, 3));
    keys({kKeyOk});
    cycles(1);
    ASSERT_EQ(top(), "TVFormatDialog");
    auto* page = static_cast<TVFormatDialog*>(desktopTopWindow(desktop));
    ASSERT_TRUE(formSelectOption(page->form, 0, option));
    keys({kKeyOk});
    cycles(1);
    EXPECT_EQ(configGet()->video21, option);
    EXPECT_NE(top(), "TVFormatDialog");
    for (Widget* w = desktopTopWindow(desktop); w; w = desktopTopWindow(desktop)) widgetDestroy(w);
    cycles(1);
  }
}

// Cable first (variant 3): after the time zone the cable search page comes and its search starts by
// itself.
TEST_F(Wizard, CableFirstSearchesAtOnce) {
  setVariant(3);
  fullDatabase();
  ASSERT_TRUE(start(0));
  keys({kKeyOk, kKeyOk});
  ASSERT_EQ(top(), "TimeZoneDialog");
  keys({kKeyOk});
  InstallationTutorial* t = tutorialRunning();
  ASSERT_TRUE(t);
  auto* search = live_findAs<ChannelSearch>(t->page);
  ASSERT_TRUE(search);
  EXPECT_EQ(t->step, kStepSearchCable);
  const std::shared_ptr<SearchMonitor> monitor = search->monitor;
  for (int waited = 0; top() != "ChannelSearchResult" && waited < 30000; waited += 20) {
    cycles(1);
    process_sleep(20);
  }
  EXPECT_EQ(top(), "ChannelSearchResult");
  for (Widget* w = desktopTopWindow(desktop); w; w = desktopTopWindow(desktop)) widgetDestroy(w);
  for (int waited = 0; monitor && !monitor->done && waited < 20000; waited += 10) process_sleep(10);
  EXPECT_TRUE(!monitor || monitor->done);
}

// The time page (variants 0, 4, 8) sets the receiver clock from the local date and time entered.
TEST_F(Wizard, TimePageSetsTheClock) {
  setVariant(8);
  fullDatabase();
  const int64_t before = clock_now();
  ASSERT_TRUE(start(0));
  keys({kKeyOk, kKeyOk, kKeyOk});
  InstallationTutorial* t = tutorialRunning();
  ASSERT_TRUE(t);
  auto* page = live_findAs<TimeInputDialog>(t->page);
  ASSERT_TRUE(page);
  // 15 June 2020, 10:30:20 local time.
  const int64_t local = int64_t(time_fromMjd(date_toMjd(15, 6, 2020))) + 10 * 3600 + 30 * 60 + 20;
  timeDialogSetDate(page, local);
  timeDialogSetTime(page, local);
  keys({kKeyOk});
  cycles(1);
  const int64_t utc = local - localOffsetSeconds(configGet().get());
  const int64_t now = clock_now();
  // Restore the clock before checking (the rest of the program runs on it).
  const Date back = date_fromMjd(time_toMjd(before));
  clock_set(back.year - 1900, back.month - 1, back.day, int(before % 86400 / 3600), int(before % 3600 / 60),
            int(before % 60), 3);
  EXPECT_GE(now, utc);
  EXPECT_LE(now, utc + 60);
  EXPECT_EQ(top(), "NetworkConfigurationDialog");
}

// The location page stores degrees with up to two decimals, east and north positive; what does not
// read (a third decimal, beyond 180 or 90 degrees, no number) leaves the page open and the
// configuration as it was.
TEST_F(Wizard, LocationPageStoresWhatReads) {
  struct Case {
    const char16_t *longitude, *latitude;
    int32_t east, north;  // option values: 1 east/north, -1 west/south
    bool stored;
    int16_t storedLongitude, storedLatitude;
  } cases[] = {
      {u"8.5", u"47.25", 1, 1, true, 850, 4725}, {u"180.00", u"90", -1, -1, true, -18000, -9000},
      {u"12.345", u"47.25", 1, 1, false, 0, 0},  {u"180.01", u"47.25", 1, 1, false, 0, 0},
      {u"8.50", u"90.5", 1, 1, false, 0, 0},     {u"", u"47.25", 1, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);  // the case number
    Configuration* reset = configCopy();
    ASSERT_TRUE(reset);
    reset->longitude = reset->latitude = 0;
    ASSERT_EQ(configStore(reset), 1);
    object_delete(reset);
    ASSERT_TRUE(settingsPageOpen<GeographicalLocationDialog>());
    auto* page = static_cast<GeographicalLocationDialog*>(desktopTopWindow(desktop));
    // The text rows as the input box leaves them (the remote enters '.' by multi-tap).
    inputSetText(page->form->input, c.longitude);
    ASSERT_TRUE(formSelectOption(page->form, 1, c.east));
    keys({kKeyDown, kKeyDown});
    inputSetText(page->form->input, c.latitude);
    ASSERT_TRUE(formSelectOption(page->form, 3, c.north));
    keys({kKeyOk});
    RecordRef<Configuration> config = configGet();
    EXPECT_EQ(config->longitude, c.storedLongitude);
    EXPECT_EQ(config->latitude, c.storedLatitude);
    if (!c.stored) {
      EXPECT_EQ(top(), "MessagePrompt");
      keys({kKeyOk, kKeyExit});
    }
    EXPECT_EQ(top(), "");
  }
}

}  // namespace
