// The satellite and transponder managers against the channel database of a receiver root: adding,
// editing and deleting through their editors, what OK, EXIT and the save question store, the
// cascade of a deletion, and the memory given back once they close.
#include <algorithm>
#include <map>

#include "app/install/installation.h"
#include "app/install/manager_window.h"
#include "app/install/record_lists.h"
#include "app/install/sat_manager.h"
#include "app/install/sat_manager_provider.h"
#include "app/install/trans_manager.h"
#include "app/install/trans_manager_provider.h"
#include "gui/tables/table_edit.h"
#include "gui/widgets/help_bar.h"
#include "gui/windows/window_help.h"
#include "runtime/pool.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "unit/install/install_fixture.h"

namespace {

class Managers : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    storeDatabase();
  }
  // Back to the database of storeDatabase, files and all.
  void resetDatabase() {
    repositoryCloseAll();
    std::filesystem::remove_all(root->root() / "data");
    std::filesystem::create_directories(root->root() / "data");
    storeDatabase();
  }
  // The id among `ids` that is none of `known`; 0 when there is none.
  static uint32_t newId(const std::vector<uint32_t>& ids, std::initializer_list<uint32_t> known) {
    for (uint32_t id : ids)
      if (std::find(known.begin(), known.end(), id) == known.end()) return id;
    return 0;
  }
};

// Green adds "Nova" at 5.0 E, yellow renames the first satellite, red deletes the second: OK stores
// all three (the deleted satellite's transponder and channel go with it); EXIT stores nothing.
TEST_F(Managers, SatelliteListStoresOnOkOnly) {
  struct Case {
    intptr_t closeKey;
    std::vector<std::string> names;
    std::vector<uint32_t> transports, channels;
  } cases[] = {
      {kKeyOk, {"Astra 1", "Nova"}, {10, 11, 30, 40}, {100, 101, 300}},
      {kKeyExit, {"Astra 19.2E", "Hotbird 13E"}, {10, 11, 20, 30, 40}, {100, 101, 200, 300}},
      {kKeyBack, {"Astra 19.2E", "Hotbird 13E"}, {10, 11, 20, 30, 40}, {100, 101, 200, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closeKey);
    ASSERT_TRUE(satManagerOpen());
    auto* m = static_cast<SatManager*>(desktopTopWindow(desktop));
    const uint32_t serial = m->serial;
    keys({kKeyColour2});
    ASSERT_EQ(top(), "EditSatelliteDialog");
    type("Nova");
    keys({kKeyDown});
    type("50");
    keys({kKeyOk});
    ASSERT_EQ(top(), "SatManager");
    EXPECT_EQ(providerChangeCount(m->provider), 1);
    tableSelectId(m->table, 1);
    keys({kKeyColour3});
    ASSERT_EQ(top(), "EditSatelliteDialog");
    for (int i = 0; i < 6; i++) keys({kKeyBack});  // "Astra 19.2E" -> "Astra"
    type(" 1");
    keys({kKeyOk});
    tableSelectId(m->table, 2);
    keys({kKeyColour1});
    ASSERT_EQ(top(), "Prompt");
    keys({kKeyOk});
    EXPECT_EQ(providerChangeCount(m->provider), 3);
    keys({c.closeKey});
    cycles(2);
    EXPECT_EQ(live_findAs<SatManager>(serial), nullptr);
    reload();
    EXPECT_EQ(satelliteNames(), c.names);
    EXPECT_EQ(transportIds(), c.transports);
    EXPECT_EQ(channelIds(), c.channels);
    if (c.closeKey == kKeyOk) {
      std::vector<uint32_t> ids;
      consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) { ids.push_back(s->serial); });
      RecordRef<Satellite> nova = Records<Satellite>::get(newId(ids, {1, 2}));
      ASSERT_TRUE(nova);
      EXPECT_EQ(nova->position, 500);
      resetDatabase();
    }
  }
}

