#pragma once
// Constant-time lookups of the channel database: the open repository of a kind (so that gets by id
// need no lookup by name), and the channels by number per list (TV, radio) and by their broadcast ids
// (original network id, transport stream id, service id). The repository tells the indexes of every
// record added or removed and of every load; a load, a removal and a renumbering leave them to be
// rebuilt at the next lookup. A record changed in place (a number or an id edited
// through a reference) is found under its new key after the next channel save, and never under its
// old one: every hit is checked against the record. Where several channels share a key, the one with
// the lowest id answers. All of it runs under the store lock.
#include <cstdint>
#include <unordered_map>

#include "runtime/pool_allocator.h"
#include "store/records/repository.h"

// Remembers the open repository of one kind.
class KindHandle : public RecordIndex {
 public:
  explicit KindHandle(const char* name) : name_(name) {}
  // The open repository, opened with `open` when needed (store lock held); null when it cannot be.
  Repository* repository(int (*open)());
  void added(Reference*) override {}
  void removed(Reference*) override {}
  void reset() override;

 protected:
  virtual void rebuild(Repository*) {}
  bool stale_ = true;
  Repository* repo_ = nullptr;
  const char* name_;
};

class ChannelIndex : public KindHandle {
 public:
  ChannelIndex() : KindHandle("Channel") {}
  // The stored Reference of the channel, or null (store lock held, repository open through `open`).
  Reference* byNumber(int (*open)(), bool radio, uint16_t number);
  Reference* byIds(int (*open)(), uint16_t networkId, uint16_t transportStreamId, uint16_t serviceId);
  void added(Reference* stored) override;
  void removed(Reference* stored) override;
  void reset() override;
  // Rebuilt at the next lookup (after a renumbering or a save that may follow edits in place).
  void invalidate() { stale_ = true; }

 private:
  template <class K>
  using RefMap = std::unordered_map<K, Reference*, std::hash<K>, std::equal_to<K>,
                                    PoolAllocator<std::pair<const K, Reference*>, POOL_FTA_APPLICATION>>;
  void rebuild(Repository* repo) override;
  bool insert(Reference* stored);
  template <class K, class KeyOf>
  Reference* find(int (*open)(), RefMap<K>& map, K key, KeyOf keyOf);

  RefMap<uint16_t> numbers_[2];  // TV, radio
  RefMap<uint64_t> ids_;
};

// The indexes of the channel database's kinds.
ChannelIndex& channelIndex();
KindHandle& transportHandle();
