/*
 * Keeps a Map as a red-black tree ordered by its comparison function, with a sentinel inside the
 * map standing for every missing child and for the root's parent. Maps compared by mapCompareInt
 * cache each key's integer in its node and search with it directly; the int helpers store such
 * keys in key cells. The map also caches its largest node as last, so ascending inserts skip the
 * descent. Walks in progress are chained on the map, and removals and clears move or end them so
 * that a callback may change the map.
 */
#include "store/containers/map.h"

#include <cstring>

#include "runtime/pool.h"
#include "store/containers/filter.h"
#include "store/containers/key_cells.h"

namespace {

// Each map has its own black sentinel, and leaves and the root's parent are recognised by its
// address.
MapNode* nil(Map* m) { return &m->sentinel; }

MapNode* leftmost(Map* m, MapNode* n) {
  while (n->left != nil(m)) n = n->left;
  return n;
}

MapNode* rightmost(Map* m, MapNode* n) {
  while (n->right != nil(m)) n = n->right;
  return n;
}

// In-order next: the leftmost node of the right subtree, or else the first ancestor reached from a
// left child; the sentinel after the largest node.
MapNode* successor(Map* m, MapNode* n) {
  if (n->right != nil(m)) return leftmost(m, n->right);
  MapNode* p = n->parent;
  while (p != nil(m) && n == p->right) n = p, p = p->parent;
  return p;
}

// Mirror of successor; the sentinel before the smallest node.
MapNode* predecessor(Map* m, MapNode* n) {
  if (n->left != nil(m)) return rightmost(m, n->left);
  MapNode* p = n->parent;
  while (p != nil(m) && n == p->left) n = p, p = p->parent;
  return p;
}

// Turns the sentinel into null for callers outside the tree.
MapNode* outward(Map* m, MapNode* n) { return n == nil(m) ? nullptr : n; }

// x's right child y takes x's place and x becomes y's left child; y's left subtree moves to x's
// right, so in-order order is kept.
void rotateLeft(Map* m, MapNode* x) {
  MapNode* y = x->right;
  x->right = y->left;
  if (y->left != nil(m)) y->left->parent = x;
  y->parent = x->parent;
  if (x->parent == nil(m))
    m->root = y;
  else if (x == x->parent->left)
    x->parent->left = y;
  else
    x->parent->right = y;
  y->left = x;
  x->parent = y;
}

// Mirror of rotateLeft.
void rotateRight(Map* m, MapNode* x) {
  MapNode* y = x->left;
  x->left = y->right;
  if (y->right != nil(m)) y->right->parent = x;
  y->parent = x->parent;
  if (x->parent == nil(m))
    m->root = y;
  else if (x == x->parent->right)
    x->parent->right = y;
  else
    x->parent->left = y;
  y->right = x;
  x->parent = y;
}

void insertFixup(Map* m, MapNode* z) {
  // Runs while z and its parent are both red; the root's parent is the black sentinel, so the loop
  // stops at the root.
  while (z->parent->colour == kMapRed) {
    MapNode* grand = z->parent->parent;
    if (z->parent == grand->left) {
      MapNode* uncle = grand->right;
      // Red uncle: recolour and carry the check two levels up.
      if (uncle->colour == kMapRed) {
        z->parent->colour = uncle->colour = kMapBlack;
        grand->colour = kMapRed;
        z = grand;
        continue;
      }
      // Inner grandchild: rotating it to the outer side first lets one rotation at the grandparent
      // finish.
      if (z == z->parent->right) z = z->parent, rotateLeft(m, z);
      z->parent->colour = kMapBlack;
      grand->colour = kMapRed;
      rotateRight(m, grand);
    } else {
      MapNode* uncle = grand->left;
      if (uncle->colour == kMapRed) {
        z->parent->colour = uncle->colour = kMapBlack;
        grand->colour = kMapRed;
        z = grand;
        continue;
      }
      if (z == z->parent->left) z = z->parent, rotateRight(m, z);
      z->parent->colour = kMapBlack;
      grand->colour = kMapRed;
      rotateLeft(m, grand);
    }
  }
  // The recolouring can leave the root red; making it black adds one black to every path alike.
  m->root->colour = kMapBlack;
}

void removeFixup(Map* m, MapNode* x) {
  // x carries an extra black and may be the sentinel, whose parent mapRemove has set.
  while (x != m->root && x->colour == kMapBlack) {
    if (x == x->parent->left) {
      MapNode* w = x->parent->right;
      // A red sibling is rotated above the parent, so the new sibling is black.
      if (w->colour == kMapRed) {
        w->colour = kMapBlack;
        x->parent->colour = kMapRed;
        rotateLeft(m, x->parent);
        w = x->parent->right;
      }
      // Both nephews black: the sibling turns red and the extra black moves up to the parent.
      if (w->left->colour == kMapBlack && w->right->colour == kMapBlack) {
        w->colour = kMapRed;
        x = x->parent;
        continue;
      }
      // Near nephew red and far nephew black: rotating the sibling makes the far nephew red.
      if (w->right->colour == kMapBlack) {
        w->left->colour = kMapBlack;
        w->colour = kMapRed;
        rotateRight(m, w);
        w = x->parent->right;
      }
      // Far nephew red: a rotation at the parent absorbs the extra black.
      w->colour = x->parent->colour;
      x->parent->colour = kMapBlack;
      w->right->colour = kMapBlack;
      rotateLeft(m, x->parent);
    } else {
      MapNode* w = x->parent->left;
      if (w->colour == kMapRed) {
        w->colour = kMapBlack;
        x->parent->colour = kMapRed;
        rotateRight(m, x->parent);
        w = x->parent->left;
      }
      if (w->left->colour == kMapBlack && w->right->colour == kMapBlack) {
        w->colour = kMapRed;
        x = x->parent;
        continue;
      }
      if (w->left->colour == kMapBlack) {
        w->right->colour = kMapBlack;
        w->colour = kMapRed;
        rotateLeft(m, w);
        w = x->parent->left;
      }
      w->colour = x->parent->colour;
      x->parent->colour = kMapBlack;
      w->left->colour = kMapBlack;
      rotateRight(m, x->parent);
    }
    // Setting x to the root ends the loop.
    x = m->root;
  }
  // A red x takes the extra black by turning black.
  x->colour = kMapBlack;
}

// Integer keys are by far the most common: their maps compare with the integer cached in each node,
// inlined into the walks. Every other map goes through its comparison function.
struct IntOrder {
  int32_t probe;
  // (a > b) - (a < b) yields -1, 0 or 1 without the overflow a subtraction would give for probe
  // INT32_MIN against key 1.
  int compare(const MapNode* n) const { return (probe > n->intKey) - (probe < n->intKey); }
};
struct CustomOrder {
  MapCompare f;
  const void* key;
  int compare(const MapNode* n) const { return f(key, n->key); }
};

// Decided by the comparison function's address alone.
bool intKeys(const Map* m) { return m->compare == &mapCompareInt; }

template <class Order>
MapNode* findWith(Map* m, Order order) {
  MapNode* n = m->root;
  while (n != nil(m)) {
    int c = order.compare(n);
    // Null rather than the sentinel when no key is equal.
    if (c == 0) return n;
    n = c < 0 ? n->left : n->right;
  }
  return nullptr;
}

// The parent a new key hangs from and on which side; null when an equal key exists. A key above
// every other (records loaded in id order, new ids) hangs right of the last node without a descent.
template <class Order>
MapNode* placeWith(Map* m, Order order, bool* left) {
  *left = false;
  // last has no right child, being the largest node, so a key above it hangs there with left
  // false.
  if (m->last && order.compare(m->last) > 0) return m->last;
  MapNode* parent = nil(m);
  MapNode* n = m->root;
  while (n != nil(m)) {
    int c = order.compare(n);
    // An equal key refuses the insert.
    if (c == 0) return nullptr;
    parent = n;
    *left = c < 0;
    n = *left ? n->left : n->right;
  }
  // The sentinel when the tree is empty.
  return parent;
}

// Frees every node, after detaching the tree, so that a value's destruction finds the map empty.
template <class Each>
void freeAll(Map* m, Each each) {
  MapNode* n = m->root;
  m->root = nil(m);
  m->last = nullptr;
  m->count = 0;
  // The map is already empty, and every walk in progress is ended before its next node is freed.
  for (MapWalk* w = m->walks; w; w = w->outer) w->pending = nullptr;
  // Post-order without a stack: descend to a leaf, cut it from its parent, free it and climb; each
  // cut turns the parent into a leaf in turn.
  while (n != nil(m)) {
    if (n->left != nil(m)) {
      // n goes, with its value, after its subtrees: most nodes sit near the leaves, so its value and
      // its right child are fetched while the left subtree goes.
      __builtin_prefetch(n->value);
      __builtin_prefetch(n->right);
      n = n->left;
    } else if (n->right != nil(m)) {
      n = n->right;
    } else {
      MapNode* p = n->parent;
      if (p != nil(m)) (p->left == n ? p->left : p->right) = nil(m);
      each(n);
      pool_free(POOL_FTA_APPLICATION, n, sizeof(MapNode));
      n = p;
    }
  }
}

}  // namespace

