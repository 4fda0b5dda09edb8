// Every ordering is a strict weak order: checked over all triples of a varied sample, and by
// std::sort over shuffled input with the standard library's debug checks on.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ordering_samples.h"
#include "store/channels/filters.h"

namespace {

// One comparison under test; kind chooses whether it runs on the channel samples (0) or the
// transport samples (1).
struct Ordering {
  const char* name;
  ListCompare compare;
  int kind;
};

const Ordering kOrderings[] = {
    {"channel number", channelCompareNumber, 0},
    {"channel radio, number", channelCompareRadioNumber, 0},
    {"channel radio, first number", channelCompareRadioFirstNumber, 0},
    {"channel name", channelCompareName, 0},
    {"channel satellite", channelCompareSatellite, 0},
    {"channel scrambled", channelCompareScrambled, 0},
    {"channel frequency", channelCompareFrequency, 0},
    {"transport satellite", transportCompareSatellite, 1},
    {"transport frequency", transportCompareFrequency, 1},
    {"transport frequency down", transportCompareFrequencyDown, 1},
    {"transport tuning", transportCompareTuning, 1},
    {"transport ids", transportCompareIds, 1},
    {"transport polarisation", transportComparePolarisation, 1},
    {"transport cable", transportCompareCable, 1},
    {"transport terrestrial", transportCompareTerrestrial, 1},
    {"transport ip", transportCompareIp, 1},
};

// Reduces a comparison result to -1, 0 or 1, so only signs are compared and the size of a result
// does not matter.
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(Orderings, AreStrictWeakOrders) {
  OrderingWorld* world = orderingWorldCreate();
  for (const Ordering& o : kOrderings) {
    SCOPED_TRACE(o.name);
    std::vector<void*> v;
    for (int i = 0; i < orderingSampleCount(world, o.kind); ++i) v.push_back(orderingSample(world, o.kind, i));
    ASSERT_GT(v.size(), 10u);
    int faults = 0;
    // Every ordered pair and triple is tried, including an element with itself. With 40 channel
    // samples that is 64000 triples for each channel ordering.
    for (void* a : v)
      for (void* b : v) {
        if (sign(o.compare(a, b)) != -sign(o.compare(b, a))) ++faults;  // antisymmetric, irreflexive
        for (void* c : v) {
          int ab = sign(o.compare(a, b)), bc = sign(o.compare(b, c)), ac = sign(o.compare(a, c));
          if (ab < 0 && bc < 0 && ac >= 0) ++faults;    // transitive
          if (ab == 0 && bc == 0 && ac != 0) ++faults;  // equivalence transitive
        }
      }
    EXPECT_EQ(faults, 0);
    std::mt19937 random(7);
    // Twenty shuffles feed std::sort a different input each time, with the sort itself running
    // under the library's debug checks. Afterwards every neighbouring pair must be in order.
    for (int round = 0; round < 20; ++round) {
      std::shuffle(v.begin(), v.end(), random);
      std::sort(v.begin(), v.end(), [&](void* a, void* b) { return o.compare(a, b) < 0; });
      for (size_t i = 1; i < v.size(); ++i) EXPECT_LE(o.compare(v[i - 1], v[i]), 0);
    }
  }
  orderingWorldDestroy(world);
}

TEST(Orderings, PerSystemOrderingsPutTheirOwnSystemFirst) {
  OrderingWorld* world = orderingWorldCreate();
  std::vector<void*> v;
  for (int i = 0; i < orderingSampleCount(world, 1); ++i) v.push_back(orderingSample(world, 1, i));
  // Transports get serials from 1 in table order, so serials 6, 7 and 8 are the three
  // satellite-3700 entries. Sorting by the cable comparison must bring them to the front.
  std::sort(v.begin(), v.end(), [](void* a, void* b) { return transportCompareCable(a, b) < 0; });
  // Cable transports 6, 7 and 8 (by frequency, then QAM) come first.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<Reference*>(v[i])->target->serial, static_cast<uint32_t>(6 + i));
  // The near comparison finds a transport one MHz away, and is no ordering.
  EXPECT_EQ(transportCompareNear(orderingSample(world, 1, 1), orderingSample(world, 1, 2)), 0);
  EXPECT_NE(transportCompareNear(orderingSample(world, 1, 0), orderingSample(world, 1, 1)), 0);
  orderingWorldDestroy(world);
}
