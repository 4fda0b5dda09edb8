/*
 * Computes and applies channel renumberings through the provider's writable channel copies.
 * moveNumbers only works out a map of new numbers from a plain list. applyNumbers writes such a
 * map back in one walk over the provider's rows. The public steps read the rows with chmanRows,
 * get a map, apply it, and either set the satellite filter back (move and renumber) or reload the
 * provider (swap), so that the view shows the new numbers.
 */
#include "app/chman/chman_numbers.h"

#include <map>

#include "app/channelbar/chman_provider.h"
#include "gui/tables/table_edit.h"
#include "store/channels/channel_db.h"
#include "store/containers/list.h"

namespace {

// Null at the last row, so each `for` over the rows stops there.
TablePos after(ChManTableProvider* p, TablePos pos) { return p->hasNext(pos) ? p->next(pos) : nullptr; }

// Gives the channels their new working numbers: one walk over the rows, copying each changed one.
void applyNumbers(ChManTableProvider* p, const Renumbering& numbers) {
  // An empty map ends here, so no row gets a private copy.
  if (numbers.empty()) return;
  for (TablePos pos = p->first(); pos; pos = after(p, pos)) {
    const auto it = numbers.find(providerRecordId(p, pos));
    if (it == numbers.end()) continue;
    Object* record = nullptr;
    // The writing call may hand back a new position for the copied row, and the walk goes on from
    // there.
    if (!providerRecordForWriting(p, pos, &record, &pos)) continue;
    if (auto* c = object_as<Channel>(record)) c->firstNumber = uint16_t(it->second);
  }
}

uint32_t satelliteOf(const Channel* c) {
  RecordRef<Transport> t = transportOfChannel(c);
  return t ? t->satelliteId : 0;
}

// Takes the ids filed under number n out of the map.
std::vector<uint32_t> takeAt(std::map<int32_t, std::vector<uint32_t>>& at, int32_t n) {
  std::vector<uint32_t> out;
  if (auto it = at.find(n); it != at.end()) {
    out = std::move(it->second);
    at.erase(it);
  }
  return out;
}

}  // namespace

// Example, moving A in A1 B2 C3 D5 to 3: the target is held, so B goes to 1 and C to 2, then A
// takes 3. Moving D to 2 instead pushes B to 3 and C to 4, and stops at the free 4.
Renumbering moveNumbers(const std::vector<NumberedChannel>& list, uint32_t id, int32_t target, bool closeGaps) {
  std::unordered_map<uint32_t, int32_t> now;
  std::map<int32_t, std::vector<uint32_t>> at;  // the other channels by number
  int32_t old = -1;
  for (const NumberedChannel& c : list) {
    now[c.id] = c.number;
    if (c.id == id)
      old = c.number;
    else
      at[c.number].push_back(c.id);
  }
  // An id that is not listed, an unchanged number and a target of 0 or below all give an empty
  // map.
  if (old < 0 || target == old || target <= 0) return {};
  // Going up to a free target without closeGaps, nothing shifts and the old number is left empty.
  // Otherwise the shift stops at the first gap above the old number.
  if (target > old && (at.count(target) || closeGaps))
    for (int32_t k = old + 1; k <= target; ++k) {
      std::vector<uint32_t> run = takeAt(at, k);
      if (run.empty()) break;
      for (uint32_t m : run) now[m] = k - 1;
      // The shifted run is filed under its new number, so `at` keeps matching `now`.
      auto& below = at[k - 1];
      below.insert(below.end(), run.begin(), run.end());
    }
  now[id] = target;
  std::vector<uint32_t> moving = takeAt(at, target);
  // Channels that share a number move up together, and the chain stops at the first free number.
  for (int32_t k = target + 1; !moving.empty(); ++k) {
    std::vector<uint32_t> next = takeAt(at, k);
    for (uint32_t m : moving) now[m] = k;
    moving = std::move(next);
  }
  Renumbering out;
  // Only channels whose number changed go into the result.
  for (const NumberedChannel& c : list)
    if (now[c.id] != c.number) out[c.id] = now[c.id];
  return out;
}

