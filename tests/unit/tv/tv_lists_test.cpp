// Lists, stepping, volume and the tuning-state file.
#include <gtest/gtest.h>

#include "tv_fixture.h"

namespace {

using TvLists = TvTest;

// Collects the number of the channel each step lands on, with the third argument of tvStepChannel
// always false; the result is dereferenced unchecked, so every step must find a channel.
std::vector<uint16_t> stepNumbers(int direction, bool favourites, int steps) {
  std::vector<uint16_t> out;
  for (int i = 0; i < steps; ++i) out.push_back(tvStepChannel(direction, favourites, false)->number);
  return out;
}

TEST_F(TvLists, StepsWrapAndSkipWhatCannotBeWatched) {
  channel(12)->skip = true;                         // passed over by up/down
  channel(15)->serviceFlags |= kServiceNotOffered;  // not offered for viewing
  ASSERT_TRUE(tvControl());
  EXPECT_EQ(tvCurrentChannel()->number, 1);
  // With number 2 skipped and number 5 not offered, the list to step through is 1, 3, 4, 6; from
  // 1, upward steps wrap after 6 to give 3, 4, 6, 1, 3, and downward steps from 3 give 1, 6, 4, 3.
  EXPECT_EQ(stepNumbers(1, false, 5), (std::vector<uint16_t>{3, 4, 6, 1, 3}));
  EXPECT_EQ(stepNumbers(-1, false, 4), (std::vector<uint16_t>{1, 6, 4, 3}));
  // Radio mode steps through the radio list only.
  EXPECT_EQ(tvModeToggle(), 1);
  // The radio list holds only numbers 1 and 2 (ids 21 and 22), so stepping up alternates between
  // them.
  EXPECT_EQ(stepNumbers(1, false, 3), (std::vector<uint16_t>{2, 1, 2}));
}

TEST_F(TvLists, FavouriteFilterLimitsSteppingOnlyWhenAsked) {
  // Favourites are a bit mask of groups, and a filter matches a channel when the two masks share a
  // bit.
  channel(13)->favourites = 0x05;  // groups 1 and 3
  channel(16)->favourites = 0x02;  // group 2
  ASSERT_TRUE(tvControl());
  tvSetFavouriteFilter(0x04);
  // Filter 0x04 matches only channel 3 (mask 0x05), so every filtered step lands back on it; the
  // unfiltered steps that follow ignore the filter.
  EXPECT_EQ(stepNumbers(1, true, 3), (std::vector<uint16_t>{3, 3, 3}));
  EXPECT_EQ(stepNumbers(1, false, 2), (std::vector<uint16_t>{4, 5}));
  tvSetFavouriteFilter(0x06);
  // Filter 0x06 matches channel 3 (bit 0x04) and channel 6 (bit 0x02).
  EXPECT_EQ(stepNumbers(1, true, 3), (std::vector<uint16_t>{6, 3, 6}));
  tvSetFavouriteFilter(0);  // no filter: every channel
  EXPECT_EQ(stepNumbers(-1, true, 2), (std::vector<uint16_t>{5, 4}));
}

TEST_F(TvLists, AnEmptyListStepsToNothing) {
  // Removing both radio channels leaves the radio list empty, so the radio mode has no current
  // channel to show.
  for (uint32_t id : {21u, 22u}) Records<Channel>::remove(channel(id).get());
  ASSERT_TRUE(tvControl());
  tvModeToggle();
  EXPECT_FALSE(tvStepChannel(1, false, false));
  EXPECT_FALSE(tvCurrentChannel());
}

TEST(TvVolume, OutputLevelBands) {
  // Each pair is a volume and its output level, rising in bands up to a top of 0x40; for example
  // 12 through 23 climb from 0x28 to 0x30, while anything at or below 5, and negative input, gives
  // 0.
  const std::pair<int, int> cases[] = {{0, 0},     {5, 0},     {6, 0x20},  {11, 0x20}, {12, 0x28}, {23, 0x30},
                                       {24, 0x34}, {30, 0x36}, {41, 0x38}, {47, 0x3A}, {53, 0x3C}, {59, 0x3E},
                                       {60, 0x40}, {64, 0x40}, {99, 0x40}, {-3, 0}};
  for (auto [volume, level] : cases) EXPECT_EQ(avVolumeLevel(volume, false), level) << volume;
  // The second argument set to true gives level 0 whatever the volume.
  EXPECT_EQ(avVolumeLevel(40, true), 0);
}

TEST(TvVolume, StoredVolumeMovesToTheTopOfItsBand) {
  // A stored volume is read as the top of its band, so 20 becomes 23 and 1 becomes 5; values above
  // 64 read as 64, and 0 stays 0.
  const std::pair<uint16_t, uint16_t> cases[] = {{20, 23}, {64, 64}, {63, 64}, {0, 0}, {6, 6}, {1, 5}, {500, 64}};
  for (auto [stored, read] : cases) EXPECT_EQ(tvVolumeFromFile(stored), read) << stored;
}

TEST_F(TvLists, VolumeAndMuteReachTheDecodersAndTheFile) {
  ASSERT_TRUE(tvControl());
  // Volume is clamped to 64.
  EXPECT_EQ(tvSetVolume(99), 64);
  EXPECT_EQ(decoders.volume, 64);
  EXPECT_EQ(tvSetVolume(20), 20);
  EXPECT_EQ(tvMuteToggle(), 1);
  EXPECT_TRUE(decoders.mute);
  EXPECT_EQ(tvVolume(), 0);  // muted
  // Shutting down and starting again reads the state back from the tuning file.
  tvShutdown();
  ASSERT_TRUE(tvControl());
  EXPECT_EQ(tvMuted(), 1);
  tvMuteToggle();
  EXPECT_EQ(tvVolume(), 23);  // 20 read back at the top of its band
}

// The record file: header with version 1, then the 20-byte record.
std::string tuningFile(uint16_t volume, uint32_t mute, uint32_t mode, uint32_t favourites, uint16_t tv, uint16_t radio,
                       uint32_t version = 1) {
  // The header is 12 zero bytes followed by the version as a 4-byte little-endian value.
  std::string bytes(12, '\0');
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(version >> (8 * i));
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(v >> (8 * i));
  };
  // The record fields take 2+2+4+4+4+2+2 = 20 bytes, giving a 36-byte file together with the
  // 16-byte header.
  put(volume, 2), put(0, 2), put(mute, 4), put(mode, 4), put(favourites, 4), put(tv, 2), put(radio, 2);
  return bytes;
}

