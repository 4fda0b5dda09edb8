#pragma once
// Record id -> the stored Reference, beside a repository's ordered map so that gets answer in
// constant time: one block of slots, open addressing with linear probing, at most half full, so a
// load of thousands of records makes a handful of allocations instead of one per record. The block
// is charged to POOL_FTA_APPLICATION. Not locked: the repository's guard (the store lock) covers it.
#include <cstdint>

class Reference;

class IdTable {
 public:
  IdTable() = default;
  ~IdTable();
  IdTable(const IdTable&) = delete;
  IdTable& operator=(const IdTable&) = delete;

  // Enters (or replaces) the reference under the id; false, and no change, when the table cannot grow.
  bool put(uint32_t id, Reference* ref);
  void erase(uint32_t id);
  Reference* find(uint32_t id) const;
  void clear();  // keeps the block for the next load
  uint32_t count() const { return count_; }

 private:
  struct Slot {
    uint32_t id;
    Reference* ref;  // null: free
  };
  // Runs of eight consecutive ids share a home group of eight slots (records come and are looked up
  // in id order: neighbours in memory); multiplicative hashing of the rest picks the group.
  uint32_t home(uint32_t id) const { return ((id >> 3) * 2654435769u) >> shift_ << 3 | (id & 7); }
  // The slot holding the id, or the free slot where the probe for it ends.
  uint32_t locate(uint32_t id) const;
  bool grow();

  Slot* slots_ = nullptr;
  uint32_t mask_ = 0;   // capacity - 1; the capacity is a power of two
  uint32_t shift_ = 0;  // 32 - log2(capacity / 8)
  uint32_t count_ = 0;
};