int mapCompareInt(const void* a, const void* b) {
  // A null key sorts before any other, and two nulls are equal.
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  int32_t x = *static_cast<const int32_t*>(a);
  int32_t y = *static_cast<const int32_t*>(b);
  return (x > y) - (x < y);
}

int mapCompareString(const void* a, const void* b) {
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  int c = std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));  // unsigned bytes
  // Normalised to -1, 0 or 1.
  return (c > 0) - (c < 0);
}

int Map::classInit(Object* self, void* argument) {
  // The argument points at the comparison function; a missing pointer or function refuses the map.
  auto* compare = static_cast<const MapCompare*>(argument);
  if (!compare || !*compare) return 0;
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* m = static_cast<Map*>(self);
  // The sentinel points at itself everywhere and is black.
  m->sentinel = MapNode{nil(m), nil(m), nil(m), kMapBlack, 0, nullptr, nullptr};
  m->root = nil(m);
  m->compare = *compare;
  return 1;
}

void Map::classDestroy(Object* self) {
  auto* m = static_cast<Map*>(self);
  // Only the nodes are freed; keys and values stay with the caller.
  if (m->root) freeAll(m, [](MapNode*) {});
}

Map* mapNew(MapCompare compare) { return object_create<Map>(&compare); }

int mapCount(const Map* map) { return map ? map->count : 0; }

