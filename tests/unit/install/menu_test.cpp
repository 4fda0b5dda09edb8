// The installation menu per product variant: items, positions and titles, the second level of the
// variants with several delivery systems, what OK and the digits run, and closing.
#include "gui/windows/menu.h"

#include "app/install/installation.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/window_title.h"
#include "runtime/pool.h"
#include "unit/install/install_fixture.h"

namespace {

std::vector<int32_t> g_ran;

class Menus : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    g_ran.clear();
    for (int32_t action = 0; action < kInstallActionCount; action++)
      installationSetOpener(action, [](int32_t a) {
        g_ran.push_back(a);
        return false;
      });
  }
  void TearDown() override {
    for (int32_t action = 0; action < kInstallActionCount; action++) installationSetOpener(action, nullptr);
    InstallTest::TearDown();
  }
  Installation* open() {
    auto* w = object_create<Installation>();
    if (w) desktopShowAndFocus(desktop, w);
    return w;
  }
  // The visible entries: caption id and action.
  static std::vector<std::pair<int32_t, int32_t>> shown(const Installation* w) {
    std::vector<std::pair<int32_t, int32_t>> items;
    for (int32_t i = 0; i < int32_t(w->menu->entries.size()); i++)
      if (menuNumberOf(w->menu, i) >= 0)
        items.emplace_back(w->menu->entries[size_t(i)].captionId, w->menu->entries[size_t(i)].value);
    return items;
  }
};

using Items = std::vector<std::pair<int32_t, int32_t>>;

// Every variant's first level: its items in order, where the menu stands (screen y of its first
// entry) and the title; the variants without an installation window make none.
TEST_F(Menus, ItemsPositionsAndTitlesPerVariant) {
  const Items satellite = {{STR_SATELLITE_LIST, 4}, {STR_TRANSPONDER_LIST, 5}};
  const Items terrestrial = {
      {STR_ANTENNA_POWER, 2}, {STR_CHANNEL_SEARCH, 14}, {STR_MULTIPLEX_LIST, 6}, {STR_INSTALLATION_BACKUP, 8}};
  const Items cable = {{STR_CHANNEL_SEARCH, 15}, {STR_MULTIPLEX_LIST, 12}, {STR_INSTALLATION_BACKUP, 8}};
  const Items ip = {
      {STR_CHANNEL_SEARCH, 16}, {STR_NETWORK_SETTINGS, 9}, {STR_IP_STREAM_LIST, 11}, {STR_INSTALLATION_BACKUP, 8}};
  auto kinds = [](std::vector<int32_t> shownKinds) {
    Items items;
    const std::pair<int32_t, int32_t> all[] = {
        {STR_INSTALL_SATELLITE, -1}, {STR_INSTALL_TERRESTRIAL, -4}, {STR_INSTALL_CABLE, -2}, {STR_INSTALL_IP, -8}};
    for (auto item : all)
      for (int32_t k : shownKinds)
        if (-item.second == k) items.push_back(item);
    items.push_back({STR_INSTALLATION_BACKUP, 8});
    return items;
  };
  // The room under the title is 370 high from y 48 + 44; 32 per entry.
  auto centred = [](size_t n) { return 48 + 44 + (370 - int32_t(n) * 32) / 2; };
  struct Case {
    int variant;
    Items items;
  } cases[] = {
      {1, satellite},
      {5, {{STR_SATELLITE_LIST, 4}, {STR_TRANSPONDER_LIST, 5}, {STR_SAVE, 17}, {STR_CLOSE, 18}}},
      {2, terrestrial},
      {6, terrestrial},
      {3, cable},
      {7, cable},
      {4, ip},
      {8, ip},
      {9, kinds({1, 4})},
      {12, kinds({1, 8})},
      {13, kinds({4, 8})},
      {14, kinds({2, 8})},
      {15, kinds({1, 4, 8})},
      {10, {}},
      {11, {}},
      {16, {}},
      {17, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("variant " + std::to_string(c.variant));
    setVariant(c.variant);
    Installation* w = open();
    if (c.items.empty()) {
      EXPECT_EQ(w, nullptr);
      continue;
    }
    ASSERT_NE(w, nullptr);
    const Rect r = widgetRect(w);
    EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}), (std::vector<int32_t>{64, 48, 592, 480}));
    EXPECT_EQ(w->title->titleId, STR_RESOURCE_SETTING);
    EXPECT_EQ(shown(w), c.items);
    EXPECT_EQ(widgetRect(w->menu).y, centred(c.items.size()));
    EXPECT_EQ(widgetRect(w->menu).x, 64 + 56);
    EXPECT_EQ(widgetRect(w->menu).width, 480);
    widgetDestroy(w);
  }
}

