/*
 * Tests a doubly linked list of nodes that each hold a key and a value. Prepend, append and remove
 * must keep the first, last, next and prev links consistent, and lookups work by key or by value.
 * list_forEach visits the nodes while its callback may remove any of them, and list_insertOrdered
 * places each value using a compare callback. Values are small integers cast to pointers, so
 * results read as numbers. Nodes come from a fixed arena set up by list_storeInit and spill into
 * the POOL_LIST pool when it runs out; the last two tests follow that pool's byte counters through
 * exhaustion, reuse and shutdown.
 */
#include "runtime/pool_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/pool.h"

namespace {

// Payloads travel as small integers cast to pointers so tests can compare them as numbers; n
// undoes v.
void* v(intptr_t n) { return reinterpret_cast<void*>(n); }
intptr_t n(void* p) { return reinterpret_cast<intptr_t>(p); }

// Values front to back, checking the back links on the way.
std::vector<intptr_t> values(const PoolList* list) {
  std::vector<intptr_t> out;
  const ListNode* prev = nullptr;
  for (const ListNode* node = list->first; node; node = node->next) {
    EXPECT_EQ(node->prev, prev);
    out.push_back(n(node->value));
    prev = node;
  }
  // An empty list yields an empty vector and must also have a null last.
  EXPECT_EQ(list->last, prev);
  return out;
}

// Compare callbacks for list_insertOrdered: greater returns 1 only when its first argument's
// number is larger, while always and never return fixed results.
int greater(void* a, void* b) { return n(a) > n(b) ? 1 : 0; }
int always(void*, void*) { return 1; }
int never(void*, void*) { return 0; }

TEST(PoolList, AppendPrependRemove) {
  PoolList* list = list_create();
  ASSERT_NE(list, nullptr);
  list_append(list, "b", v(2));
  ListNode* first = list_prepend(list, "a", v(1));
  ListNode* last = list_append(list, "c", v(3));
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1, 2, 3}));
  EXPECT_EQ(list_count(list), 3);
  // list_findKey hands back the stored value but list_findValue hands back the node, which is why
  // one is unwrapped with n and the other compared with a node pointer.
  EXPECT_EQ(n(list_findKey(list, "b")), 2);
  EXPECT_EQ(list_findKey(list, "z"), nullptr);
  EXPECT_EQ(list_findValue(list, v(3)), last);

  list_remove(list, first);
  EXPECT_EQ(values(list), (std::vector<intptr_t>{2, 3}));
  list_remove(list, last);
  EXPECT_EQ(values(list), (std::vector<intptr_t>{2}));
  // Removing the sole node must clear both ends, and list_count treats a null list as empty.
  list_remove(list, list->first);
  EXPECT_EQ(list->first, nullptr);
  EXPECT_EQ(list->last, nullptr);
  EXPECT_EQ(list_count(list), 0);
  list_destroy(list);
  EXPECT_EQ(list_count(nullptr), 0);
}

// A walk over 0..5 whose callback removes, on visiting v, the nodes with the values `remove` gives.
TEST(PoolList, WalksTolerateRemovingAnyNode) {
  struct Case {
    const char* name;
    std::vector<intptr_t> (*remove)(intptr_t v);
    std::vector<intptr_t> visited;
    std::vector<intptr_t> left;
  };
  // Traced for "next": visiting 0 removes 1, the walk goes on to 2 and removes 3, then 4 removes
  // 5, so 0, 2 and 4 are both seen and left. For "previous" the first target, -1, is not found and
  // is skipped, then each later visit removes the node before it, leaving only 5.
  const Case cases[] = {
      {"current", [](intptr_t v) { return std::vector<intptr_t>{v}; }, {0, 1, 2, 3, 4, 5}, {}},
      {"next", [](intptr_t v) { return std::vector<intptr_t>{v + 1}; }, {0, 2, 4}, {0, 2, 4}},
      {"previous", [](intptr_t v) { return std::vector<intptr_t>{v - 1}; }, {0, 1, 2, 3, 4, 5}, {5}},
      {"current and next",
       [](intptr_t v) {
         return std::vector<intptr_t>{v + 1, v};
       },
       {0, 2, 4},
       {}},
      {"all", [](intptr_t) { return std::vector<intptr_t>{0, 1, 2, 3, 4, 5}; }, {0}, {}},
  };
  struct Visit {
    PoolList* list;
    const Case* c;
    std::vector<intptr_t> seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolList* list = list_create();
    for (intptr_t i = 0; i < 6; ++i) list_append(list, nullptr, v(i));
    Visit visit{list, &c, {}};
    auto each = [](ListNode* node, void* user) {
      auto* w = static_cast<Visit*>(user);
      w->seen.push_back(n(node->value));
      for (intptr_t gone : w->c->remove(n(node->value)))
        if (ListNode* found = list_findValue(w->list, v(gone))) list_remove(w->list, found);
      return 0;
    };
    EXPECT_EQ(list_forEach(list, each, &visit), 0);
    EXPECT_EQ(visit.seen, c.visited);
    EXPECT_EQ(values(list), c.left);
    // walks must be null once a walk ends, even when its callback emptied the list.
    EXPECT_EQ(list->walks, nullptr);
    list_destroy(list);
  }
  PoolList* list = list_create();
  list_append(list, nullptr, v(1));
  list_append(list, nullptr, v(2));
  // A nonzero callback result ends the walk at the first node; the walk's own result is expected
  // to be 2, and walks must again be left null.
  EXPECT_EQ(list_forEach(
                list, [](ListNode*, void*) { return 1; }, nullptr),
            2);  // stops at the first
  EXPECT_EQ(list->walks, nullptr);
  list_destroy(list);
}

