#include "store/channels/channel_index.h"

#include <new>

#include "store/channels/records.h"

namespace {

const Channel& channelOf(const Reference* stored) { return *static_cast<const Channel*>(stored->target); }

// Keeps the entry with the lowest id under a key.
void keepLowest(Reference*& slot, Reference* stored) {
  if (!slot || slot->target->serial > stored->target->serial) slot = stored;
}

}  // namespace

ChannelIndex g_channelIndex;
KindHandle g_transportHandle("Transport");

Repository* KindHandle::reopen(int (*open)()) {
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
    NumberTable& table = numbers_[c.radio ? 1 : 0];
    if (c.number >= table.size()) table.resize(size_t{c.number} + 1);
    keepLowest(table[c.number], stored);
    keepLowest(ids_.try_emplace(ChannelIndex::idsOf(c)).first->second, stored);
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