int mapInsert(Map* map, void* key, void* value) {
  if (!map) return 2;
  bool left = false;
  int32_t intKey = 0;
  MapNode* parent;
  if (intKeys(map)) {
    // An int map reads its key at once, so a null key is refused; the integer is cached in the
    // node.
    if (!key) return 2;
    intKey = *static_cast<const int32_t*>(key);
    parent = placeWith(map, IntOrder{intKey}, &left);
  } else {
    parent = placeWith(map, CustomOrder{map->compare, key}, &left);
  }
  // An equal key is already present: 2, before anything is allocated.
  if (!parent) return 2;
  auto* z = static_cast<MapNode*>(pool_alloc(POOL_FTA_APPLICATION, sizeof(MapNode)));
  if (!z) return 1;
  *z = MapNode{nil(map), nil(map), parent, kMapRed, intKey, key, value};
  if (parent == nil(map))
    map->root = z;
  else
    (left ? parent->left : parent->right) = z;
  // The new node becomes last when the tree was empty or when it hangs right of the old last, as
  // placeWith's fast path makes it.
  if (parent == nil(map) || (parent == map->last && !left)) map->last = z;
  insertFixup(map, z);
  ++map->count;
  return 0;
}

MapNode* mapFind(Map* map, const void* key) {
  if (!map) return nullptr;
  // Custom maps hand the key, null included, to the comparison; int maps refuse null.
  if (!intKeys(map)) return findWith(map, CustomOrder{map->compare, key});
  return key ? findWith(map, IntOrder{*static_cast<const int32_t*>(key)}) : nullptr;
}

int mapEntry(Map* map, MapNode* node, void** key, void** value) {
  // Outputs are cleared first, so a refusal leaves nulls.
  if (key) *key = nullptr;
  if (value) *value = nullptr;
  if (!map || !node) return 2;
  if (key) *key = node->key;
  if (value) *value = node->value;
  return 0;
}

int mapRemove(Map* map, MapNode* z) {
  if (!map || !z || z == nil(map) || map->count <= 0) return 2;
  // y is the node that leaves the tree: z itself, or z's successor whose entry moves into z.
  MapNode* y = z->left == nil(map) || z->right == nil(map) ? z : leftmost(map, z->right);
  // Removing the largest node itself: last becomes its predecessor, null when the map empties.
  if (y == z && z == map->last) map->last = outward(map, predecessor(map, z));
  if (y != z && y == map->last) map->last = z;  // the last entry moves into z
  // Walks about to visit z move to z's successor, looked up once for all of them.
  if (y == z) {
    MapNode* next = nullptr;
    for (MapWalk* w = map->walks; w; w = w->outer) {
      if (w->pending != z) continue;
      if (!next) next = outward(map, successor(map, z));
      w->pending = next;
    }
  }
  // y has at most one child; x is that child or the sentinel.
  MapNode* x = y->left != nil(map) ? y->left : y->right;
  x->parent = y->parent;  // may write the sentinel's parent: the fix-up reads it
  if (y->parent == nil(map))
    map->root = x;
  else if (y == y->parent->left)
    y->parent->left = x;
  else
    y->parent->right = x;
  // z takes y's entry, so walks that would visit y visit z instead, which now holds that entry.
  if (y != z) {
    z->intKey = y->intKey;
    z->key = y->key;
    z->value = y->value;
    for (MapWalk* w = map->walks; w; w = w->outer)
      if (w->pending == y) w->pending = z;
  }
  // Removing a black node shortens its paths by one black; the fix-up restores the balance
  // starting at x.
  if (y->colour == kMapBlack) removeFixup(map, x);
  // Resets the sentinel's parent, which the unlink may have written.
  nil(map)->parent = nil(map);
  pool_free(POOL_FTA_APPLICATION, y, sizeof(MapNode));
  --map->count;
  return 0;
}

