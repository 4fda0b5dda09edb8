// The channel-table provider's columns, filters and orders, and the channel list's preview zapping,
// its return on EXIT and its TV/radio switch.
#include "app/channelbar/channel_list.h"

#include <gtest/gtest.h>

#include "app/channelbar/chman_provider.h"
#include "app/channelbar/satellite_selection.h"
#include "gui/tables/table.h"
#include "viewing_fixture.h"

namespace {

// Fixture helpers that read a provider's rows in table order and find an open channel list among
// the desktop's children.
class ChannelListTest : public ViewingTest {
 protected:
  // The record ids of the provider's rows, in order.
  static std::vector<uint32_t> ids(ChManTableProvider* p) {
    std::vector<uint32_t> out;
    // Walks from first() and steps with next() only while hasNext() allows, so the loop ends on a
    // null position after the last row instead of stepping past it.
    for (TablePos pos = p->first(); pos; pos = p->hasNext(pos) ? p->next(pos) : nullptr)
      out.push_back(providerRecordId(p, pos));
    return out;
  }
  ChannelList* list() {
    // Looks up each desktop child by serial and returns the first that resolves as a ChannelList;
    // nullptr tells the EXIT and OK tests that the list has closed.
    for (uint32_t s : containerChildSerials(desktop))
      if (auto* l = live_findAs<ChannelList>(s)) return l;
    return nullptr;
  }
};

TEST_F(ChannelListTest, ProviderFiltersByKindGroupAndSatellite) {
  // Favourites are bit masks: channel 13 carries 0x04 only and channel 15 carries 0x04 and 0x01,
  // so filtering on 0x04 keeps 13 and 15 while 0x01 keeps just 15.
  channel(13)->favourites = 0x04;
  channel(15)->favourites = 0x05;
  struct Case {
    const char* name;
    int32_t radio;
    uint32_t groups;
    int32_t satellite;
    std::vector<uint32_t> ids;
  };
  // A groups value of 0 filters on no group. Satellite 192 keeps all six TV channels and 130 keeps
  // none, so every TV channel here is on 192.
  const Case cases[] = {
      {"every TV channel", 0, 0, kAllSatellitesFilter, {11, 12, 13, 14, 15, 16}},
      {"radio", 1, 0, kAllSatellitesFilter, {21, 22}},
      {"group 3", 0, 0x04, kAllSatellitesFilter, {13, 15}},
      {"group 1", 0, 0x01, kAllSatellitesFilter, {15}},
      {"group 8 (empty)", 0, 0x80, kAllSatellitesFilter, {}},
      {"the satellite", 0, 0, 192, {11, 12, 13, 14, 15, 16}},
      {"another satellite", 0, 0, 130, {}},
  };
  ChManTableProvider* p = chmanProviderNew(ChManProviderRecord{});
  ASSERT_NE(p, nullptr);
  for (const Case& k : cases) {
    // All cases reuse one provider. Group 1 after group 3 gives {15}, not the intersection, so
    // each call replaces the earlier filter rather than narrowing it.
    chmanSetFilter(p, k.radio, k.groups, k.satellite);
    EXPECT_EQ(ids(p), k.ids) << k.name;
  }
  object_delete(p);
}

TEST_F(ChannelListTest, ProviderOrders) {
  const char16_t* names[] = {u"Delta", u"alpha", u"Charlie", u"Bravo", u"Echo", u"Alpha"};
  // Channels 11 to 16 become Delta, alpha, Charlie, Bravo, Echo, Alpha. Sorting by code unit gives
  // Alpha(16) Bravo(14) Charlie(13) Delta(11) Echo(15) alpha(12). Free-first keeps that order but
  // moves scrambled 15 to the end.
  for (uint32_t id = 11; id <= 16; ++id) channel(id)->name = names[id - 11];
  channel(15)->scrambled = true;
  // Working number 9 sends channel 14 to the end of the working-number order while it keeps its
  // place by channel number and by id.
  channel(14)->firstNumber = 9;  // a working number apart from the channel number
  const std::pair<int32_t, std::vector<uint32_t>> cases[] = {
      {kSortByNumber, {11, 12, 13, 14, 15, 16}},  {kSortByWorkingNumber, {11, 12, 13, 15, 16, 14}},
      {kSortByName, {16, 14, 13, 11, 15, 12}},  // by code unit: upper case first
      {kSortFreeFirst, {16, 14, 13, 11, 12, 15}}, {kSortById, {11, 12, 13, 14, 15, 16}},
  };
  ChManTableProvider* p = chmanProviderNew(ChManProviderRecord{});
  EXPECT_EQ(p->sortCode, kSortByWorkingNumber);  // a new provider's order
  for (auto& [code, order] : cases) {
    // Each chmanSort reorders the same provider, so every expected order follows from the channel
    // data alone, not from the order sorted before it.
    chmanSort(p, code);
    EXPECT_EQ(ids(p), order) << "order " << code;
  }
  object_delete(p);
}

TEST_F(ChannelListTest, ProviderColumns) {
  channel(12)->scrambled = true;
  channel(12)->favourites = 0x82;
  channel(12)->flag0 = true;
  channel(12)->skip = true;
  channel(12)->firstNumber = 40;
  ChManTableProvider* p = chmanProviderNew(ChManProviderRecord{});
  // chmanFind gives the row position of record 12, which every column read and write below uses.
  TablePos pos = chmanFind(p, 12);
  ASSERT_NE(pos, nullptr);
  const std::pair<int32_t, int32_t> numbers[] = {
      {kChManNumber, 2}, {kChManScrambled, 1}, {kChManFavourites, 0x82}, {kChManLock, 1},
      {kChManDelete, 0}, {kChManSkip, 1},      {kChManWorkingNumber, 40}};
  for (auto [column, value] : numbers) {
    int32_t got = -1;
    // getNumber returns 1 for a column it answers and writes the value through the pointer. got
    // starts at -1, so a column that is never written fails the value check.
    EXPECT_EQ(p->getNumber(pos, 0, column, &got), 1) << column;
    EXPECT_EQ(got, value) << column;
  }
  const void* value = nullptr;
  ASSERT_EQ(p->getValue(pos, 0, kChManName, &value), 1);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"TV");
  // Both inputs receive the satellite through their universal LNBs.
  int32_t mask = 0;
  EXPECT_EQ(p->getNumber(pos, 0, kChManInputs, &mask), 1);
  ASSERT_EQ(p->getValue(pos, 0, kChManInputs, &value), 1);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), mask == 3 ? u"1/2" : u"1");
  // The deletion mark is the provider's and toggles; a stored record is not written in place.
  EXPECT_EQ(p->setNumber(pos, 0, kChManDelete, 1), 1);
  EXPECT_EQ(chmanMarked(p, 12), 1);
  // A second write of the same value 1 clears the mark, so the value passed does not choose the
  // state; each write flips it.
  EXPECT_EQ(p->setNumber(pos, 0, kChManDelete, 1), 1);
  EXPECT_EQ(chmanMarked(p, 12), 0);
  // Writing the channel-number column is refused with 0, and the stored record keeps number 2.
  EXPECT_EQ(p->setNumber(pos, 0, kChManNumber, 9), 0);
  EXPECT_EQ(channel(12)->number, 2);
  object_delete(p);
}

