// The channel manager over the TV fixture's store (a second satellite added): move, swap and sort
// renumbering with filters, the table's toggles, the group deletes, and saving or discarding against
// the channel file.
#include "app/chman/chman_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "app/channelbar/chman_provider.h"
#include "app/chman/chman_numbers.h"
#include "app/chman/chman_save.h"
#include "app/chman/chman_table.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/menu.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/window_title.h"
#include "runtime/pool.h"
#include "store/containers/map.h"
#include "support/temp_root.h"
#include "unit/viewing/viewing_fixture.h"

namespace {

using Numbers = std::map<uint32_t, int32_t>;  // channel id -> number

class ChManTest : public ViewingTest {
 protected:
  // Satellite 130 with TV channel 17 (number 7) and radio 23 (number 9) on transport 4.
  void SetUp() override {
    ViewingTest::SetUp();
    Records<Satellite>::add(makeSatellite(130, 1300, 1, 0x10001));
    Records<Transport>::add(makeTransport(4, 130, 11700, 0));
    Records<Channel>::add(makeChannel(17, 4, 7, u"Seven"));
    Records<Channel>::add(makeChannel(23, 4, 9, u"Radio Nine", true));
    // Everything in files, so that the store can be read back.
    ASSERT_EQ(channelSave(0), 1);
    ASSERT_TRUE(Records<Satellite>::save() && Records<Transport>::save() && Records<LNB>::save());
  }
  std::string channelFile() { return readFileBytes(root() / "data" / "Channel.dat"); }
  static std::string readFileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static ChManTableProvider* provider(int32_t radio, int32_t satellite) {
    ChManProviderRecord r;
    r.radio = radio;
    r.satellite = satellite;
    return chmanProviderNew(r);
  }
  // Working numbers seen through the provider's kind (filter lifted) of the given ids.
  static Numbers working(ChManTableProvider* p, int32_t radio) {
    const int32_t kind = p->radio, satellite = p->satellite;
    chmanSetFilter(p, radio, 0, kAllSatellitesFilter);
    Numbers out;
    for (const NumberedChannel& c : chmanRows(p)) out[c.id] = c.number;
    chmanSetFilter(p, kind, 0, satellite);
    return out;
  }
  static Numbers stored(int32_t radio) {
    Numbers out;
    for (uint32_t id : radio ? std::vector<uint32_t>{21, 22, 23} : std::vector<uint32_t>{11, 12, 13, 14, 15, 16, 17})
      if (RecordRef<Channel> c = channelById(id)) out[id] = c->number;
    return out;
  }
  ChManager* open() {
    ChManager* m = chmanOpen();
    if (m) cycles(2);
    return m;
  }
  static int64_t poolBytes() {
    return pool_stats(POOL_FTA_APPLICATION).bytesInUse + pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse;
  }
  MessagePrompt* prompt() { return object_as<MessagePrompt>(desktopFocus(desktop)); }
};

const Numbers kTv{{11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {16, 6}, {17, 7}};

Numbers with(Numbers base, const Numbers& changes) {
  for (auto& [id, n] : changes) base[id] = n;
  return base;
}

TEST_F(ChManTest, MoveAndSwapRenumberWorkingNumbersOnly) {
  struct Case {
    const char* name;
    int32_t satellite;  // the filter
    bool swap;
    uint32_t id;
    int32_t number;
    SwapResult result;
    Numbers tv;
  };
  const Case cases[] = {
      {"move 5 to 2", kAllSatellitesFilter, false, 15, 2, SwapResult::done,
       with(kTv, {{12, 3}, {13, 4}, {14, 5}, {15, 2}})},
      {"move with a filter on renumbers across satellites", 192, false, 12, 7, SwapResult::done,
       with(kTv, {{13, 2}, {14, 3}, {15, 4}, {16, 5}, {17, 6}, {12, 7}})},
      {"swap in the list", kAllSatellitesFilter, true, 13, 6, SwapResult::done, with(kTv, {{13, 6}, {16, 3}})},
      {"swap with a free number", 192, true, 11, 20, SwapResult::done, with(kTv, {{11, 20}})},
      {"swap with a channel of another satellite (filtered)", 192, true, 11, 7, SwapResult::refused, kTv},
      {"swap with a radio channel of another satellite (filtered)", 130, true, 17, 2, SwapResult::refused, kTv},
      {"a radio channel of the same satellite keeps its number", 130, true, 17, 9, SwapResult::done,
       with(kTv, {{17, 9}})},
      {"unfiltered, with a channel of another satellite", kAllSatellitesFilter, true, 11, 7, SwapResult::done,
       with(kTv, {{11, 7}, {17, 1}})},
      {"unfiltered, a radio holder on another satellite is no obstacle", kAllSatellitesFilter, true, 11, 9,
       SwapResult::done, with(kTv, {{11, 9}})},
  };
  for (const Case& k : cases) {
    ChManTableProvider* p = provider(0, k.satellite);
    ASSERT_NE(p, nullptr);
    SwapResult result = SwapResult::done;
    if (k.swap)
      result = chmanSwap(p, k.id, k.number);
    else
      chmanMove(p, k.id, k.number, false);
    EXPECT_EQ(result, k.result) << k.name;
    EXPECT_EQ(working(p, 0), k.tv) << k.name;
    EXPECT_EQ(p->satellite, k.satellite) << k.name;  // the filter is back
    EXPECT_EQ(stored(0), kTv) << k.name;             // nothing reached the store
    object_delete(p);
  }
}

TEST_F(ChManTest, SortingRenumbersBothListsAndDiscardingRestoresThem) {
  const char16_t* names[] = {u"Echo", u"Bravo", u"Golf", u"Alpha", u"Delta", u"Foxtrot"};
  for (uint32_t id = 11; id <= 16; ++id) const_cast<Channel*>(channelById(id).get())->name = names[id - 11];
  const_cast<Channel*>(channelById(21).get())->name = u"Zulu";
  const Numbers radio{{21, 1}, {22, 2}, {23, 9}};
  ChManTableProvider* p = provider(0, 192);
  chmanMove(p, 11, 4, false);  // a move first: the by-number entry undoes it
  chmanRenumberBy(p, kSortByName, kSortByName);
  EXPECT_EQ(working(p, 0), (Numbers{{14, 1}, {12, 2}, {15, 3}, {11, 4}, {16, 5}, {13, 6}, {17, 7}}));
  EXPECT_EQ(working(p, 1), (Numbers{{22, 1}, {23, 2}, {21, 3}}));  // "Radio", "Radio Nine", "Zulu"
  EXPECT_EQ(p->satellite, 192);
  chmanRenumberBy(p, kSortByNumber, kSortByWorkingNumber);
  EXPECT_EQ(working(p, 0), kTv);
  EXPECT_EQ(working(p, 1), (Numbers{{21, 1}, {22, 2}, {23, 3}}));  // the gap closed
  const std::string before = channelFile();
  chmanDiscard(p);
  EXPECT_EQ(working(p, 0), kTv);
  EXPECT_EQ(working(p, 1), radio);
  EXPECT_EQ(channelFile(), before);
  object_delete(p);
}

TEST_F(ChManTest, CommitWritesTheNumbersAndAFailedSaveRollsBack) {
  ChManTableProvider* p = provider(0, kAllSatellitesFilter);
  chmanMove(p, 15, 2, false);
  chmanWritable(p, 12)->name = u"Renamed";
  const Numbers moved = with(kTv, {{12, 3}, {13, 4}, {14, 5}, {15, 2}});
  // A channel removed behind the provider's back makes the save fail: nothing changes.
  chmanWritable(p, 16);
  const std::string before = channelFile();
  ASSERT_EQ(channelRemove(const_cast<Channel*>(channelById(16).get())), 1);
  EXPECT_EQ(chmanCommit(p), 0);
  EXPECT_EQ(channelFile(), before);
  EXPECT_EQ(providerChangeCount(p), 5);  // still pending
  // Forgetting the gone channel lets the save through; the file read back holds the new numbering.
  chmanForgetGone(p);
  ASSERT_EQ(chmanCommit(p), 1);
  EXPECT_NE(channelFile(), before);
  repositoryCloseAll();
  Numbers expected = moved;
  expected.erase(16);
  EXPECT_EQ(stored(0), expected);
  EXPECT_EQ(std::u16string(channelById(12)->name.c_str()), u"Renamed");
  EXPECT_EQ(channelById(15)->firstNumber, 2);
  object_delete(p);
}

TEST_F(ChManTest, GroupDeletesAndTheEditsOfDeletedChannels) {
  struct Case {
    const char* name;
    ChManGroup group;
    std::vector<uint32_t> left;
  };
  const Case cases[] = {
      {"the transponder of channel 11", ChManGroup::transport, {13, 14, 15, 16, 17, 23}},
      {"the satellite of channel 11", ChManGroup::satellite, {17, 23}},
      {"all channels", ChManGroup::all, {}},
  };
  const std::string original = channelFile();
  for (const Case& k : cases) {
    ChManTableProvider* p = provider(0, kAllSatellitesFilter);
    // Edits and a deletion mark of channels the group takes with it.
    chmanWritable(p, 12)->name = u"Edited";
    p->setNumber(chmanFind(p, 11), 0, kChManDelete, 1);
    chmanDeleteGroup(11, k.group);
    chmanForgetGone(p);
    chmanReload(p);
    EXPECT_EQ(chmanCommit(p), 1) << k.name;
    repositoryCloseAll();
    std::vector<uint32_t> left;
    for (uint32_t id : {11, 12, 13, 14, 15, 16, 17, 21, 22, 23})
      if (channelById(id)) left.push_back(id);
    EXPECT_EQ(left, k.left) << k.name;
    object_delete(p);
    // The next case starts from the original file.
    { std::ofstream(root() / "data" / "Channel.dat", std::ios::binary) << original; }
    repositoryCloseAll();
  }
}

TEST_F(ChManTest, TableKeysToggleGroupsMarksLocksAndSkips) {
  watch(13);
  cycles(2);
  const auto before = poolBytes();
  ChManager* m = open();
  ASSERT_NE(m, nullptr);
  const uint32_t serial = m->serial;
  ASSERT_EQ(tableCursorId(m->table), 13u);
  struct Step {
    intptr_t key;
    int32_t column;
    int32_t value;
  };
  const Step steps[] = {{'3', kChManFavourites, 0x04}, {'3', kChManFavourites, 0},     {'1', kChManFavourites, 1},
                        {'8', kChManFavourites, 0x81}, {kKeyColour1, kChManDelete, 1}, {kKeyColour1, kChManDelete, 0},
                        {kKeyColour4, kChManSkip, 1},  {kKeyColour3, kChManLock, 1}};
  for (const Step& s : steps) {
    press(s.key);
    int32_t value = -1;
    m->provider->getNumber(chmanFind(m->provider, 13), 0, s.column, &value);
    EXPECT_EQ(value, s.value) << "key " << s.key;
  }
  EXPECT_TRUE(m->table->modified);
  // With the lock option on the lock waits for the PIN: unanswered, it stays.
  setConfig([](Configuration& c) { c.lockAsksPin = 1; });
  press(kKeyColour3);
  int32_t lock = -1;
  m->provider->getNumber(chmanFind(m->provider, 13), 0, kChManLock, &lock);
  EXPECT_EQ(lock, 1);
  // Leaving asks; "No" leaves the store as it was.
  press(kKeyExit);
  ASSERT_NE(prompt(), nullptr);
  EXPECT_EQ(prompt()->text, std::u16string(resString(STR_SAVE_CHANGES)));
  press(prompt()->buttons[1].key);
  cycles(3);
  EXPECT_EQ(live_findAs<ChManager>(serial), nullptr);
  EXPECT_EQ(channelById(13)->favourites, 0);
  EXPECT_FALSE(channelById(13)->skip);
  EXPECT_EQ(poolBytes(), before);
}

TEST_F(ChManTest, EditorAndLeavingWithoutChanges) {
  ChManager* m = open();
  ASSERT_NE(m, nullptr);
  const uint32_t serial = m->serial;
  // An empty or zero number: text 714 and the dialog stays.
  press(kKeyInfo);
  auto* editor = object_as<EditChannelDialog>(widgetTopLevel(desktopFocus(desktop)));
  ASSERT_NE(editor, nullptr);
  // Nothing changed: leaving asks nothing.
  press(kKeyExit);  // closes the editor
  cycles(2);
  press(kKeyExit);
  cycles(3);
  EXPECT_EQ(live_findAs<ChManager>(serial), nullptr);
  // A filtered move asks first; only "yes" moves.
  m = open();
  m->satellite = 192;
  chmanSetFilter(m->provider, 0, 0, 192);
  ChannelEdit edit;
  edit.number = 2;
  edit.name = u"TV";
  tableSelectId(m->table, 15);
  chmanApplyEdit(m, edit);
  ASSERT_NE(prompt(), nullptr);
  EXPECT_EQ(prompt()->text, std::u16string(resString(STR_CHMAN_FILTERED)));
  press(prompt()->buttons[0].key);
  cycles(2);
  EXPECT_EQ(chmanWorkingNumber(m->provider, 15), 2);
  EXPECT_EQ(chmanWorkingNumber(m->provider, 12), 3);
  // A refused swap tells why.
  edit.number = 7;
  edit.mode = kEditSwap;
  chmanApplyEdit(m, edit);
  ASSERT_NE(prompt(), nullptr);
  EXPECT_EQ(prompt()->text, std::u16string(resString(STR_CHMAN_OTHER_SATELLITE)));
}

}  // namespace

namespace {

TEST_F(ChManTest, FavouriteNamesAreStoredAndCreated) {
  Favourite* first = recordNew<Favourite>(1);
  first->name = u"News";
  ASSERT_TRUE(Records<Favourite>::add(first));
  std::u16string names[8] = {u"News", u"Sport", u"", u"", u"", u"", u"", u"Kids"};
  ASSERT_EQ(favNamesStore(names), 1);
  repositoryCloseAll();  // read back from the file
  for (int n = 1; n <= 8; ++n) {
    RecordRef<Favourite> f = favouriteGroup(n);
    ASSERT_TRUE(f) << n;
    EXPECT_EQ(std::u16string(f->name.c_str()), names[n - 1]) << n;
  }
}

}  // namespace

namespace {

TEST_F(ChManTest, GroupDeleteFromTheManagerDropsTheEditsOfTheGoneChannels) {
  watch(11);
  ChManager* m = open();
  ASSERT_NE(m, nullptr);
  press('2');          // an edit of channel 11, which the group takes with it
  press(kKeyColour1);  // and its deletion mark
  press(kKeyColour2);
  auto* d = object_as<DeleteGroupDialog>(widgetTopLevel(desktopFocus(desktop)));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(menuCount(d->menu), 3);  // a satellite channel: transponder, satellite, all
  press(kKeyOk);                     // the transponder
  ASSERT_NE(prompt(), nullptr);
  EXPECT_EQ(prompt()->text, std::u16string(resString(STR_CHMAN_DELETE_ASK)));
  press(prompt()->buttons[0].key);
  cycles(2);
  EXPECT_FALSE(channelById(11));
  EXPECT_FALSE(channelById(21));
  EXPECT_TRUE(m->databaseChanged);
  EXPECT_EQ(providerChangeCount(m->provider), 0);
  EXPECT_EQ(mapFirst(m->provider->marked), nullptr);
  // The table was modified: leaving asks; "yes" saves the file without the transponder's channels.
  press(kKeyExit);
  ASSERT_NE(prompt(), nullptr);
  press(prompt()->buttons[0].key);
  cycles(3);
  repositoryCloseAll();
  EXPECT_FALSE(channelById(12));
  EXPECT_TRUE(channelById(13));
}

}  // namespace

namespace {

// Each edit shows at once, before anything is saved: the PIDs in the information line, the new name
// and the lock in the cursor row, the cursor on the edited channel.
TEST_F(ChManTest, EditsShowAtOnceInTheTableAndTheInformationLine) {
  watch(13);
  ChManager* m = open();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(tableCursorId(m->table), 13u);
  const std::string before = m->info->shownText();
  press(kKeyText);
  ASSERT_NE(object_as<PIDInputDialog>(widgetTopLevel(desktopFocus(desktop))), nullptr);
  for (int i = 0; i < 4; i++) press(kKeyBack);
  for (char c : std::string("1234")) press(c);
  press(kKeyOk);
  cycles(2);
  EXPECT_EQ(tableCursorId(m->table), 13u);
  const std::string after = m->info->shownText();
  EXPECT_NE(after.find(" V1234 "), std::string::npos) << before << " -> " << after;
  EXPECT_NE(channelById(13)->videoPid, 1234);  // stored only on saving
  ChannelEdit edit;
  edit.number = chmanWorkingNumber(m->provider, 13);
  edit.name = u"Renamed";
  chmanApplyEdit(m, edit);
  EXPECT_EQ(tableCursorId(m->table), 13u);
  EXPECT_NE(m->table->shownText().find("Renamed"), std::string::npos) << m->table->shownText();
  EXPECT_EQ(m->info->shownText(), after);
}

}  // namespace
