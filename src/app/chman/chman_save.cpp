#include "app/chman/chman_save.h"

#include <utility>
#include <vector>

#include "app/channelbar/chman_provider.h"
#include "broadcast/tv/tv_control.h"
#include "gui/tables/table_edit.h"
#include "store/channels/channel_db.h"
#include "store/channels/filters.h"
#include "store/containers/list.h"
#include "store/containers/map.h"

namespace {

// The ids of the channels that pass the filter (taken over; null: every channel).
std::vector<uint32_t> channelIds(Filter* filter) {
  std::vector<uint32_t> ids;
  if (List* list = Records<Channel>::list(filter, 0)) {
    {
      ListWalk walk(list);
      for (ListValue v; walk.next(&v);)
        if (const Channel* c = listValueAs<Channel>(v)) ids.push_back(c->serial);
    }
    clearAndDestroy(list);
    object_delete(list);
  }
  object_delete(filter);
  return ids;
}

int removeChannels(const std::vector<uint32_t>& ids) {
  int removed = 0;
  for (uint32_t id : ids)
    if (RecordRef<Channel> c = channelById(id)) removed += channelRemove(const_cast<Channel*>(c.get())) ? 1 : 0;
  return removed;
}

}  // namespace

int chmanCommit(ChManTableProvider* p) {
  if (!p) return 0;
  // The copies take their working numbers as channel numbers; given back when the save fails.
  std::vector<std::pair<Channel*, uint16_t>> before;
  if (p->changes)
    for (MapNode* node = mapFirst(p->changes); node; node = mapNext(p->changes, node)) {
      auto* change = static_cast<TableDataChange*>(node->value);
      if (auto* c = change->type != kChangeDeleted ? object_as<Channel>(change->record) : nullptr) {
        before.emplace_back(c, c->number);
        c->number = c->firstNumber;
      }
    }
  if (providerChangeCount(p) > 0 && !providerCommit(p)) {
    for (auto& [c, number] : before) c->number = number;
    return 0;
  }
  std::vector<uint32_t> marked;
  for (MapNode* node = mapFirst(p->marked); node; node = mapNext(p->marked, node))
    marked.push_back(uint32_t(node->intKey));
  removeChannels(marked);
  mapClearFreeKeys(p->marked);
  const int saved = chmanSaveDatabase();
  chmanReload(p);
  return saved;
}

void chmanDiscard(ChManTableProvider* p) {
  if (!p) return;
  providerDiscardChanges(p);
  mapClearFreeKeys(p->marked);
  chmanReload(p);
}

int chmanSaveDatabase() {
  const int saved = channelSave(1);
  // The lists are rebuilt in the new order; the channel on air stays the current one, so that
  // channel up and down go on from it (the rebuild alone would point at the first channel).
  RecordRef<Channel> onAir = tvCurrentChannel();
  const uint32_t id = onAir ? onAir->serial : 0;
  const int mode = tvMode();
  tvRefreshLists();
  for (int i = 0, n = tvListSize(mode); id && i < n; ++i)
    if (RecordRef<Channel> c = tvListAt(mode, i); c && c->serial == id) {
      tvSetPosition(i, mode);
      break;
    }
  return saved;
}

int chmanDeleteGroup(uint32_t id, ChManGroup group) {
  RecordRef<Channel> c = channelById(id);
  if (!c) return 0;
  RecordRef<Transport> t = transportOfChannel(c.get());
  Filter* filter = nullptr;
  if (group == ChManGroup::transport) {
    if (!t) return 0;
    filter = channelFilterTransport(t->serial);
  } else if (group == ChManGroup::satellite) {
    if (!t) return 0;
    filter = channelFilterSatellite(int32_t(t->satelliteId));
  }
  if (group != ChManGroup::all && !filter) return 0;
  return removeChannels(channelIds(filter));
}