TEST_F(ChannelListTest, SatelliteChoicesFollowTheProductVariant) {
  const std::pair<int, std::vector<int32_t>> cases[] = {
      {5, {kAllSatellitesFilter, 192}},
      {9, {kAllSatellitesFilter, 192, int32_t(kSatelliteTerrestrial)}},
      {11, {kAllSatellitesFilter, int32_t(kSatelliteTerrestrial), int32_t(kSatelliteCable)}},
      {16, {kAllSatellitesFilter, 192, int32_t(kSatelliteCable), int32_t(kSatelliteIp)}},
      {17, {kAllSatellitesFilter, int32_t(kSatelliteTerrestrial), int32_t(kSatelliteCable), int32_t(kSatelliteIp)}},
  };
  for (auto& [variant, values] : cases) {
    std::vector<std::u16string> names;
    std::vector<int32_t> got;
    // satelliteChoices fills names alongside the entries it returns. Every variant's list starts
    // with the all-satellites filter, and names must match the entry count one for one.
    for (const MenuEntry& e : satelliteChoices(variant, names)) got.push_back(e.value);
    EXPECT_EQ(got, values) << "variant " << variant;
    EXPECT_EQ(names.size(), values.size());
  }
}

TEST_F(ChannelListTest, TheCursorPreviewsAndExitReturnsToTheFirstChannel) {
  watch(11);
  {
    GuiLockGuard lock;
    ChannelList* l = channelListOpen();
    ASSERT_NE(l, nullptr);
    // The cursor opens on the channel being watched, 11; two Down presses move it two rows to 13.
    EXPECT_EQ(tableCursorId(l->table), 11u);
    press(kKeyDown);
    press(kKeyDown);
    EXPECT_EQ(tableCursorId(l->table), 13u);
  }
  cycles(1);
  EXPECT_EQ(currentId(), 11u);  // 100 ms: not yet
  // After a second cycle the preview zap to the cursor's channel has started; waitFor also needs
  // tvChanging to be false so the check sees a finished zap.
  cycles(1);
  EXPECT_TRUE(waitFor([] { return currentId() == 13 && !tvChanging(); }));
  {
    GuiLockGuard lock;
    press(kKeyExit);
  }
  EXPECT_EQ(list(), nullptr);
  // EXIT closes the list and zaps back to the channel watched when it opened, even though the
  // preview had moved to 13.
  EXPECT_TRUE(waitFor([] { return currentId() == 11 && !tvChanging(); }));
}

TEST_F(ChannelListTest, OkKeepsTheChannelAndTheSwitchShowsTheRadioList) {
  watch(11);
  GuiLockGuard lock;
  ChannelList* l = channelListOpen();
  ASSERT_NE(l, nullptr);
  press(kKeyTvRadio);
  // The TV/radio key switches the list's own provider to the radio rows; a second press returns it
  // to TV, where Down moves from 11 to 12 before OK.
  EXPECT_EQ(ids(l->provider), (std::vector<uint32_t>{21, 22}));
  press(kKeyTvRadio);
  press(kKeyDown);
  press(kKeyOk);
  EXPECT_EQ(list(), nullptr);
  // OK closes the list and keeps the selected channel 12 instead of returning to 11.
  EXPECT_TRUE(waitFor([] { return currentId() == 12 && !tvChanging(); }));
}

}  // namespace
