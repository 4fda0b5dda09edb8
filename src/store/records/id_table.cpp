/*
 * Keeps a power-of-two block of id/reference slots, probed linearly from home(). put grows the
 * block before it would pass half full, and grow rehashes every entry into the new block through
 * locate. erase closes gaps by backward shifting, so locate can always stop at the first free
 * slot. An empty table allocates nothing until the first put.
 */
#include "store/records/id_table.h"

#include <cstring>

#include "runtime/pool.h"

namespace {

constexpr uint32_t kFirstCapacity = 64;
constexpr uint32_t kMaxCapacity = uint32_t{1} << 24;  // 256 MiB of slots: far past the pools' limit

int32_t blockSize(uint32_t capacity, size_t slot) { return static_cast<int32_t>(capacity * slot); }

// The exponent of the smallest power of two not below capacity: 64 gives 6.
int bitsOf(uint32_t capacity) {
  int bits = 0;
  while ((uint32_t{1} << bits) < capacity) ++bits;
  return bits;
}

}  // namespace

IdTable::~IdTable() {
  if (slots_) pool_free(POOL_FTA_APPLICATION, slots_, blockSize(mask_ + 1, sizeof(Slot)));
}

uint32_t IdTable::locate(uint32_t id) const {
  uint32_t i = home(id);
  while (slots_[i].ref && slots_[i].id != id) i = (i + 1) & mask_;
  return i;
}

bool IdTable::grow() {
  uint32_t capacity = slots_ ? (mask_ + 1) * 2 : kFirstCapacity;
  if (capacity > kMaxCapacity) return false;
  auto* fresh = static_cast<Slot*>(pool_allocZeroed(POOL_FTA_APPLICATION, blockSize(capacity, sizeof(Slot))));
  if (!fresh) return false;
  Slot* old = slots_;
  uint32_t oldCapacity = slots_ ? mask_ + 1 : 0;
  // slots_, mask_ and shift_ are switched before the rehash because locate and home read them.
  slots_ = fresh;
  mask_ = capacity - 1;
  // For 64 slots: 32 - (6 - 3) = 29, so home keeps the top 3 hash bits and picks one of 8 groups.
  shift_ = static_cast<uint32_t>(32 - (bitsOf(capacity) - 3));
  for (uint32_t i = 0; i < oldCapacity; ++i)
    if (old[i].ref) slots_[locate(old[i].id)] = old[i];
  if (old) pool_free(POOL_FTA_APPLICATION, old, blockSize(oldCapacity, sizeof(Slot)));
  return true;
}

bool IdTable::put(uint32_t id, Reference* ref) {
  if (!ref) return false;
  uint32_t at = 0;
  if (slots_) {
    at = locate(id);
    if (slots_[at].ref) {
      slots_[at].ref = ref;
      return true;
    }
  }
  // Keeps the table at most half full: 64 slots take a 32nd entry ((31 + 1) * 2 = 64), but the
  // 33rd grows them to 128; an empty table counts as capacity 0 and grows to 64.
  if ((count_ + 1) * 2 > (slots_ ? mask_ + 1 : 0)) {
    if (!grow()) return false;
    // The block changed, so the slot is found again.
    at = locate(id);
  }
  slots_[at] = Slot{id, ref};
  ++count_;
  return true;
}

Reference* IdTable::find(uint32_t id) const {
  // A zero count also covers a table that has no block yet.
  if (!count_) return nullptr;
  return slots_[locate(id)].ref;
}

void IdTable::erase(uint32_t id) {
  if (!count_) return;
  uint32_t i = locate(id);
  if (!slots_[i].ref) return;
  // Backward shift: each later entry of the run moves into the gap when its home slot does not lie
  // between the gap and itself, so every probe still finds its entry without markers.
  for (uint32_t j = (i + 1) & mask_; slots_[j].ref; j = (j + 1) & mask_) {
    uint32_t h = home(slots_[j].id);
    // Example with 64 slots: with the gap at 10, an entry at 12 with home 9 gives 3 >= 2, so it
    // moves to 10 and the gap moves to 12; an entry at 11 with home 11 gives 0 < 1 and stays.
    if (((j - h) & mask_) >= ((j - i) & mask_)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{0, nullptr};
  --count_;
}

void IdTable::clear() {
  if (count_) std::memset(slots_, 0, static_cast<size_t>(mask_ + 1) * sizeof(Slot));
  count_ = 0;
}