TEST_F(TvLists, TuningStateRoundTrip) {
  ASSERT_TRUE(tvControl());
  tvSetVolume(30);
  tvMuteToggle();
  tvSetFavouriteFilter(4);
  ASSERT_TRUE(tvSelectChannel(channel(15).get(), kTvMain, 0, true));
  ASSERT_TRUE(tvSelectChannel(channel(22).get(), kTvMain, 0, true));
  // The file holds mode 1 because the radio channel was selected last, and it keeps both last
  // numbers: TV 5 (id 15) and radio 2 (id 22).
  EXPECT_EQ(read("data/Tunning.dat"), tuningFile(30, 1, 1, 4, 5, 2));
  tvShutdown();
  ASSERT_TRUE(tvControl());
  EXPECT_EQ(tvMode(), 1);
  EXPECT_EQ(tvCurrentChannel()->serial, 22u);
  EXPECT_EQ(tvChannelOfMode(0)->serial, 15u);
  EXPECT_EQ(tvFavouriteFilter(), 4u);
  EXPECT_EQ(tvMuted(), 1);
}

TEST_F(TvLists, AFreshReceiverIsHeardAndAStoredVolumeStays) {
  ASSERT_TRUE(tvControl());
  EXPECT_EQ(tvVolume(), 30);
  EXPECT_EQ(decoders.volume, 30);
  // With no file present, the defaults of volume 30, unmuted, TV mode, no filter and channel 1 on
  // both lists are written out at once.
  EXPECT_EQ(read("data/Tunning.dat"), tuningFile(30, 0, 0, 0, 1, 1));
}

TEST_F(TvLists, BrokenTuningFilesGiveDefaults) {
  struct Case {
    const char* what;
    std::string bytes;
    bool setAside;
    int mode;
    uint16_t tvNumber;
    int volume;
  };
  // Unreadable files (short, wrong version or header cut) are set aside as .bad; files that are
  // readable but hold bad values are repaired in place, so missing numbers fall back to channel 1
  // and mode 5 falls back to 0.
  const Case cases[] = {
      {"short record", tuningFile(30, 1, 1, 4, 5, 2).substr(0, 16 + 10), true, 0, 1, 30},
      {"unknown version", tuningFile(42, 1, 1, 4, 5, 2, 7), true, 0, 1, 30},
      {"shorter than its header", std::string(9, '\0'), true, 0, 1, 30},
      {"numbers that are gone", tuningFile(12, 0, 0, 0, 99, 77), false, 0, 1, 12},
      {"mode out of range", tuningFile(12, 0, 5, 0, 4, 1), false, 0, 4, 12},
      {"a stored silence", tuningFile(0, 0, 0, 0, 4, 1), false, 0, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvShutdown();
    // The .bad copy from the previous case is removed so that exists() reports only this case.
    std::filesystem::remove(host("data/Tunning.dat.bad"));
    write("data/Tunning.dat", c.bytes);
    ASSERT_TRUE(tvControl());
    EXPECT_EQ(tvMode(), c.mode);
    EXPECT_EQ(tvChannelOfMode(0)->number, c.tvNumber);
    EXPECT_EQ(tvVolume(), c.volume);
    EXPECT_EQ(exists("data/Tunning.dat.bad"), c.setAside);
    EXPECT_EQ(read("data/Tunning.dat").size(), 36u);  // rewritten whole
  }
}

}  // namespace