// The two-level menus: a delivery kind's digit shows that kind's items with its title in the first
// level's place; the cursor starts on the first kind the variant has.
TEST_F(Menus, DeliveryKindsOpenTheirItems) {
  struct Case {
    int variant;
    int32_t pick;  // the digit of the shown item chosen
    int32_t title;
    Items items;
  } cases[] = {
      {15, 1, STR_SATELLITE_INSTALLATION, {{STR_SATELLITE_LIST, 4}, {STR_TRANSPONDER_LIST, 5}}},
      {13,
       1,
       STR_TERRESTRIAL_INSTALLATION,
       {{STR_ANTENNA_POWER, 2}, {STR_CHANNEL_SEARCH, 14}, {STR_MULTIPLEX_LIST, 6}}},
      {14, 1, STR_CABLE_INSTALLATION, {{STR_CHANNEL_SEARCH, 15}, {STR_MULTIPLEX_LIST, 12}}},
      {12,
       2,
       STR_IP_INSTALLATION,
       {{STR_CHANNEL_SEARCH, 16}, {STR_NETWORK_SETTINGS, 9}, {STR_STREAMING_SETTINGS, 10}, {STR_IP_STREAM_LIST, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("variant " + std::to_string(c.variant));
    setVariant(c.variant);
    Installation* w = open();
    ASSERT_NE(w, nullptr);
    keys({'0' + c.pick});
    EXPECT_EQ(w->title->titleId, c.title);
    EXPECT_EQ(shown(w), c.items);
    EXPECT_EQ(widgetRect(w->menu).y, 48 + 44 + (370 - int32_t(c.items.size()) * 32) / 2);
    EXPECT_TRUE(g_ran.empty());
    widgetDestroy(w);
  }
}

// OK (or the item's digit) runs the item's action; BACK, EXIT and MENU close the menu; the pools
// are back where they were once it is gone.
TEST_F(Menus, ItemsRunTheirActionsAndKeysClose) {
  setVariant(5);
  struct Case {
    std::vector<intptr_t> keys;
    std::vector<int32_t> ran;
    bool closed;
  } cases[] = {
      {{kKeyOk}, {4}, false},          {{kKeyDown, kKeyOk}, {5}, false}, {{'3'}, {17}, false},   {{'4'}, {18}, false},
      {{kKeyUp, kKeyOk}, {18}, false}, {{kKeyBack}, {}, true},           {{kKeyExit}, {}, true}, {{kKeyMenu}, {}, true},
  };
  open();
  cycles(2);
  widgetDestroy(desktopTopWindow(desktop));
  cycles(2);
  const int64_t before = pool_totals().bytesInUse;
  for (const Case& c : cases) {
    g_ran.clear();
    Installation* w = open();
    ASSERT_NE(w, nullptr);
    const uint32_t serial = w->serial;
    for (intptr_t key : c.keys) keys({key});
    EXPECT_EQ(g_ran, c.ran);
    EXPECT_EQ(live_findAs<Installation>(serial) == nullptr, c.closed);
    if (auto* still = live_findAs<Installation>(serial)) widgetDestroy(still);
    cycles(2);
    EXPECT_EQ(pool_totals().bytesInUse, before);
  }
}

TEST_F(Menus, SearchKindsFollowTheVariant) {
  struct Case {
    int32_t action;
    int variant;
    int32_t kind;
  } cases[] = {{3, 1, 1}, {3, 5, 1}, {3, 2, 4},  {3, 6, 4},  {3, 3, 2},  {3, 7, 2},  {3, 4, 8}, {3, 8, 8},
               {3, 9, 0}, {3, 0, 0}, {13, 5, 1}, {14, 5, 4}, {15, 5, 2}, {16, 5, 8}, {4, 5, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(installationSearchKind(c.action, c.variant), c.kind) << c.action << " " << c.variant;
}

}  // namespace
