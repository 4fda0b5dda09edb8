/*
 * Two list kinds, a linked list and a fixed-capacity ring array, are driven through one List
 * interface and checked against standard containers. Each helper reads a list only through
 * positions (firstPos, nextPos, valueAt), so the forward walk, the backward walk and count all
 * have to agree. PoolBalance snapshots pool usage when it is built and compares it when it is
 * destroyed, so a scope that leaks or over-frees nodes or array blocks fails. Further tests cover
 * searches, walks that survive removals, reference release, and sorting with sound and unsound
 * comparisons.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "runtime/pool.h"
#include "store/containers/array.h"
#include "store/containers/filter.h"
#include "store/containers/linked_list.h"

namespace {

// Values in these tests are small integers carried in the pointer word.
ListValue box(intptr_t v) { return reinterpret_cast<ListValue>(v); }
// The inverse of box: the pointer word is read back as the integer it carries.
intptr_t unbox(ListValue v) { return reinterpret_cast<intptr_t>(v); }

// valueAt returns 0 when the position holds a value. The test fails otherwise.
std::vector<intptr_t> forwards(List* list) {
  std::vector<intptr_t> out;
  for (ListPos p = firstPos(list); p; p = nextPos(list, p)) {
    ListValue v = nullptr;
    EXPECT_EQ(valueAt(list, p, &v), 0);
    out.push_back(unbox(v));
  }
  return out;
}

// Each value is inserted at the front, so the result is in forward order and can be compared
// directly with forwards.
std::vector<intptr_t> backwards(List* list) {
  std::vector<intptr_t> out;
  for (ListPos p = lastPos(list); p; p = prevPos(list, p)) {
    ListValue v = nullptr;
    valueAt(list, p, &v);
    out.insert(out.begin(), unbox(v));
  }
  return out;
}

// Both walks and the count agree with the expected contents.
void expectContents(List* list, const std::vector<intptr_t>& expected) {
  EXPECT_EQ(count(list), static_cast<int>(expected.size()));
  EXPECT_EQ(forwards(list), expected);
  EXPECT_EQ(backwards(list), expected);
}

// Steps index times from the first position, so each lookup costs time in proportion to the index.
ListPos at(List* list, int index) {
  ListPos p = firstPos(list);
  while (index-- > 0) p = nextPos(list, p);
  return p;
}

// Returns -1, 0 or 1 from two comparisons instead of a subtraction, so the extremes cannot
// overflow: INT32_MIN against INT32_MAX gives 0 - 1 = -1.
int threeWay(ListValue a, ListValue b) { return (unbox(a) > unbox(b)) - (unbox(a) < unbox(b)); }

// Declared before the lists it watches, so its destructor runs after they are deleted and compares
// the byte counts at that point.
class PoolBalance {
 public:
  PoolBalance() : nodes_(pool_stats(POOL_FTA_APPLICATION).bytesInUse), arrays_(arrayBytes()) {}
  ~PoolBalance() {
    EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION).bytesInUse, nodes_);
    EXPECT_EQ(arrayBytes(), arrays_);
  }

 private:
  static int64_t arrayBytes() { return pool_stats(POOL_FTA_APPLICATION_ARRAY).bytesInUse; }
  int64_t nodes_, arrays_;
};

struct ListKind {
  const char* name;
  std::function<List*()> make;
};

// A capacity of 4096 is enough for the 3000 steps of the deque test and exactly fits the largest
// sort of 4096 values.
const ListKind kKinds[] = {
    {"LinkedList", [] { return static_cast<List*>(linkedListNew()); }},
    {"Array", [] { return static_cast<List*>(arrayNew(4096)); }},
};

// A bare List, or an Array with capacity 0 or none given, cannot be created. On a null list, count
// gives 0, mutating calls return 2, firstPos gives null and positionDistance gives -1.
TEST(List, BareListAndBadArgumentsAreRefused) {
  EXPECT_EQ(object_create<List>(), nullptr);
  int32_t zero = 0;
  EXPECT_EQ(object_create<Array>(&zero), nullptr);
  EXPECT_EQ(object_create<Array>(), nullptr);
  EXPECT_EQ(count(nullptr), 0);
  EXPECT_EQ(append(nullptr, box(1)), 2);
  EXPECT_EQ(removeAt(nullptr, nullptr), 2);
  EXPECT_EQ(sort(nullptr, threeWay), 2);
  EXPECT_EQ(firstPos(nullptr), nullptr);
  EXPECT_EQ(positionDistance(nullptr, nullptr, nullptr), -1);
}

// The operations both kinds accept, against a deque.
TEST(List, EndOperationsAgreeWithDeque) {
  // The fixed seed makes the sequence of operations repeatable. insertBefore at the first position
  // must act like prepend, and before null like append. Removing from an empty list meets a null
  // position and returns 2.
  for (const ListKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    PoolBalance balance;
    List* list = kind.make();
    ASSERT_NE(list, nullptr);
    std::deque<intptr_t> model;
    std::mt19937 rng(7);
    for (int step = 0; step < 3000; ++step) {
      intptr_t v = step;
      switch (rng() % 6) {
        case 0:
          ASSERT_EQ(append(list, box(v)), 0);
          model.push_back(v);
          break;
        case 1:
          ASSERT_EQ(prepend(list, box(v)), 0);
          model.push_front(v);
          break;
        case 2:
          ASSERT_EQ(insertBefore(list, firstPos(list), box(v)), 0);
          model.push_front(v);
          break;
        case 3:
          ASSERT_EQ(insertBefore(list, nullptr, box(v)), 0);
          model.push_back(v);
          break;
        case 4:
          ASSERT_EQ(removeAt(list, firstPos(list)), model.empty() ? 2 : 0);
          if (!model.empty()) model.pop_front();
          break;
        case 5:
          ASSERT_EQ(removeAt(list, lastPos(list)), model.empty() ? 2 : 0);
          if (!model.empty()) model.pop_back();
          break;
      }
      // A full check walks the whole list three times, so it runs only every 97 steps and once at
      // the end.
      if (step % 97 == 0) expectContents(list, {model.begin(), model.end()});
    }
    expectContents(list, {model.begin(), model.end()});
    object_delete(list);
  }
}

// index ranges over 0 to size, so every gap is possible. at(list, size) is passed as the position
// for the end, and removal happens only when the index names an element.
TEST(LinkedList, InsertAndRemoveAnywhereAgreeWithStdList) {
  PoolBalance balance;
  LinkedList* list = linkedListNew();
  std::list<intptr_t> model;
  std::mt19937 rng(11);
  for (int step = 0; step < 3000; ++step) {
    int index = model.empty() ? 0 : static_cast<int>(rng() % (model.size() + 1));
    auto it = std::next(model.begin(), index);
    if (rng() % 3 != 0) {
      ASSERT_EQ(insertBefore(list, at(list, index), box(step)), 0);
      model.insert(it, step);
    } else if (it != model.end()) {
      ASSERT_EQ(removeAt(list, at(list, index)), 0);
      model.erase(it);
    }
  }
  expectContents(list, {model.begin(), model.end()});
  object_delete(list);
}

// On an empty list, append and prepend alike must make the single node both head and tail.
TEST(LinkedList, FirstInsertionsSetHeadAndTail) {
  for (auto add : {append, prepend}) {
    LinkedList* list = linkedListNew();
    ASSERT_EQ(add(list, box(5)), 0);
    EXPECT_EQ(list->head, list->tail);
    EXPECT_EQ(firstPos(list), lastPos(list));
    ASSERT_EQ(insertBefore(list, firstPos(list), box(4)), 0);
    ASSERT_EQ(insertBefore(list, nullptr, box(6)), 0);
    expectContents(list, {4, 5, 6});
    object_delete(list);
  }
}

// With capacity 3 a full ring refuses additions at either end with 1. Inserting or removing in the
// middle, or at a position that is not a slot, is refused with 2.
TEST(Array, RingRefusesWhatItCannotHold) {
  PoolBalance balance;
  Array* ring = arrayNew(3);
  for (intptr_t v : {1, 2, 3}) ASSERT_EQ(append(ring, box(v)), 0);
  EXPECT_EQ(append(ring, box(4)), 1);
  EXPECT_EQ(prepend(ring, box(0)), 1);
  expectContents(ring, {1, 2, 3});
  ListPos middle = at(ring, 1);
  EXPECT_EQ(removeAt(ring, middle), 2);
  EXPECT_EQ(insertBefore(ring, middle, box(9)), 2);
  EXPECT_EQ(removeAt(ring, reinterpret_cast<ListPos>(&middle)), 2);  // not a slot at all
  expectContents(ring, {1, 2, 3});

  // Wrap round: take from the front, add at the back.
  ASSERT_EQ(removeAt(ring, firstPos(ring)), 0);
  // Capacity 3 with one free slot: after the front value is removed, 4 must go into the freed
  // slot, so the contents 2, 3, 4 span the wrap.
  ASSERT_EQ(append(ring, box(4)), 0);
  expectContents(ring, {2, 3, 4});
  // Distances count steps forward: first to last is 2, and backwards gives -1. Null stands for the
  // end, so from index 1 it is 2 steps.
  EXPECT_EQ(positionDistance(ring, firstPos(ring), lastPos(ring)), 2);
  EXPECT_EQ(positionDistance(ring, lastPos(ring), firstPos(ring)), -1);
  EXPECT_EQ(positionDistance(ring, at(ring, 1), nullptr), 2);
  EXPECT_TRUE(contains(ring, lastPos(ring)));
  // The slot after the last one does not count as part of the contents.
  EXPECT_FALSE(contains(ring, nextPos(ring, lastPos(ring))));

  // Emptied, the ring starts again at slot 0.
  while (count(ring) > 0) ASSERT_EQ(removeAt(ring, lastPos(ring)), 0);
  ASSERT_EQ(append(ring, box(7)), 0);
  // After the ring is emptied, the next value lands in storage[0] instead of continuing from the
  // old position.
  EXPECT_EQ(firstPos(ring), reinterpret_cast<ListPos>(&ring->storage[0]));
  object_delete(ring);
}

// Searches stop where the predicate returns 0. Here it returns 1 for even values, so the matches
// are 1, 3 and 5.
TEST(List, DistanceContainsAndSearch) {
  auto odd = [](void* value, void*) { return static_cast<int>(unbox(value) % 2 == 0); };
  for (const ListKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    List* list = kind.make();
    EXPECT_EQ(findFirst(list, nullptr), nullptr);
    for (intptr_t v = 0; v < 6; ++v) append(list, box(v));
    Filter* filter = filterNew(odd, nullptr);
    EXPECT_EQ(findFirst(list, nullptr), firstPos(list));
    EXPECT_EQ(findFirst(list, filter), at(list, 1));
    EXPECT_EQ(findLast(list, filter), at(list, 5));
    EXPECT_EQ(findNext(list, at(list, 1), filter), at(list, 3));
    EXPECT_EQ(findNext(list, at(list, 5), filter), nullptr);
    EXPECT_EQ(findPrev(list, at(list, 3), filter), at(list, 1));
    EXPECT_EQ(findPrev(list, at(list, 1), filter), nullptr);
    // findFrom includes its starting position, while findNext and findPrev skip it.
    EXPECT_EQ(findFrom(list, at(list, 3), filter), at(list, 3));
    EXPECT_EQ(findFrom(list, at(list, 2), filter), at(list, 3));
    EXPECT_EQ(positionDistance(list, at(list, 1), at(list, 1)), 0);
    EXPECT_EQ(positionDistance(list, at(list, 1), at(list, 4)), 3);
    EXPECT_EQ(positionDistance(list, at(list, 4), at(list, 1)), -1);
    EXPECT_TRUE(contains(list, at(list, 5)));
    EXPECT_FALSE(contains(list, nullptr));
    EXPECT_TRUE(hasNext(list, at(list, 4)));
    EXPECT_FALSE(hasNext(list, at(list, 5)));
    EXPECT_FALSE(hasPrev(list, at(list, 0)));
    ListValue v = box(99);
    // A null position returns 2 and also clears the output value.
    EXPECT_EQ(valueAt(list, nullptr, &v), 2);
    EXPECT_EQ(v, nullptr);
    object_delete(filter);
    object_delete(list);
  }
}

// What a walker removes while it visits value v of a list holding 0..5.
struct WalkRemoval {
  const char* name;
  bool arrayToo;  // an array removes only at its ends
  std::function<void(List*, intptr_t v)> remove;
  std::vector<intptr_t> visited;
  std::vector<intptr_t> left;
};

// A linear search that gives null when the value is absent, so removing v + 1 after 5, or v - 1
// before 0, does nothing.
ListPos positionOf(List* list, intptr_t value) {
  for (ListPos p = firstPos(list); p; p = nextPos(list, p)) {
    ListValue v = nullptr;
    valueAt(list, p, &v);
    if (unbox(v) == value) return p;
  }
  return nullptr;
}

void removeValue(List* list, intptr_t value) {
  if (ListPos p = positionOf(list, value)) {
    EXPECT_EQ(removeAt(list, p), 0);
  }
}

// Traced cases: for "next", visiting 0 removes 1, visiting 2 removes 3 and visiting 4 removes 5,
// so 0, 2, 4 are seen and kept. For "previous", visiting 5 removes 4 and only 5 is left. For
// "last", visiting 0, 1, 2 removes 5, 4, 3 and the walk ends after 2.
const WalkRemoval kWalkRemovals[] = {
    {"current", true, [](List* l, intptr_t v) { removeValue(l, v); }, {0, 1, 2, 3, 4, 5}, {}},
    {"next", false, [](List* l, intptr_t v) { removeValue(l, v + 1); }, {0, 2, 4}, {0, 2, 4}},
    {"previous", false, [](List* l, intptr_t v) { removeValue(l, v - 1); }, {0, 1, 2, 3, 4, 5}, {5}},
    {"current and next",
     false,
     [](List* l, intptr_t v) {
       // The next value is removed before the current one: visiting 0 removes 1 and then 0, and
       // the walk resumes at 2.
       removeValue(l, v + 1);
       removeValue(l, v);
     },
     {0, 2, 4},
     {}},
    {"last", true, [](List* l, intptr_t) { removeAt(l, lastPos(l)); }, {0, 1, 2}, {0, 1, 2}},
    {"all", true, [](List* l, intptr_t) { clear(l); }, {0}, {}},
    {"all but the visited",
     false,
     [](List* l, intptr_t v) {
       // On the first visit everything except 0 is removed, so the walk ends after 0.
       for (intptr_t other = 0; other < 6; ++other)
         if (other != v) removeValue(l, other);
     },
     {0},
     {0}},
};

TEST(List, WalksTolerateRemovingAnyElement) {
  struct Visit {
    List* list;
    const WalkRemoval* removal;
    std::vector<intptr_t> seen;
  };
  // Returning 0 tells forEach to keep walking. Every removal happens inside the walk.
  auto visit = [](ListValue value, void* user) {
    auto* v = static_cast<Visit*>(user);
    v->seen.push_back(unbox(value));
    v->removal->remove(v->list, unbox(value));
    return 0;
  };
  for (const ListKind& kind : kKinds) {
    for (const WalkRemoval& removal : kWalkRemovals) {
      // Arrays only change at their ends, so cases that remove from the middle run for linked
      // lists only.
      if (!removal.arrayToo && std::string(kind.name) == "Array") continue;
      SCOPED_TRACE(testing::Message() << kind.name << ", removing " << removal.name);
      PoolBalance balance;
      List* list = kind.make();
      for (intptr_t v = 0; v < 6; ++v) append(list, box(v));
      Visit visit0{list, &removal, {}};
      EXPECT_EQ(forEach(list, visit, &visit0), 0);
      EXPECT_EQ(visit0.seen, removal.visited);
      expectContents(list, removal.left);
      // However the walk ended, no walk stays registered with the list.
      EXPECT_EQ(list->walks, nullptr);
      object_delete(list);
    }
  }
}

// Walks nest, each one moved along by removals; a walk that stops early leaves no trace.
TEST(List, NestedWalksAndEarlyStop) {
  LinkedList* list = linkedListNew();
  for (intptr_t v = 0; v < 4; ++v) append(list, box(v));
  std::vector<intptr_t> outer;
  {
    // The outer walk is at 0 when the inner walk removes 1, and at 2 when it removes 3, so the
    // outer walk sees only 0 and 2.
    ListWalk walk(list);
    for (ListValue v; walk.next(&v);) {
      outer.push_back(unbox(v));
      ListWalk inner(list);  // the inner walk removes the element after the outer one's
      for (ListValue w; inner.next(&w);)
        if (unbox(w) == unbox(v) + 1) removeValue(list, unbox(w));
    }
  }
  EXPECT_EQ(outer, (std::vector<intptr_t>{0, 2}));
  expectContents(list, {0, 2});
  auto stop = [](ListValue value, void*) { return static_cast<int>(unbox(value) == 0); };
  // The callback stops at the first value with 1, and forEach reports that early stop as 2.
  EXPECT_EQ(forEach(list, stop, nullptr), 2);
  EXPECT_EQ(list->walks, nullptr);
  object_delete(list);
}

// Erasing destroys the values: the last reference to each target goes, and every block comes back.
TEST(List, ClearAndDestroyReleasesReferences) {
  for (const ListKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // References and their targets live in the object pool, which PoolBalance does not watch, so
    // it is snapshotted separately and checked once the scope has closed.
    int64_t objects = pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse;
    {
      PoolBalance balance;
      List* list = kind.make();
      List* plain = kind.make();
      for (int i = 0; i < 10; ++i) {
        Reference* ref = reference_new(linkedListNew());  // any object will do as a target
        ASSERT_NE(ref, nullptr);
        ASSERT_EQ(append(list, ref), 0);
        ASSERT_EQ(append(plain, box(i)), 0);
      }
      EXPECT_EQ(clear(plain), 0);
      expectContents(plain, {});
      // Each reference is the only one to its target, so releasing it frees the target too. plain
      // holds boxed integers and is only emptied.
      EXPECT_EQ(clearAndDestroy(list), 0);
      EXPECT_EQ(count(list), 0);
      object_delete(plain);
      object_delete(list);
    }
    EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse, objects);
  }
}

// A list asked to release its values does so when it is destroyed; by default it leaves them alone.
TEST(List, ReleasesItsReferencesOnDestroyWhenAsked) {
  for (const ListKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    int64_t objects = pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse;
    LinkedList* target = linkedListNew();
    Reference* kept = reference_new(target);
    List* owning = kind.make();
    List* borrowing = kind.make();
    EXPECT_EQ(setReleasesValues(owning, true), 0);
    EXPECT_EQ(setReleasesValues(nullptr, true), 2);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(append(owning, reference_new(kept)), 0);
      ASSERT_EQ(append(borrowing, kept), 0);
    }
    // kept is 1, and the three references made from it add 3. borrowing stores kept itself, which
    // adds nothing.
    EXPECT_EQ(*kept->count, 4);
    ListValue value = nullptr;
    valueAt(owning, firstPos(owning), &value);
    // The value resolves to the target when the requested type matches and to null for another
    // type.
    EXPECT_EQ(listValueAs<LinkedList>(value), target);
    EXPECT_EQ(listValueAs<Array>(value), nullptr);
    object_delete(borrowing);
    EXPECT_EQ(*kept->count, 4);
    // Only the owning list releases its three references on destruction, so the count drops from 4
    // to 1.
    object_delete(owning);
    EXPECT_EQ(*kept->count, 1);
    reference_release(kept);  // the last one takes the target
    EXPECT_EQ(pool_stats(POOL_FTA_APPLICATION_OBJECT).bytesInUse, objects);
  }
}

// --- sort ---

struct SortInput {
  const char* name;
  std::function<intptr_t(std::mt19937&, int i, int n)> value;
};

// Organ pipe rises to the middle and then falls. Extremes uses only INT32_MIN and INT32_MAX, whose
// differences overflow a 32-bit subtraction.
const SortInput kInputs[] = {
    {"random", [](std::mt19937& r, int, int) { return static_cast<intptr_t>(r() % 100000) - 50000; }},
    {"few distinct", [](std::mt19937& r, int, int) { return static_cast<intptr_t>(r() % 3); }},
    {"all equal", [](std::mt19937&, int, int) { return intptr_t{42}; }},
    {"ascending", [](std::mt19937&, int i, int) { return intptr_t{i}; }},
    {"descending", [](std::mt19937&, int i, int n) { return intptr_t{n - i}; }},
    {"organ pipe", [](std::mt19937&, int i, int n) { return intptr_t{std::min(i, n - i)}; }},
    {"extremes", [](std::mt19937& r, int, int) { return r() % 2 ? intptr_t{INT32_MIN} : intptr_t{INT32_MAX}; }},
};

// An ASSERT failing inside this void helper returns from fill only. The calling test carries on
// with a partly filled list.
void fill(List* list, std::vector<intptr_t>& model, const SortInput& input, int n, std::mt19937& rng) {
  for (int i = 0; i < n; ++i) {
    intptr_t v = input.value(rng, i, n);
    ASSERT_EQ(append(list, box(v)), 0);
    model.push_back(v);
  }
}

TEST(ListSort, AgreesWithStdSort) {
  std::mt19937 rng(3);
  for (const ListKind& kind : kKinds) {
    for (const SortInput& input : kInputs) {
      // Sizes 0 to 5 cover the smallest cases, and 4096 fills the array to its capacity.
      for (int n : {0, 1, 2, 3, 4, 5, 7, 16, 100, 1000, 4096}) {
        SCOPED_TRACE(testing::Message() << kind.name << " " << input.name << " n=" << n);
        List* list = kind.make();
        std::vector<intptr_t> model;
        fill(list, model, input, n, rng);
        ASSERT_EQ(sort(list, threeWay), 0);
        std::sort(model.begin(), model.end());
        expectContents(list, model);
        object_delete(list);
      }
    }
  }
}

// An array that has wrapped round sorts like any other.
TEST(ListSort, WrappedRing) {
  Array* ring = arrayNew(50);
  // 30 appends and 25 removals leave 25 to 29 in slots 25 to 29. Of the 40 appends, 20 fill slots
  // 30 to 49 and the next 20 wrap into slots 0 to 19. Since 37 and 41 have no common factor, (i *
  // 37) % 41 gives 40 distinct values.
  for (int i = 0; i < 30; ++i) append(ring, box(i));
  for (int i = 0; i < 25; ++i) removeAt(ring, firstPos(ring));
  std::vector<intptr_t> model;
  for (int i = 0; i < 40; ++i) {
    intptr_t v = (i * 37) % 41;
    append(ring, box(v));
  }
  model = forwards(ring);
  sort(ring, threeWay);
  std::sort(model.begin(), model.end());
  expectContents(ring, model);
  object_delete(ring);
}

// Whatever a comparison answers, the sort ends and keeps exactly the values it was given.
TEST(ListSort, InconsistentComparisonsTerminateAndKeepTheValues) {
  // Static so that the captureless lambda below can use it.
  static std::mt19937 coin(5);
  using Compare = ListCompare;
  const Compare kCompares[] = {
      [](ListValue, ListValue) { return 1; },
      [](ListValue, ListValue) { return -1; },
      [](ListValue, ListValue) { return 0; },
      [](ListValue, ListValue) { return static_cast<int>(coin() % 3) - 1; },
      [](ListValue a, ListValue b) { return unbox(a) < unbox(b) ? 1 : -1; },  // never equal, not antisymmetric
      // A subtraction that overflows for distant values, as a careless caller writes it.
      [](ListValue a, ListValue b) { return static_cast<int>(static_cast<uint32_t>(unbox(a) - unbox(b))); },
  };
  std::mt19937 rng(9);
  for (const ListKind& kind : kKinds) {
    for (Compare compare : kCompares) {
      for (int n : {2, 3, 10, 1000}) {
        SCOPED_TRACE(testing::Message() << kind.name << " n=" << n);
        List* list = kind.make();
        std::vector<intptr_t> model;
        // Half the values are extremes and half are random, so the subtracting comparison meets
        // differences that wrap around. For n = 3 that is 1 extreme and 2 random values.
        fill(list, model, kInputs[6], n / 2, rng);
        fill(list, model, kInputs[0], n - n / 2, rng);
        // Even with inconsistent answers the sort returns 0. Only the multiset of values is
        // checked afterwards, never their order.
        ASSERT_EQ(sort(list, compare), 0);
        std::vector<intptr_t> after = forwards(list);
        EXPECT_EQ(count(list), n);
        std::sort(after.begin(), after.end());
        std::sort(model.begin(), model.end());
        EXPECT_EQ(after, model);
        object_delete(list);
      }
    }
  }
}

}  // namespace
