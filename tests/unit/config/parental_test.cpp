// The parental decision: the limit against the programme's rating, then the channel lock.
#include <gtest/gtest.h>

#include "config_fixture.h"

namespace {

TEST(ParentalDecision, Table) {
  // rating: the DVB rating byte (minimum age = rating + 3 for 1..16); 31 is the raw "adult" value.
  struct Row {
    uint32_t limit;
    bool lockOn, locked, programme;
    uint8_t rating;
    bool blocked;
  };
  const Row rows[] = {
      // Limit off: only the channel lock decides.
      {0, false, false, true, 15, false},
      {0, true, true, true, 15, true},
      {0, true, false, true, 15, false},
      {0, false, true, true, 15, false},
      // A programme without an age rating does not unlock a locked channel.
      {0, true, true, true, 0, true},
      {2, true, true, true, 0, true},
      {5, true, true, true, 17, true},
      {2, false, false, true, 0, false},
      // "Lock everything" locks with or without a programme, rated or not.
      {1, false, false, true, 0, true},
      {1, false, false, false, 0, true},
      {1, false, false, true, 5, true},
      // Above 6 years: rating 4 is 7 years.
      {2, false, false, true, 3, false},
      {2, false, false, true, 4, true},
      // Above 12: 13 years blocks, 12 does not.
      {3, false, false, true, 9, false},
      {3, false, false, true, 10, true},
      // Above 17: 18 years blocks.
      {4, false, false, true, 14, false},
      {4, false, false, true, 15, true},
      {4, false, false, true, 16, true},
      // Stricter limits also apply the raw rating 31.
      {5, false, false, true, 31, true},
      {2, false, false, true, 31, true},
      {5, false, false, true, 15, false},
      // Ratings outside 1..16 carry no age.
      {2, false, false, true, 17, false},
      // A rated programme below the limit leaves a locked channel locked.
      {4, true, true, true, 2, true},
      // Without a programme the limit decides nothing; the channel lock does.
      {4, false, false, false, 0, false},
      {4, true, true, false, 0, true},
      // Unknown limits decide nothing.
      {9, false, false, true, 15, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(parentalBlocked(r.limit, r.lockOn, r.locked, r.programme, r.rating), r.blocked)
        << "limit " << r.limit << " lock " << r.lockOn << r.locked << " programme " << r.programme << " rating "
        << int(r.rating);
}

uint8_t g_rating;
bool g_hasProgramme;

TEST_F(ConfigTest, TheChannelsCurrentProgrammeComesFromTheHook) {
  Configuration* c = configCopy();
  c->parentalLimit = 3;
  c->channelLock = 1;
  ASSERT_EQ(configStore(c), 1);
  object_delete(c);
  auto* channel = recordNew<Channel>(7);
  channel->flag0 = false;
  EXPECT_FALSE(isProgrammeBlocked(channel)) << "no programme known";
  ConfigHooks hooks;
  hooks.currentRating = [](const Channel*, uint8_t* rating) {
    *rating = g_rating;
    return g_hasProgramme;
  };
  configSetHooks(hooks);
  g_hasProgramme = true;
  g_rating = 12;  // 15 years
  EXPECT_TRUE(isProgrammeBlocked(channel));
  g_rating = 0;
  EXPECT_FALSE(isProgrammeBlocked(channel));
  channel->flag0 = true;  // the channel's lock mark
  EXPECT_TRUE(isProgrammeBlocked(channel));
  EXPECT_FALSE(isProgrammeBlocked(nullptr));
  object_delete(channel);
}

}  // namespace