// Edits in the transponder list: the frequency of 10 becomes 11000, a new transponder on the same
// satellite, transponder 11 deleted; every closing key asks, and only yes stores (11's channel goes).
TEST_F(Managers, TransponderListAsksBeforeStoring) {
  struct Case {
    intptr_t closeKey;
    intptr_t answer;
    std::vector<uint32_t> transports, channels;
    uint32_t frequency;
  } cases[] = {
      {kKeyBack, kKeyOk, {10, 20, 30, 40}, {100, 200, 300}, 11000},
      {kKeyOk, kKeyExit, {10, 11, 20, 30, 40}, {100, 101, 200, 300}, 11362},
      {kKeyExit, kKeyExit, {10, 11, 20, 30, 40}, {100, 101, 200, 300}, 11362},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.closeKey) + " answered " + std::to_string(c.answer));
    ASSERT_TRUE(transManagerOpen(kKindSatellite));
    auto* m = static_cast<TransManager*>(desktopTopWindow(desktop));
    EXPECT_EQ(m->shownText(), "3 transports");  // the satellite kind's only
    ASSERT_TRUE(tableSelectId(m->table, 10));
    keys({kKeyColour3});
    ASSERT_EQ(top(), "EditTransponderDialog");
    keys({kKeyDown});
    for (int i = 0; i < 6; i++) keys({kKeyBack});
    type("11000");
    keys({kKeyOk});
    ASSERT_EQ(top(), "TransManager");
    keys({kKeyColour2});
    ASSERT_EQ(top(), "EditTransponderDialog");
    keys({kKeyDown});
    type("12000");
    keys({kKeyOk});
    ASSERT_EQ(top(), "TransManager");
    ASSERT_TRUE(tableSelectId(m->table, 11));
    keys({kKeyColour1, kKeyOk});
    EXPECT_EQ(providerChangeCount(m->provider), 3);
    keys({c.closeKey});
    ASSERT_EQ(top(), "Prompt");
    keys({c.answer});
    cycles(2);
    EXPECT_EQ(top(), "");
    reload();
    std::vector<uint32_t> ids = transportIds();
    const uint32_t added = newId(ids, {10, 11, 20, 30, 40});
    ids.erase(std::remove(ids.begin(), ids.end(), added), ids.end());
    EXPECT_EQ(ids, c.transports);
    EXPECT_EQ(channelIds(), c.channels);
    RecordRef<Transport> edited = Records<Transport>::get(10);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->frequency, c.frequency);
    EXPECT_EQ(added != 0, c.answer == kKeyOk);
    if (c.answer == kKeyOk) {
      RecordRef<Transport> made = Records<Transport>::get(added);
      ASSERT_TRUE(made);
      EXPECT_EQ(made->satelliteId, 1u);
      EXPECT_EQ(made->frequency, 12000u);
      EXPECT_EQ(made->symbolRate, 27500);
      EXPECT_EQ(made->polarisation, 1);
      resetDatabase();
    }
  }
}

// Each delivery kind lists its own transports only, and the managers give their memory back.
TEST_F(Managers, KindsListTheirTransportsAndGiveMemoryBack) {
  struct Case {
    int32_t kind;
    const char* shown;
  } cases[] = {{kKindSatellite, "3 transports"},
               {kKindCable, "1 transports"},
               {kKindTerrestrial, "0 transports"},
               {kKindIp, "1 transports"}};
  for (const Case& c : cases) {
    auto round = [&] {
      ASSERT_TRUE(transManagerOpen(c.kind));
      EXPECT_EQ(desktopTopWindow(desktop)->shownText(), c.shown);
      keys({kKeyColour2, kKeyExit, kKeyExit});
      cycles(2);
      EXPECT_EQ(top(), "");
    };
    round();
    const int64_t before = pool_totals().bytesInUse;
    round();
    EXPECT_EQ(pool_totals().bytesInUse, before) << c.kind;
  }
  auto round = [&] {
    ASSERT_TRUE(satManagerOpen());
    keys({kKeyColour3, kKeyExit, kKeyExit});
    cycles(2);
  };
  round();
  const int64_t before = pool_totals().bytesInUse;
  round();
  EXPECT_EQ(pool_totals().bytesInUse, before);
}

