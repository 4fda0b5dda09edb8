// Moving a channel's working number: the run below the target closes up, the numbers from the target
// upwards make room until a gap.
#include "app/chman/chman_numbers.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Changed = std::map<uint32_t, int32_t>;

// Builds channels with ids 1, 2, 3 … in the order of the given numbers, so numbers[i] belongs to
// id i + 1; repeated numbers are kept as given.
std::vector<NumberedChannel> numbered(std::vector<int32_t> numbers) {
  std::vector<NumberedChannel> out;
  for (size_t i = 0; i < numbers.size(); ++i) out.push_back({uint32_t(i + 1), numbers[i]});
  return out;
}

// Each case lists only the channels whose number changes, as id to new number, and an empty map
// means nothing moved. In "the run stops at a gap", on {1, 2, 3, 5, 6}, id 1 moves to 5: ids 2 and
// 3 close up to 1 and 2 and stop at the free 4, while the holders of 5 and 6 (ids 4 and 5) make
// room at 6 and 7.
TEST(MoveNumbers, RenumbersTheRunsAroundTheTarget) {
  struct Case {
    const char* name;
    std::vector<int32_t> numbers;  // of ids 1, 2, 3 ...
    uint32_t id;
    int32_t target;
    bool closeGaps;
    Changed changed;
  };
  const std::vector<int32_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Case cases[] = {
      {"5 down to 2", ten, 5, 2, false, {{2, 3}, {3, 4}, {4, 5}, {5, 2}}},
      {"2 up to 5", ten, 2, 5, false, {{3, 2}, {4, 3}, {5, 4}, {2, 5}}},
      {"up to a free number leaves the gap", ten, 2, 15, false, {{2, 15}}},
      {"up to a free number with gaps closed",
       ten,
       2,
       15,
       true,
       {{3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}, {10, 9}, {2, 15}}},
      {"the run stops at a gap, the holders above make room",
       {1, 2, 3, 5, 6},
       1,
       5,
       false,
       {{2, 1}, {3, 2}, {1, 5}, {4, 6}, {5, 7}}},
      {"down into a run stops at the first gap", {1, 2, 3, 5, 6}, 5, 2, false, {{2, 3}, {3, 4}, {5, 2}}},
      {"to its own number", ten, 4, 4, false, {}},
      {"an unknown channel", ten, 42, 3, false, {}},
      {"shared numbers move together", {1, 2, 2, 3}, 4, 1, false, {{1, 2}, {2, 3}, {3, 3}, {4, 1}}},
  };
  for (const Case& k : cases) {
    // The result goes into a std::map, so the order in which moveNumbers reports its changes does
    // not matter.
    const Renumbering r = moveNumbers(numbered(k.numbers), k.id, k.target, k.closeGaps);
    EXPECT_EQ(Changed(r.begin(), r.end()), k.changed) << k.name;
  }
}

}  // namespace
