#include "store/channels/channel_index.h"

#include <new>

#include "store/channels/records.h"

namespace {

const Channel& channelOf(const Reference* stored) { return *static_cast<const Channel*>(stored->target); }

uint64_t idsKey(uint16_t networkId, uint16_t transportStreamId, uint16_t serviceId) {
  return uint64_t{networkId} << 32 | uint64_t{transportStreamId} << 16 | serviceId;
}

uint64_t idsOf(const Channel& c) { return idsKey(c.originalNetworkId, c.originalTransportStreamId, c.serviceId); }

// Keeps the entry with the lowest id under a key.
template <class M, class K>
void keepLowest(M& map, K key, Reference* stored) {
  auto [it, inserted] = map.try_emplace(key, stored);
  if (!inserted && it->second->target->serial > stored->target->serial) it->second = stored;
}

}  // namespace

Repository* KindHandle::repository(int (*open)()) {
  if (!stale_) return repo_;
  if (!open || !open()) return nullptr;
  repo_ = repositoryFind(name_);
  if (!repo_) return nullptr;
  stale_ = false;
  rebuild(repo_);
  return stale_ ? nullptr : repo_;
}

void KindHandle::reset() {
  stale_ = true;
  repo_ = nullptr;
}

bool ChannelIndex::insert(Reference* stored) {
  const Channel& c = channelOf(stored);
  try {
    keepLowest(numbers_[c.radio ? 1 : 0], c.number, stored);
    keepLowest(ids_, idsOf(c), stored);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ChannelIndex::rebuild(Repository* repo) {
  for (auto& m : numbers_) m.clear();
  ids_.clear();
  for (MapNode* node = mapFirst(repo->records); node; node = mapNext(repo->records, node))
    if (!insert(static_cast<Reference*>(node->value))) {
      stale_ = true;  // out of memory: lookups fail until a rebuild succeeds
      return;
    }
}

void ChannelIndex::added(Reference* stored) {
  if (!stale_ && !insert(stored)) stale_ = true;
}

// An entry may be left for the record under a key it has since left in place, and another channel
// may share its key: the next lookup rebuilds, so no entry outlives its record.
void ChannelIndex::removed(Reference*) { stale_ = true; }

void ChannelIndex::reset() {
  KindHandle::reset();
  for (auto& m : numbers_) m.clear();
  ids_.clear();
}

template <class K, class KeyOf>
Reference* ChannelIndex::find(int (*open)(), RefMap<K>& map, K key, KeyOf keyOf) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!repository(open)) return nullptr;
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    if (keyOf(channelOf(it->second)) == key) return it->second;
    stale_ = true;  // changed in place since the index was built
  }
  return nullptr;
}

Reference* ChannelIndex::byNumber(int (*open)(), bool radio, uint16_t number) {
  int list = radio ? 1 : 0;
  // The list is part of the key: a channel moved to the other list is stale in this one.
  return find(open, numbers_[list], number, [list](const Channel& c) -> uint16_t {
    return (c.radio ? 1 : 0) == list ? c.number : static_cast<uint16_t>(c.number + 1);
  });
}

Reference* ChannelIndex::byIds(int (*open)(), uint16_t networkId, uint16_t transportStreamId, uint16_t serviceId) {
  return find(open, ids_, idsKey(networkId, transportStreamId, serviceId), idsOf);
}
