// The main menu and the system settings: the items shown per store, module and product variant, the
// hidden service codes, and a screen that is absent from the build opening nothing.

#include "app/menus/system_setting.h"
#include "app/osd/osd_screens.h"
#include "devices/storage/storage.h"
#include "gui/core/keys.h"
#include "runtime/pool.h"
#include "unit/menus/menus_fixture.h"

namespace {

class Menus : public MenusTest {};

bool g_ci = false;

TEST_F(Menus, MainMenuItemsPerStoreAndModule) {
  struct Case {
    bool hdd, usb, ci;
    const char* shown;
    int32_t hiddenItems;
  } cases[] = {
      {true, false, true,
       "Channel manager | Recordings | Timers | Tools | Conditional access | System settings | Parental control | "
       "Installation",
       0},
      {false, true, false,
       "Channel manager | Recordings | Timers | Tools | System settings | Parental control | Installation", 1},
      {false, false, true,
       "Channel manager | Timers | Tools | Conditional access | System settings | Parental control | Installation", 1},
      {false, false, false, "Channel manager | Timers | Tools | System settings | Parental control | Installation", 2},
  };
  mainMenuSetCiPresence([] { return g_ci; });
  int32_t fullTop = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    storage_setMounted("hdd", c.hdd);
    storage_setMounted("usb", c.usb);
    g_ci = c.ci;
    MainMenu* m = open<MainMenu>();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shownText(), c.shown);
    // Each hidden item moves the menu down by half an item.
    const int32_t y = widgetRect(m->menu).y;
    if (fullTop < 0) fullTop = y;
    EXPECT_EQ(y - fullTop, c.hiddenItems * m->menu->entryHeight / 2);
    widgetDestroy(m);
    cycles(1);
  }
  mainMenuSetCiPresence(nullptr);
  storage_setMounted("hdd", 1);
  storage_setMounted("usb", 1);
}

int g_ran = -1;
void ran(intptr_t argument) { g_ran = int(argument); }

TEST_F(Menus, ServiceCodesMatchThreeDigitsInOrder) {
  const ServiceCode table[] = {{{1, 2, 3}, ran, 1}, {{1, 5, 5}, ran, 2}, {{4, 0, 4}, ran, 3}, {{27, 0, 0}, nullptr, 0}};
  struct Case {
    const char* name;
    std::vector<intptr_t> keys;
    int32_t matched;  // the entry index the last key completes, -1 none
  } cases[] = {
      {"a code", {'1', '2', '3'}, 0},
      {"another code", {'4', '0', '4'}, 2},
      // Only the first entry with a first digit can match.
      {"the second entry of a first digit", {'1', '5', '5'}, -1},
      {"a first digit that begins nothing is ignored", {'9', '4', '0', '4'}, 2},
      {"a wrong second digit starts again", {'1', '9', '1', '2', '3'}, 0},
      {"a wrong third digit starts again", {'1', '2', '4', '4', '0', '4'}, 2},
      {"a non-digit key starts again", {'1', '2', kKeyUp, '3'}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceCodeMatcher m;
    int32_t last = -1;
    for (intptr_t key : c.keys) last = serviceCodeFeed(m, table, key);
    EXPECT_EQ(last, c.matched);
  }
}

TEST_F(Menus, DigitsInTheMainMenuFeedTheServiceCodes) {
  MainMenu* m = open<MainMenu>();
  ASSERT_TRUE(m);
  const int32_t cursor = menuCursorIndex(m->menu);
  // The second code of this receiver opens the software version; digits never pick items.
  type("3");
  EXPECT_EQ(menuCursorIndex(m->menu), cursor);
  type("808");
  EXPECT_EQ(top(), "VersionDialog");
  keys({kKeyExit});
  EXPECT_EQ(top(), "MainMenu");
  keys({kKeyExit});
  EXPECT_EQ(top(), "");
}

TEST_F(Menus, SystemSettingsItemsPerVariant) {
  struct Case {
    int variant;
    bool store;
    const char* shown;
  } cases[] = {
      {5, true,
       "Language | Audio language | Time zone | TV settings | Recording settings | OSD settings | Location | Software "
       "version | First installation | Software update"},
      {3, false,
       "Language | Audio language | Time zone | TV settings | OSD settings | Software version | First installation | "
       "Software update"},
      {4, true,
       "Language | Audio language | Time and date | Time zone | TV settings | Recording settings | OSD settings | "
       "Software version | First installation | Software update"},
  };
  ConfigProfile profile = buildProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    profile.variant = c.variant;
    configSetProfile(&profile);
    storage_setMounted("hdd", c.store);
    storage_setMounted("usb", c.store);
    SystemSetting* s = open<SystemSetting>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->shownText(), c.shown);
    widgetDestroy(s);
    cycles(1);
  }
  storage_setMounted("hdd", 1);
  storage_setMounted("usb", 1);
}

// A screen of a family absent from this build leaves the menu where it was.
TEST_F(Menus, AnAbsentScreenOpensNothing) {
  MainMenu* m = open<MainMenu>();
  ASSERT_TRUE(m);
  keys({kKeyOk});  // the channel manager
  EXPECT_EQ(top(), "MainMenu");
  EXPECT_EQ(m->subWindow, 0);
}

TEST_F(Menus, LocalTimeToUtc) {
  // 2026-12-13 is MJD 61387; one hour ahead of UTC.
  EXPECT_EQ(systemLocalToUtc(61387, 3600 * 13, 3600), int64_t(61387 - 40587) * 86400 + 3600 * 12);
}

}  // namespace

namespace {

// Every screen of the menus, opened and closed, leaves the pools as they were.
TEST_F(Menus, ScreensGiveTheirMemoryBack) {
  const char* screens[] = {"MainMenu",
                           "SystemSetting",
                           "AudioLanguageDialog",
                           "VersionDialog",
                           "TVSettingsDialog",
                           "OSDSettingsDialog",
                           "RecordingSettings",
                           "ParentalControl",
                           "ChangePasswordDialog",
                           "Tools",
                           "MainMenuCAS",
                           "CalculatorDialog",
                           "CalendarApplication",
                           "Favourites"};
  auto round = [&] {
    for (const char* name : screens) {
      SCOPED_TRACE(name);
      Widget* w = osdOpenScreen(osdScreenClass(name));
      ASSERT_TRUE(w);
      keys({kKeyExit});
      EXPECT_EQ(top(), "");
    }
  };
  round();
  const int pools[] = {POOL_FTA_APPLICATION, POOL_FTA_APPLICATION_ARRAY, POOL_FTA_APPLICATION_OBJECT};
  std::vector<int64_t> before;
  for (int pool : pools) before.push_back(pool_stats(pool).bytesInUse);
  round();
  for (size_t i = 0; i < std::size(pools); i++)
    EXPECT_EQ(pool_stats(pools[i]).bytesInUse, before[i]) << pool_name(pools[i]);
}

}  // namespace
