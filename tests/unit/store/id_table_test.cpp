// The repository's id table against std::unordered_map: puts, replacements, erasures (which shift
// later entries back) and clears, over id patterns that crowd the same slots.
#include "store/records/id_table.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "runtime/pool.h"

namespace {

// The table never looks behind its references: any distinct non-null pointers serve.
Reference* fake(uint32_t n) { return reinterpret_cast<Reference*>(static_cast<uintptr_t>(n) * 16 + 16); }

struct Pattern {
  const char* name;
  uint32_t (*id)(uint32_t i);
};

const Pattern kPatterns[] = {
    {"consecutive", [](uint32_t i) { return 100000 + i; }},
    {"tuner input in the high half", [](uint32_t i) { return (i % 2) << 16 | (i / 2 + 1); }},
    {"multiples of 1024", [](uint32_t i) { return i * 1024; }},
    {"id 0 and the top ids", [](uint32_t i) { return i % 2 ? 0xFFFFFFFFu - i : i / 2; }},
    {"scattered",
     [](uint32_t i) {
       uint32_t x = i + 1;  // xorshift
       x ^= x << 13;
       x ^= x >> 17;
       return x ^ x << 5;
     }},
};

TEST(IdTable, AgreesWithUnorderedMapOverCrowdedIds) {
  int64_t before = pool_stats(POOL_FTA_APPLICATION).bytesInUse;
  for (const Pattern& pattern : kPatterns) {
    SCOPED_TRACE(pattern.name);
    std::mt19937 rng(7);
    auto* table = new IdTable;
    std::unordered_map<uint32_t, Reference*> model;
    constexpr uint32_t kIds = 3000;
    auto check = [&] {
      ASSERT_EQ(table->count(), model.size());
      for (uint32_t i = 0; i < kIds; ++i) {
        uint32_t id = pattern.id(i);
        auto it = model.find(id);
        ASSERT_EQ(table->find(id), it == model.end() ? nullptr : it->second) << "id " << id;
      }
    };
    for (int step = 0; step < 20000; ++step) {
      uint32_t id = pattern.id(rng() % kIds);
      if (rng() % 3) {
        Reference* ref = fake(static_cast<uint32_t>(step));
        ASSERT_TRUE(table->put(id, ref));
        model[id] = ref;
      } else {
        table->erase(id);
        model.erase(id);
      }
      if (step % 2500 == 0) check();
    }
    check();
    table->clear();
    model.clear();
    check();
    // A cleared table takes records again.
    for (uint32_t i = 0; i < kIds; ++i) {
      ASSERT_TRUE(table->put(pattern.id(i), fake(i)));
      model[pattern.id(i)] = fake(i);
    }
    check();
    delete table;
  }
  EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION).bytesInUse, before);
}

}  // namespace
