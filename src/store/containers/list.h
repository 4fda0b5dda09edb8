#pragma once
// The list family: `List` (abstract), with `LinkedList` and `Array` as its two kinds, and the generic
// operations that work on either through the list's eleven slot operations.
//
// An element is one pointer-sized value, usually a `Reference`. A position is an opaque handle (a
// node, or a slot of an array); none is null. The element count is kept by the generic operations
// below, so code outside this family uses those and never calls the slot operations directly.
//
// Result codes: 0 done; 1 out of memory, or array full; 2 bad argument, position not acceptable.
// Lists are not locked: a list shared between tasks is guarded by its owner.
#include <cstdint>

#include "runtime/object.h"

class Filter;
class ListWalk;

using ListValue = void*;
struct ListSlot;  // never defined: positions are only compared and handed back
using ListPos = ListSlot*;

class List : public Object {
 public:
  ORB_CLASS(List, 2, Object)
  static int classInit(Object* self, void* argument);  // refuses a bare List

  int32_t count = 0;
  ListWalk* walks = nullptr;    // the walks in progress, innermost first
  bool releasesValues = false;  // destroying the list destroys the values it still holds

  // The slot operations. The base versions stand for empty slots: no positions, every change refused.
  virtual ListPos first() { return nullptr; }
  virtual ListPos last() { return nullptr; }
  virtual ListPos prev(ListPos) { return nullptr; }
  virtual ListPos next(ListPos) { return nullptr; }
  virtual int insert(ListPos, ListValue) { return 2; }  // before the position; at the end for none
  virtual int remove(ListPos) { return 2; }             // unlinks; the value is not touched
  virtual int erase(ListPos position);                  // unlinks and destroys the value as an object
  virtual int get(ListPos, ListValue* out);
  virtual int swap(ListPos, ListPos) { return 2; }
  virtual int distance(ListPos, ListPos) { return -1; }  // steps from a to b; -1 when b does not follow
  virtual ListPos middle(ListPos a, ListPos) { return a; }
};

// A walk over a list in progress. It is registered with the list, and a removal of the element it
// would visit next moves it on to the element after; so whoever walks may remove any elements, the one
// just visited included, and every element present from start to end is visited once. The list must
// outlive the walk.
class ListWalk {
 public:
  explicit ListWalk(List* list);
  ~ListWalk();
  ListWalk(const ListWalk&) = delete;
  ListWalk& operator=(const ListWalk&) = delete;

  // Steps to the next element: its value (and position); false at the end.
  bool next(ListValue* value, ListPos* position = nullptr);

 private:
  friend int removeAt(List* list, ListPos position);
  List* list_;
  ListPos pending_;
  ListWalk* outer_;
};

// A value of a list of objects as a C: a Reference is resolved to its target; null when the value is
// no C (see object_as).
template <class C>
C* listValueAs(ListValue value) {
  return object_as<C>(static_cast<Object*>(value));
}

using ListEach = int (*)(ListValue value, void* user);
// Negative, zero or positive as a sorts before, with or after b.
using ListCompare = int (*)(ListValue a, ListValue b);

int count(const List* list);
int append(List* list, ListValue value);
int prepend(List* list, ListValue value);
int insertBefore(List* list, ListPos position, ListValue value);
int removeAt(List* list, ListPos position);
ListPos firstPos(List* list);
ListPos lastPos(List* list);
ListPos nextPos(List* list, ListPos position);  // none after the last position
ListPos prevPos(List* list, ListPos position);  // none before the first position
bool hasNext(List* list, ListPos position);
bool hasPrev(List* list, ListPos position);
// The value at a position; none gives a null value and 2.
int valueAt(List* list, ListPos position, ListValue* out);
// fn(value, user) from first to last; 2 as soon as fn returns non-zero, else 0. fn may remove any
// elements (see ListWalk).
int forEach(List* list, ListEach fn, void* user);
// Positions whose value passes the filter (no filter passes everything); none when no value passes.
ListPos findFirst(List* list, Filter* filter);
ListPos findLast(List* list, Filter* filter);
ListPos findNext(List* list, ListPos position, Filter* filter);  // after the position
ListPos findPrev(List* list, ListPos position, Filter* filter);  // before the position
ListPos findFrom(List* list, ListPos position, Filter* filter);  // the position itself first
bool contains(List* list, ListPos position);
int positionDistance(List* list, ListPos a, ListPos b);  // 0 when a = b; -1 without list or a
// Sorts the values in place (values move, positions stay). Terminates for any comparison, even an
// inconsistent one, leaving the same values in some order; 2 without list or function.
int sort(List* list, ListCompare compare);
int clear(List* list);            // values untouched; stops at the first refused removal
int clearAndDestroy(List* list);  // destroys every value as an object
// When on, destroying the list destroys every value it still holds as an object, so a list of
// References releases them. Off for a new list. 2 without list.
int setReleasesValues(List* list, bool on);
// Called first by the destroy of each kind of list: applies `releasesValues`.
void listDestroying(List* list);