TEST(PoolList, InsertOrdered) {
  struct Case {
    const char* name;
    ListCompare compare;
    std::vector<intptr_t> inserts;
    std::vector<intptr_t> expected;
  };
  const Case cases[] = {
      // A new value walks back past every smaller one: the list stays in descending order.
      {"walks back past smaller values", greater, {5, 1, 3, 9, 3}, {9, 5, 3, 3, 1}},
      {"always 1 puts each at the front", always, {1, 2, 3}, {3, 2, 1}},
      {"never 1 appends", never, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolList* list = list_create();
    // With greater, inserting 5, 1, 3, 9, 3 builds 5, then 5 1, then 5 3 1, then 9 5 3 1, and
    // finally 9 5 3 3 1.
    for (intptr_t x : c.inserts) list_insertOrdered(list, nullptr, v(x), c.compare);
    EXPECT_EQ(values(list), c.expected);
    list_destroy(list);
  }
}

TEST(PoolList, ArenaExhaustionFallsBackToThePoolAndRecovers) {
  ASSERT_EQ(list_storeInit(), 0);
  PoolList* list = list_create();
  int arenaFree = list_storeFreeNodes();
  std::vector<ListNode*> nodes;
  // Drains every free arena node so the next append has to come from the POOL_LIST pool.
  for (int i = 0; i < arenaFree; ++i) nodes.push_back(list_append(list, nullptr, v(i)));
  EXPECT_EQ(list_storeFreeNodes(), 0);

  int64_t listPoolBefore = pool_stats(POOL_LIST).bytesInUse;
  ListNode* extra = list_append(list, nullptr, v(-1));
  ASSERT_NE(extra, nullptr);
  // A node taken from the pool is charged exactly sizeof(ListNode), and removing it returns those
  // bytes.
  EXPECT_EQ(pool_stats(POOL_LIST).bytesInUse - listPoolBefore, static_cast<int64_t>(sizeof(ListNode)));
  list_remove(list, extra);
  EXPECT_EQ(pool_stats(POOL_LIST).bytesInUse, listPoolBefore);

  // Arena nodes freed out of order come back and are handed out again.
  for (size_t i = 0; i < nodes.size(); i += 2) list_remove(list, nodes[i]);
  // Removing indices 0, 2, 4 and so on frees (N+1)/2 nodes; with 5 arena nodes that is 3.
  EXPECT_EQ(list_storeFreeNodes(), static_cast<int>((nodes.size() + 1) / 2));
  ListNode* reused = list_append(list, nullptr, v(7));
  // Pool bytes stay at the earlier level, so the reused node came from the arena.
  EXPECT_EQ(pool_stats(POOL_LIST).bytesInUse, listPoolBefore);
  EXPECT_NE(reused, nullptr);
  list_destroy(list);
  // Destroying the list returns every arena node, the reused one included.
  EXPECT_EQ(list_storeFreeNodes(), arenaFree);
}

TEST(PoolList, ShutdownKeepsTheArenaWhileNodesAreInUse) {
  ASSERT_EQ(list_storeInit(), 0);
  const int64_t before = pool_stats(POOL_LIST).bytesInUse;
  PoolList* list = list_create();
  ASSERT_NE(list_append(list, "late", v(1)), nullptr);
  list_storeShutdown();  // a listener chain outlives the store's shutdown
  EXPECT_EQ(list_findKey(list, "late"), v(1));
  list_destroy(list);  // its node goes back to the arena, not to the heap as a stray block
  // The node went back to the arena, so pool bytes match the level measured after list_storeInit.
  EXPECT_EQ(pool_stats(POOL_LIST).bytesInUse, before);
  list_storeShutdown();
  // The second shutdown, with no node in use, releases the arena, which is charged as
  // kListArenaNodes slots of sizeof(ListNode) plus sizeof(int32_t) bytes each.
  EXPECT_EQ(pool_stats(POOL_LIST).bytesInUse,
            before - kListArenaNodes * static_cast<int64_t>(sizeof(ListNode) + sizeof(int32_t)));
  ASSERT_EQ(list_storeInit(), 0);  // and it can start again
}

}  // namespace