std::vector<NumberedChannel> chmanRows(ChManTableProvider* p) {
  std::vector<NumberedChannel> out;
  for (TablePos pos = p->first(); pos; pos = after(p, pos)) {
    int32_t number = 0;
    // A row whose number cannot be read counts as 0.
    p->getNumber(pos, 0, kChManWorkingNumber, &number);
    out.push_back({providerRecordId(p, pos), number});
  }
  return out;
}

int32_t chmanWorkingNumber(ChManTableProvider* p, uint32_t id) {
  int32_t number = 0;
  TablePos pos = chmanFind(p, id);
  return pos && p->getNumber(pos, 0, kChManWorkingNumber, &number) ? number : 0;
}

Channel* chmanWritable(ChManTableProvider* p, uint32_t id) {
  Object* record = nullptr;
  TablePos pos = chmanFind(p, id);
  return pos && providerRecordForWriting(p, pos, &record) ? object_as<Channel>(record) : nullptr;
}

// With the filter lifted, moveNumbers sees every channel of the kind, so a number hidden by the
// filter is not taken for a gap.
void chmanMove(ChManTableProvider* p, uint32_t id, int32_t target, bool closeGaps) {
  const int32_t satellite = p->satellite;
  if (satellite != kAllSatellitesFilter) chmanSetFilter(p, p->radio, p->groups, kAllSatellitesFilter);
  applyNumbers(p, moveNumbers(chmanRows(p), id, target, closeGaps));
  chmanSetFilter(p, p->radio, p->groups, satellite);
}

// A shown channel on the target swaps numbers at once. Otherwise, under a filter, every database
// channel is checked by its edited copy's number when it has one. Unfiltered, the channel takes
// the number without any check.
SwapResult chmanSwap(ChManTableProvider* p, uint32_t id, int32_t target) {
  const int32_t old = chmanWorkingNumber(p, id);
  for (const NumberedChannel& c : chmanRows(p))
    if (c.id != id && c.number == target) {
      applyNumbers(p, Renumbering{{id, target}, {c.id, old}});
      chmanReload(p);
      return SwapResult::done;
    }
  if (p->satellite != kAllSatellitesFilter) {
    // A holder elsewhere in the database (working numbers, either list) must share the satellite.
    RecordRef<Channel> edited = channelById(id);
    const uint32_t own = edited ? satelliteOf(edited.get()) : 0;
    bool refused = false;
    if (List* all = Records<Channel>::list()) {
      {
        ListWalk walk(all);
        for (ListValue v; walk.next(&v) && !refused;) {
          const Channel* c = listValueAs<Channel>(v);
          if (!c || c->serial == id) continue;
          const TableDataChange* change = providerChange(p, c->serial);
          const Channel* now = change && change->record ? object_as<Channel>(change->record) : c;
          refused = now && now->firstNumber == target && satelliteOf(c) != own;
        }
      }
      // The walk ends with its scope before the list and its values are released.
      clearAndDestroy(all);
      object_delete(all);
    }
    if (refused) return SwapResult::refused;
  }
  applyNumbers(p, Renumbering{{id, target}});
  chmanReload(p);
  return SwapResult::done;
}

void chmanRenumberBy(ChManTableProvider* p, int32_t code, int32_t viewCode) {
  const int32_t radio = p->radio, satellite = p->satellite;
  const uint32_t groups = p->groups;
  // The sort code is set before the filter calls, so the rows read afterwards come in that order.
  p->sortCode = code;
  for (int32_t kind : {radio, 1 - radio}) {
    chmanSetFilter(p, kind, groups, kAllSatellitesFilter);
    Renumbering numbers;
    int32_t n = 0;
    for (const NumberedChannel& c : chmanRows(p))
      if (c.number != ++n) numbers[c.id] = n;
    applyNumbers(p, numbers);
  }
  // The view order is restored before the last filter call, so the shown list comes back sorted as
  // before.
  p->sortCode = viewCode;
  chmanSetFilter(p, radio, groups, satellite);
}
