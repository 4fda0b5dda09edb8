/*
 * Keeps the elements of an Array in a fixed ring of capacity slots, allocated zeroed from the pool
 * at creation. start is the slot of the first element, and the elements run count slots on from
 * it, wrapping round. Positions are slot addresses: indexOf turns a position back into a slot
 * number, and slot turns any number, negative or past the end, back into an address. Elements go
 * in and out only at the two ends, and insert and remove leave count to the generic insertBefore
 * and removeAt.
 */
#include "store/containers/array.h"

#include "runtime/pool.h"

int Array::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* array = static_cast<Array*>(self);
  int32_t capacity = argument ? *static_cast<const int32_t*>(argument) : 0;
  // Refuses a missing or non-positive capacity, and one whose byte size would overflow int32: with
  // 8-byte values the largest capacity accepted is INT32_MAX / 8 = 268435455 slots.
  if (capacity <= 0 || capacity > INT32_MAX / static_cast<int32_t>(sizeof(ListValue))) return 0;
  array->storage = static_cast<ListValue*>(pool_allocZeroed(POOL_FTA_APPLICATION_ARRAY, capacity * sizeof(ListValue)));
  if (!array->storage) return 0;
  array->capacity = capacity;
  return 1;
}

void Array::classDestroy(Object* self) {
  auto* array = static_cast<Array*>(self);
  // Values are released first, while storage still holds them, and the free passes the same byte
  // size the allocation used.
  listDestroying(array);
  pool_free(POOL_FTA_APPLICATION_ARRAY, array->storage, array->capacity * sizeof(ListValue));
  array->storage = nullptr;
  array->capacity = 0;
  array->count = 0;
}

ListPos Array::slot(int64_t index) const {
  // Reduces any index, negatives included, into 0..capacity-1: with capacity 4, index -1 gives
  // ((-1 % 4) + 4) % 4 = 3 and index 4 gives 0, so prev and next wrap round the ring.
  int64_t i = ((index % capacity) + capacity) % capacity;
  return reinterpret_cast<ListPos>(storage + i);
}

int Array::indexOf(ListPos p) const {
  auto address = reinterpret_cast<uintptr_t>(p);
  auto begin = reinterpret_cast<uintptr_t>(storage);
  if (!storage || address < begin) return -1;
  uintptr_t offset = address - begin;
  // -1 for an address that does not fall exactly on a slot or that lies past the last slot.
  if (offset % sizeof(ListValue) != 0 || offset / sizeof(ListValue) >= static_cast<uintptr_t>(capacity)) return -1;
  return static_cast<int>(offset / sizeof(ListValue));
}

bool Array::holdsElement(ListPos p) const {
  int index = indexOf(p);
  // A slot inside storage may still be free: only a slot whose logical(index) is below count holds
  // an element.
  return index >= 0 && logical(index) < count;
}

ListPos Array::prev(ListPos p) {
  int index = indexOf(p);
  return index < 0 ? nullptr : slot(index - 1);
}

ListPos Array::next(ListPos p) {
  int index = indexOf(p);
  // Wraps from the last slot to slot 0 whether or not that slot holds an element; nextPos stops at
  // last() before it calls this.
  return index < 0 ? nullptr : slot(index + 1);
}

int Array::insert(ListPos p, ListValue value) {
  // Only a prepend (the first position) or an append (no position) is accepted.
  if (p && p != first()) return 2;
  if (count >= capacity) return 1;
  if (p && count > 0) {
    // Prepend into a non-empty ring: start moves back one slot with wrap, so capacity 4 and start
    // 0 give start 3.
    start = (start - 1 + capacity) % capacity;
    storage[start] = value;
  } else {
    // Append, or the first element of an empty ring: the slot count places after start, so start
    // 3, count 2 and capacity 4 give slot 1.
    storage[(start + count) % capacity] = value;
  }
  return 0;
}

int Array::remove(ListPos p) {
  if (count <= 0 || !p || (p != first() && p != last())) return 2;
  // A lone element resets start to slot 0 and taking the first moves start on. Taking the last
  // needs nothing here, because the caller's decrement of count drops it. The slot keeps its old
  // value.
  if (count == 1)
    start = 0;
  else if (p == first())
    start = (start + 1) % capacity;
  return 0;
}

int Array::get(ListPos p, ListValue* out) {
  if (!out) return 2;
  *out = nullptr;
  if (!holdsElement(p)) return 2;
  *out = storage[indexOf(p)];
  return 0;
}

int Array::swap(ListPos a, ListPos b) {
  if (!holdsElement(a) || !holdsElement(b)) return 2;
  ListValue& x = storage[indexOf(a)];
  ListValue& y = storage[indexOf(b)];
  ListValue v = x;
  x = y;
  y = v;
  return 0;
}

int Array::distance(ListPos a, ListPos b) {
  int ia = indexOf(a);
  if (ia < 0) return -1;
  int la = logical(ia);
  // No end position: the number of elements from a to the end, count - la, so count 5 and la 2
  // give 3.
  if (!b) return count - 1 - la + 1;
  int ib = indexOf(b);
  if (ib < 0) return -1;
  int lb = logical(ib);
  // -1 when b comes before a in element order.
  return lb >= la ? lb - la : -1;
}

ListPos Array::middle(ListPos a, ListPos b) {
  int d = distance(a, b);
  // Ranges of up to two steps keep a; otherwise the result lies d / 2 + 1 slots on, so d 5 gives
  // the slot three after a.
  if (d <= 2) return a;
  return slot(indexOf(a) + d / 2 + 1);
}

// The capacity is passed by address to classInit, which reads it there.
Array* arrayNew(int32_t capacity) { return object_create<Array>(&capacity); }