// An editor opened and left with EXIT leaves the list on the screen exactly as it was.
TEST_F(Managers, EditorsLeaveTheListAsItWas) {
  for (bool (*open)() : {+[] { return satManagerOpen(); }, +[] { return transManagerOpen(kKindSatellite); }}) {
    ASSERT_TRUE(open());
    cycles(2);
    const std::vector<uint32_t> before = osd();
    keys({kKeyColour3});
    EXPECT_NE(osd(), before);
    keys({kKeyExit});
    EXPECT_EQ(osd(), before);
    keys({kKeyExit});
    cycles(2);
    EXPECT_EQ(top(), "");
  }
}

// The rows a manager shows, top to bottom.
std::vector<uint32_t> shownIds(TableDataProvider* p) {
  std::vector<uint32_t> ids;
  for (TablePos pos = p->first(); pos; pos = p->hasNext(pos) ? p->next(pos) : nullptr)
    ids.push_back(providerRecordId(p, pos));
  return ids;
}

// The transponder list's filters, step by step from all three satellite transponders (radio channel
// 102 added on 11): what each key shows and where the cursor stays. A transponder added while a
// satellite is shown joins it; the switch hides it again (it carries nothing yet).
TEST_F(Managers, TransponderFiltersShowTheirTransportsAndKeepTheCursor) {
  setVariant(5);
  auto* radio = recordNew<Channel>(102);
  radio->transportId = 11;
  radio->radio = true;
  radio->number = radio->firstNumber = 1;
  ASSERT_TRUE(Records<Channel>::add(radio));
  ASSERT_TRUE(transManagerOpen(kKindSatellite));
  auto* m = static_cast<TransManager*>(desktopTopWindow(desktop));
  ASSERT_TRUE(tableSelectId(m->table, 11));
  struct Step {
    const char* what;
    std::vector<intptr_t> keys;
    std::vector<uint32_t> shown;
    uint32_t cursor;  // 0: the transponder just added
  } steps[] = {
      {"TV: every transponder carries TV", {kKeyTvRadio}, {10, 11, 20}, 11},
      {"radio: only 11", {kKeyTvRadio}, {11}, 11},
      {"all again", {kKeyTvRadio}, {10, 11, 20}, 11},
      {"LIST: Hotbird, 11 hidden", {kKeyList, kKeyDown, kKeyDown, kKeyOk}, {20}, 20},
      {"EPG: Astra from the choice", {kKeyEpg, kKeyUp, kKeyOk}, {10, 11}, 10},
      {"a new transponder on Astra", {kKeyColour2, kKeyDown, '1', '2', '0', '0', '0', kKeyOk}, {10, 11}, 0},
      {"TV hides the new one", {kKeyTvRadio}, {10, 11}, 10},
      {"LIST: all satellites", {kKeyList, kKeyUp, kKeyOk}, {10, 11, 20}, 10},
  };
  uint32_t added = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (intptr_t key : s.keys) keys({key});
    ASSERT_EQ(top(), "TransManager");
    std::vector<uint32_t> shown = shownIds(m->provider);
    if (s.cursor == 0) {
      ASSERT_EQ(shown.size(), s.shown.size() + 1);
      added = shown.back();
      shown.pop_back();
      EXPECT_EQ(tableCursorId(m->table), added);
    } else {
      EXPECT_EQ(tableCursorId(m->table), s.cursor);
    }
    EXPECT_EQ(shown, s.shown);
  }
  EXPECT_EQ(m->shownText(), "3 transports");
  // Filters hide rows, not changes: the addition is stored with the rest.
  keys({kKeyOk});
  ASSERT_EQ(top(), "Prompt");
  keys({kKeyOk});
  cycles(2);
  reload();
  RecordRef<Transport> made = Records<Transport>::get(added);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->satelliteId, 1u);
}

