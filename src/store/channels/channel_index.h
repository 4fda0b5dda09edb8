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
#include <vector>

#include "runtime/pool_allocator.h"
#include "store/channels/records.h"
#include "store/records/repository.h"

// Remembers the open repository of one kind.
class KindHandle : public RecordIndex {
 public:
  explicit KindHandle(const char* name) : name_(name) {}
  // The open repository, opened with `open` when needed (store lock held); null when it cannot be.
  Repository* repository(int (*open)()) { return stale_ ? reopen(open) : repo_; }
  void added(Reference*) override {}
  void removed(Reference*) override {}
  void reset() override;

 protected:
  virtual void rebuild(Repository*) {}
  Repository* reopen(int (*open)());
  bool stale_ = true;
  Repository* repo_ = nullptr;
  const char* name_;
};

class ChannelIndex : public KindHandle {
 public:
  ChannelIndex() : KindHandle("Channel") {}
  // The stored Reference of the channel, or null (store lock held, repository open through `open`).
  Reference* byNumber(int (*open)(), bool radio, uint16_t number) {
    const NumberTable& table = numbers_[radio ? 1 : 0];
    return find(
        open, [&] { return number < table.size() ? table[number] : nullptr; },
        [=](const Channel& c) { return c.number == number && c.radio == radio; });
  }
  Reference* byIds(int (*open)(), uint16_t networkId, uint16_t transportStreamId, uint16_t serviceId) {
    uint64_t key = idsKey(networkId, transportStreamId, serviceId);
    return find(
        open,
        [&]() -> Reference* {
          auto it = ids_.find(key);
          return it == ids_.end() ? nullptr : it->second;
        },
        [=](const Channel& c) { return idsOf(c) == key; });
  }
  static uint64_t idsKey(uint16_t networkId, uint16_t transportStreamId, uint16_t serviceId) {
    return uint64_t{networkId} << 32 | uint64_t{transportStreamId} << 16 | serviceId;
  }
  static uint64_t idsOf(const Channel& c) {
    return idsKey(c.originalNetworkId, c.originalTransportStreamId, c.serviceId);
  }
  void added(Reference* stored) override;
  void removed(Reference* stored) override;
  void reset() override;
  // Rebuilt at the next lookup (after a renumbering or a save that may follow edits in place).
  void invalidate() { stale_ = true; }

 private:
  using IdsMap = std::unordered_map<uint64_t, Reference*, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                    PoolAllocator<std::pair<const uint64_t, Reference*>, POOL_FTA_APPLICATION>>;
  // Indexed by the number itself: numbers are few and dense, and a lookup is one bounds check and
  // one load. Null where no channel has the number.
  using NumberTable = std::vector<Reference*, PoolAllocator<Reference*, POOL_FTA_APPLICATION>>;
  void rebuild(Repository* repo) override;
  bool insert(Reference* stored);
  // A hit is checked against the record: one changed in place since the index was built rebuilds it.
  template <class Lookup, class Matches>
  Reference* find(int (*open)(), Lookup lookup, Matches matches) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!repository(open)) return nullptr;
      Reference* hit = lookup();
      if (!hit) return nullptr;
      if (matches(*static_cast<const Channel*>(hit->target))) return hit;
      stale_ = true;
    }
    return nullptr;
  }

  NumberTable numbers_[2];  // TV, radio
  IdsMap ids_;
};

// The indexes of the channel database's kinds.
extern ChannelIndex g_channelIndex;
extern KindHandle g_transportHandle;
inline ChannelIndex& channelIndex() { return g_channelIndex; }
inline KindHandle& transportHandle() { return g_transportHandle; }
