/*
 * Gives objects shared ownership: each Reference holds a target and a pointer to a count cell
 * shared by every Reference to that target. Building a Reference from a plain object takes a fresh
 * cell set to 1, and building one from another Reference adds 1 to that cell and shares its
 * target. Destroying a Reference subtracts 1, and the one that takes the count from 1 to 0 returns
 * the cell and deletes the target. Cells come from a fixed array under a spin lock, or from the
 * pool once the array is full.
 */
#include <atomic>
#include <cstdio>
#include <mutex>

#include "runtime/object.h"
#include "runtime/pool.h"
#include "runtime/spin_lock.h"

namespace {

// The count-cell store: 8192 cells with in-use flags and a rotating search position. When every cell
// is taken, a 4-byte block of pool POOL_FTA_APPLICATION serves instead.
constexpr int kCells = 8192;
struct CellStore {
  SpinLock lock;
  int32_t cells[kCells] = {};
  bool used[kCells] = {};
  int position = 0;
  int inUse = 0;
};
CellStore g_cells;

// Scans each slot at most once, starting at the rotating position, so a full array costs one whole
// pass under the lock before the pool is used; the cell it returns already counts its first
// reference.
int32_t* takeCell() {
  {
    std::lock_guard guard(g_cells.lock);
    int start = g_cells.position;
    int i = start;
    do {
      if (!g_cells.used[i]) {
        g_cells.used[i] = true;
        ++g_cells.inUse;
        // The next search starts just past this cell, wrapping, so taking cell 8191 sets position
        // 0.
        g_cells.position = (i + 1) % kCells;
        g_cells.cells[i] = 1;
        return &g_cells.cells[i];
      }
      i = (i + 1) % kCells;
    } while (i != start);
  }
  int32_t* cell = static_cast<int32_t*>(pool_alloc(POOL_FTA_APPLICATION, sizeof(int32_t)));
  if (cell) *cell = 1;
  return cell;
}

void releaseCell(int32_t* cell) {
  // The address alone tells array cells from pool blocks, so nothing beside the count records
  // where a cell came from.
  if (cell >= g_cells.cells && cell < g_cells.cells + kCells) {
    std::lock_guard guard(g_cells.lock);
    int index = static_cast<int>(cell - g_cells.cells);
    g_cells.used[index] = false;
    --g_cells.inUse;
    // Pointing the search at the freed cell lets the next takeCell reuse it first.
    g_cells.position = index;
  } else {
    pool_free(POOL_FTA_APPLICATION, cell, sizeof(int32_t));
  }
}

// Counts are shared between tasks; every change is atomic. Returns the value before the decrement.
int32_t decrement(int32_t* cell) { return std::atomic_ref<int32_t>(*cell).fetch_sub(1, std::memory_order_acq_rel); }

}  // namespace

int Reference::classInit(Object* self, void* source) {
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* ref = static_cast<Reference*>(self);
  auto* src = static_cast<Object*>(source);
  if (!src) return 0;
  if (src->classId == kClassId) {
    auto* other = static_cast<Reference*>(src);
    if (!other->target || !other->count) return 0;
    // The source Reference still holds its own share, so the count cannot reach zero while it is
    // copied.
    std::atomic_ref<int32_t>(*other->count).fetch_add(1, std::memory_order_relaxed);
    ref->target = other->target;
    ref->count = other->count;
    return 1;
  }
  if (src->size == 0) {
    // Built in place: the last reference could not free it.
    std::printf("\n\t[OBJECT] reference_new: object of class %u was built in place, not referenced\n",
                static_cast<unsigned>(src->classId));
    return 0;
  }
  ref->count = takeCell();
  if (!ref->count) return 0;
  ref->target = src;
  return 1;
}

void Reference::classDestroy(Object* self) {
  auto* ref = static_cast<Reference*>(self);
  if (ref->target && ref->count) {
    // fetch_sub returns the old value, so 1 means this was the last reference.
    if (decrement(ref->count) == 1) {
      releaseCell(ref->count);
      object_delete(ref->target);
    }
  }
  ref->target = nullptr;
  ref->count = nullptr;
}

Reference* reference_new(Object* target) { return object_create<Reference>(target); }

void reference_release(Reference* reference) { object_delete(reference); }

Object* reference_detach(Reference* reference) {
  if (!reference || !reference->target || !reference->count) return nullptr;
  Object* target = reference->target;
  // Gives up this share without deleting the target, which goes back to the caller; the cell is
  // returned only when this was the last share.
  if (decrement(reference->count) == 1) releaseCell(reference->count);
  reference->target = nullptr;
  reference->count = nullptr;
  return target;
}

// Counts array cells only; cells taken from the pool are not included.
int reference_freeCells() {
  std::lock_guard guard(g_cells.lock);
  return kCells - g_cells.inUse;
}