// The satellite list's filter with an LNB on input 0 serving Astra: what each entry shows; a new
// satellite (no LNB) joins "not on the antenna" and the cursor follows it.
TEST_F(Managers, SatelliteFilterShowsWhatTheAntennaReceives) {
  LNB* lnb = lnbCreate(0);
  ASSERT_NE(lnb, nullptr);
  ASSERT_TRUE(Records<LNB>::add(lnb));
  {
    RecordRef<Satellite> astra = Records<Satellite>::get(1);
    ASSERT_TRUE(astra);
    const_cast<Satellite*>(astra.get())->lnbId[0] = int32_t(lnb->serial);
  }
  ASSERT_TRUE(satManagerOpen());
  auto* m = static_cast<SatManager*>(desktopTopWindow(desktop));
  struct Step {
    const char* what;
    std::vector<intptr_t> keys;
    std::vector<uint32_t> shown;
    uint32_t cursor;
  } steps[] = {
      {"on the antenna", {kKeyList, kKeyDown, kKeyOk}, {1}, 1},
      {"not on the antenna", {kKeyList, kKeyDown, kKeyOk}, {2}, 2},
      {"all, the cursor kept", {kKeyList, kKeyUp, kKeyUp, kKeyOk}, {1, 2}, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (intptr_t key : s.keys) keys({key});
    EXPECT_EQ(shownIds(m->provider), s.shown);
    EXPECT_EQ(tableCursorId(m->table), s.cursor);
  }
  keys({kKeyList, kKeyDown, kKeyDown, kKeyOk});  // not on the antenna
  ASSERT_EQ(shownIds(m->provider), std::vector<uint32_t>{2});
  keys({kKeyColour2});
  type("Nova");
  keys({kKeyOk});
  const std::vector<uint32_t> shown = shownIds(m->provider);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(tableCursorId(m->table), shown.back());
  keys({kKeyExit});
}

// Every key a manager answers has its cap in the help bar, followed (after the caps beside it) by a
// caption, and the bar has the room to show every row.
TEST_F(Managers, HelpNamesEveryKey) {
  const std::vector<int32_t> common = {kCapUp, kCapDown, kCapOk, kCapRed, kCapGreen, kCapYellow, kCapExit};
  struct Case {
    const char* what;
    bool (*open)();
    std::vector<int32_t> caps, absent;
  } cases[] = {
      {"satellites", +[] { return satManagerOpen(); }, {kCapList}, {kCapTvRadio, kCapEpg}},
      {"satellite transponders",
       +[] { return transManagerOpen(kKindSatellite); },
       {kCapTvRadio, kCapList, kCapEpg},
       {}},
      {"cable transponders", +[] { return transManagerOpen(kKindCable); }, {kCapTvRadio}, {kCapList, kCapEpg}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.open());
    cycles(2);
    auto* w = static_cast<ApplicationWindow*>(desktopTopWindow(desktop));
    ASSERT_NE(w->helpBar, nullptr);
    const HelpDescription* help = w->helpBar->help;
    ASSERT_NE(help, nullptr);
    EXPECT_GE(widgetRect(w->helpBar).height, helpHeightFor(*help));
    std::map<int32_t, int32_t> captionAfter;  // cap -> the string id after it and the caps beside it
    for (int32_t r = 0; r < help->rowCount; r++)
      for (const HelpItem* i = help->rows[r].items; i->type != kHelpEnd; i++) {
        const HelpItem* next = i;
        while (next->type == kHelpIcon) next++;
        if (i->type == kHelpIcon) captionAfter[i->value] = next->type == kHelpText ? next->value : -1;
      }
    std::vector<int32_t> caps = common;
    caps.insert(caps.end(), c.caps.begin(), c.caps.end());
    for (int32_t cap : caps) {
      SCOPED_TRACE(cap);
      ASSERT_EQ(captionAfter.count(cap), 1u);
      EXPECT_GT(captionAfter[cap], 0);
    }
    for (int32_t cap : c.absent) EXPECT_EQ(captionAfter.count(cap), 0u) << cap;
    keys({kKeyExit});
    cycles(2);
    if (top() != "") keys({kKeyExit});
  }
}

}  // namespace
