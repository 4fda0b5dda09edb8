// The channel-number bar's questions answered by TV control over the list on screen.
#include "broadcast/tv/tv_digit_bar.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/files/charset_loader.h"
#include "gui/windows/channel_entry_hook.h"
#include "host/root.h"
#include "runtime/text/charset_tables.h"
#include "support/built_root.h"
#include "tv_fixture.h"

namespace {

class TvDigitBar : public TvTest {
 protected:
  TvDigitBar() {
    channel(14)->number = 12;  // numbers 1, 2, 3, 12, 5, 6: "1" begins two of them
    channel(14)->name = u"Kanal Ärzte";
    channel(15)->name = u"Weltkanal";
    tvConnectDigitBar();
  }
  ~TvDigitBar() override { digitBarSetChannels(nullptr); }
  static DigitBarChannels& bar() { return *digitBarChannels(); }
};

TEST_F(TvDigitBar, NumbersAndNamesComeFromTheListOnScreen) {
  ASSERT_TRUE(tvControl());
  EXPECT_EQ(bar().numbersBeginningWith("1"), (std::vector<int32_t>{1, 12}));
  EXPECT_EQ(bar().numbersBeginningWith("12"), (std::vector<int32_t>{12}));
  EXPECT_TRUE(bar().numbersBeginningWith("7").empty());
  std::vector<DigitBarChannels::Found> found = bar().namesContaining(u"KANAL");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, 15u);  // list order: number 5 before number 12
  EXPECT_EQ(found[1].id, 14u);
  ASSERT_EQ(bar().namesContaining(u"ärz").size(), 1u);  // Latin-1 letters fold too
  tvModeToggle();                                       // the radio list is on screen now
  EXPECT_EQ(bar().numbersBeginningWith("1"), (std::vector<int32_t>{1}));
  EXPECT_TRUE(bar().namesContaining(u"kanal").empty());
}

TEST_F(TvDigitBar, NamesFoldInEveryScriptOfTheTable) {
  ASSERT_TRUE(tvControl());
  channel(15)->name = u"ΕΡΤ Ελλάδα";
  // The built root's folding table, so the search folds every script the receiver has letters for.
  if (!std::filesystem::exists(builtRoot() + "/" + kCharsetArchive)) GTEST_SKIP() << "no built resources";
  std::string previousRoot = host_root();
  host_setRoot(builtRoot());
  charset_unloadTables();
  charset_useResourceArchive();
  ASSERT_EQ(charset_loadTables(), 1);
  host_setRoot(previousRoot);
  std::vector<DigitBarChannels::Found> found = bar().namesContaining(u"ερτ");
  charset_unloadTables();
  charset_setTableLoader(nullptr);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, 15u);
}

TEST_F(TvDigitBar, SelectingTunesTheChosenChannel) {
  ASSERT_TRUE(tvControl());
  EXPECT_FALSE(bar().selectNumber(99));
  ASSERT_TRUE(bar().selectNumber(12));
  EXPECT_TRUE(waitFor([] { return currentId() == 14; }));
  bar().selectChannel(15);
  EXPECT_TRUE(waitFor([] { return currentId() == 15; }));
}

}  // namespace