int mapRemoveFreeKey(Map* map, MapNode* node) {
  if (!map || !node) return 2;
  void* key = node->key;  // a removal may copy another entry into the node
  int result = mapRemove(map, node);
  // Keys are key cells or 4-byte blocks; the cell store tells them apart.
  if (result == 0) keyCellRelease(key);
  return result;
}

int mapInsertInt(Map* map, int32_t key, void* value) {
  if (!map || !intKeys(map)) return 2;
  if (mapFindInt(map, key)) return 2;  // no cell taken for a key already present
  int32_t* cell = keyCellTake();
  // keyCellTake falls back to the pool, which may give null.
  if (!cell) return 1;
  *cell = key;
  int result = mapInsert(map, cell, value);
  // A refused insert hands the cell back.
  if (result != 0) keyCellRelease(cell);
  return result;
}

// The key's address is that of the local copy, which is used only during the search.
MapNode* mapFindInt(Map* map, int32_t key) { return map && intKeys(map) ? mapFind(map, &key) : nullptr; }

int mapRemoveInt(Map* map, int32_t key) {
  MapNode* node = mapFindInt(map, key);
  return node ? mapRemoveFreeKey(map, node) : 2;
}

// Leftmost node of the root; none for an empty map.
MapNode* mapFirst(Map* map) { return map && map->root != nil(map) ? leftmost(map, map->root) : nullptr; }

// The cached largest node, kept by mapInsert and mapRemove.
MapNode* mapLast(Map* map) { return map ? map->last : nullptr; }

MapNode* mapNext(Map* map, MapNode* node) {
  return map && node && node != nil(map) ? outward(map, successor(map, node)) : nullptr;
}

MapNode* mapPrev(Map* map, MapNode* node) {
  return map && node && node != nil(map) ? outward(map, predecessor(map, node)) : nullptr;
}

MapNode* mapFindNext(Map* map, MapNode* node, Filter* filter) {
  // No node starts at the first; a value passes when filterTest returns 0.
  for (MapNode* n = node ? mapNext(map, node) : mapFirst(map); n; n = mapNext(map, n))
    if (filterTest(filter, n->value) == 0) return n;
  return nullptr;
}

MapNode* mapFindPrev(Map* map, MapNode* node, Filter* filter) {
  for (MapNode* n = node ? mapPrev(map, node) : mapLast(map); n; n = mapPrev(map, n))
    if (filterTest(filter, n->value) == 0) return n;
  return nullptr;
}

bool mapContains(Map* map, MapNode* node) {
  if (!node) return false;
  // Walks the whole map in order, so the cost grows with its size; true only when the node is
  // still in this map.
  for (MapNode* n = mapFirst(map); n; n = mapNext(map, n))
    if (n == node) return true;
  return false;
}

int mapForEach(Map* map, MapEach fn, void* user) {
  // A missing map or function gives 1.
  if (!map || !fn) return 1;
  // The walk's next node is registered with the map: a removal that frees it, or moves its entry,
  // moves the walk along with it, so fn may remove anything.
  MapWalk walk{mapFirst(map), map->walks};
  map->walks = &walk;
  int result = 0;
  while (MapNode* n = walk.pending) {
    // pending moves on before fn sees n, so n is no longer the walk's next node if fn removes it.
    walk.pending = mapNext(map, n);
    if (fn(n->key, n->value, user) != 0) {
      result = 2;
      break;
    }
  }
  // Walks nest, so this one need not be at the head; the chain is searched for it.
  MapWalk** link = &map->walks;
  while (*link != &walk) link = &(*link)->outer;
  *link = walk.outer;
  return result;
}

int mapClear(Map* map) {
  if (!map) return 2;
  freeAll(map, [](MapNode*) {});
  return 0;
}

int mapClearFreeKeys(Map* map) {
  if (!map) return 2;
  // Nodes go with their keys released; values are untouched.
  freeAll(map, [](MapNode* n) { keyCellRelease(n->key); });
  return 0;
}

int mapClearDestroy(Map* map) {
  if (!map) return 2;
  freeAll(map, [](MapNode* n) {
    // The value is destroyed as an object, then its key is released.
    object_delete(static_cast<Object*>(n->value));
    keyCellRelease(n->key);
  });
  return 0;
}
