/*
 * Builds the rows of a channel table. A composite filter for kind, favourite groups, satellite and
 * an optional caller filter picks References from the store or from a list the caller gave.
 * withChanges then puts pending copies in place and drops deleted rows, the result is sorted and
 * handed to the list provider, and added records are inserted last. Cells are read through
 * getValue and getNumber. Writes reach only the table's private copy, except deletion marks, which
 * live in the provider's own map keyed by channel serial. chmanSetFilter, chmanSort and
 * chmanReload each list the rows again.
 */
#include "app/channelbar/chman_provider.h"

#include <algorithm>
#include <string>
#include <vector>

#include "broadcast/tv/tv_internal.h"
#include "gui/tables/table_edit.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "runtime/text/utf8.h"
#include "store/channels/channel_db.h"
#include "store/channels/filters.h"
#include "store/channels/records.h"
#include "store/containers/list.h"
#include "store/containers/map.h"
#include "store/records/record_kind.h"

namespace {

constexpr int32_t kIconDeleted = 1, kIconLockedCell = 2, kIconSkipped = 3, kIconFree = 51, kIconScrambled = 52;

Channel* channelAt(TableDataProvider* p, TablePos pos, int32_t offset) {
  Object* record = nullptr;
  // Null when the position holds no record or the record is not a Channel.
  return p->getRecord(pos, offset, &record) ? object_as<Channel>(record) : nullptr;
}

// The row holds the table's private copy of the record (so it may be written).
bool isCopy(ChManTableProvider* p, const Channel* c) {
  // A row counts as a copy only when a pending change for this serial holds a record whose target
  // is this very object.
  TableDataChange* change = providerChange(p, c->serial);
  return change && change->record && change->record->target == c;
}

// kSortById returns no comparator, so chmanReload keeps the listing order. Any code not listed
// here, including kSortByWorkingNumber (the default sortCode), uses
// channelCompareRadioFirstNumber.
ListCompare compareOf(int32_t code) {
  switch (code) {
    case kSortByNumber:
      return channelCompareRadioNumber;
    case kSortByName:
      return channelCompareName;
    case kSortFreeFirst:
      return channelCompareScrambled;
    case kSortByFrequency:
      return channelCompareFrequency;
    case kSortById:
      return nullptr;
    default:
      return channelCompareRadioFirstNumber;
  }
}

void destroyMembers(ChManTableProvider* p) {
  if (!p->filter) return;
  // The members are collected first so they can still be reached after the filter itself is
  // deleted.
  std::vector<Object*> members;
  {
    ListWalk walk(p->filter->members);
    for (ListValue v; walk.next(&v);) members.push_back(static_cast<Object*>(v));
  }
  object_delete(p->filter);
  p->filter = nullptr;
  // extra is kept because the next buildFilter adds it again; it is deleted only in classDestroy.
  for (Object* m : members)
    if (m != p->extra) object_delete(m);
}

bool buildFilter(ChManTableProvider* p) {
  destroyMembers(p);
  if (!(p->filter = compositeFilterNew())) return false;
  // The group mask is cut to its low 8 bits, so groups 0x105 filters as 0x05. If any member can't
  // be made, false is returned: classInit then fails and chmanSetFilter skips the reload.
  for (Filter* f : {channelFilterRadio(p->radio != 0), channelFilterFavourites(uint8_t(p->groups)),
                    channelFilterSatellite(p->satellite)}) {
    if (!f) return false;
    addFilter(p->filter, f);
  }
  if (p->extra) addFilter(p->filter, p->extra);
  return true;
}

// The caller's list (its References shared) or the store's channels, through the filter.
List* listRows(ChManTableProvider* p) {
  // With no given list, the store lists the filtered Channel records directly.
  if (!p->given) return Records<Channel>::list(p->filter, 0);
  List* out = linkedListNew();
  if (!out) return nullptr;
  ListWalk walk(p->given);
  for (ListValue v; walk.next(&v);) {
    auto* ref = object_as<Reference>(static_cast<Object*>(v));
    // filterTest returns 0 for a passing reference. Each passing one gets its own new Reference,
    // so the given list keeps its own.
    if (!ref || filterTest(p->filter, ref) != 0) continue;
    Reference* copy = reference_new(ref);
    if (copy && append(out, copy) != 0) reference_release(copy);  // 0: appended
  }
  return out;
}

// 1 when the id is a key of the map, 0 when it is not or when there is no map.
int32_t marks(Map* m, uint32_t id) { return m && mapFindInt(m, int32_t(id)) ? 1 : 0; }

}  // namespace

int ChManTableProvider::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, const_cast<RecordKind*>(&kindOf<Channel>()), kClassId)) return 0;
  auto* p = static_cast<ChManTableProvider*>(self);
  ChManProviderRecord none;
  // A null argument takes the defaults: TV channels, every group, every satellite, no given list
  // and no extra filter.
  const auto& r = argument ? *static_cast<ChManProviderRecord*>(argument) : none;
  p->radio = r.radio;
  p->groups = r.groups;
  p->satellite = r.satellite;
  p->followTv = r.followTv;
  // The given list and the extra filter are taken over; classDestroy destroys both.
  p->given = r.channels;
  p->extra = r.extra;
  // The mark map must exist before the first reload, because reading the Delete column looks into
  // it.
  if (!(p->marked = mapNew(mapCompareInt)) || !buildFilter(p)) return 0;
  chmanReload(p);
  return 1;
}

void ChManTableProvider::classDestroy(Object* self) {
  auto* p = static_cast<ChManTableProvider*>(self);
  destroyMembers(p);
  object_delete(p->extra);
  // The given list's References are destroyed with it, then the list itself.
  if (p->given) clearAndDestroy(p->given), object_delete(p->given);
  if (p->marked) {
    mapClearFreeKeys(p->marked);
    object_delete(p->marked);
  }
}

ChManTableProvider* chmanProviderNew(const ChManProviderRecord& record) {
  return object_create<ChManTableProvider>(const_cast<ChManProviderRecord*>(&record));
}

namespace {

// The listed rows with the pending changes in place: a modified record's row shows its copy, a
// deleted record's row goes. Changed records that the filter does not list stay out (a copy of a
// radio channel never shows in the TV list). One pass over the rows, a map lookup each.
List* withChanges(ChManTableProvider* p, List* rows) {
  // Rows are returned unchanged when nothing is pending, and also when the new list can't be made
  // (the changes are then not applied).
  if (providerChangeCount(p) == 0) return rows;
  List* out = linkedListNew();
  if (!out) return rows;
  {
    ListWalk walk(rows);
    for (ListValue v; walk.next(&v);) {
      auto* ref = static_cast<Reference*>(v);
      TableDataChange* change = ref->target ? providerChange(p, ref->target->serial) : nullptr;
      Reference* keep = ref;
      // Added changes are skipped here; chmanReload inserts them. A modified change with a record
      // swaps in a Reference to the copy and releases the old one. A deleted change releases its
      // row and drops it. A change without a record keeps the row.
      if (change && change->type != kChangeAdded) {
        keep = change->type == kChangeDeleted ? nullptr : (change->record ? reference_new(change->record) : ref);
        if (keep != ref) reference_release(ref);
      }
      // A failed append (nonzero) releases the Reference so it doesn't leak.
      if (keep && append(out, keep) != 0) reference_release(keep);
    }
  }
  // Only the old list is freed: each of its References was either moved to out or already
  // released.
  clear(rows);
  object_delete(rows);
  return out;
}

}  // namespace

void chmanReload(ChManTableProvider* p) {
  if (!p) return;
  List* rows = listRows(p);
  if (!rows) return;
  rows = withChanges(p, rows);
  // Sorted after the copies took their rows: the working numbers and names of the edits count.
  if (ListCompare compare = compareOf(p->sortCode)) sort(rows, compare);
  listProviderSetRows(p, rows);
  // Added records go in after sorting and setting the rows, so they are neither sorted nor
  // filtered with the rest.
  if (p->changes)
    for (MapNode* node = mapFirst(p->changes); node; node = mapNext(p->changes, node)) {
      auto* change = static_cast<TableDataChange*>(node->value);
      if (change->type != kChangeAdded || !change->record) continue;
      Reference* row = reference_new(change->record);
      if (row && !p->insert(nullptr, 0, row)) reference_release(row);
    }
  // The anchor is reset to the first row after every rebuild.
  p->anchor = p->first();
}

void chmanForgetGone(ChManTableProvider* p) {
  if (!p) return;
  // Ids are gathered first and dropped afterwards, so the change map is not changed while it is
  // being walked. Added changes stay, since they have no stored record to look up.
  std::vector<uint32_t> gone;
  if (p->changes)
    for (MapNode* node = mapFirst(p->changes); node; node = mapNext(p->changes, node)) {
      auto* change = static_cast<TableDataChange*>(node->value);
      if (change->type != kChangeAdded && !channelById(change->serial)) gone.push_back(change->serial);
    }
  for (uint32_t id : gone) providerDropChange(p, id);
  gone.clear();
  // Same two passes for the deletion marks, keyed by the channel serial.
  for (MapNode* node = mapFirst(p->marked); node; node = mapNext(p->marked, node))
    if (!channelById(uint32_t(node->intKey))) gone.push_back(uint32_t(node->intKey));
  for (uint32_t id : gone) mapRemoveInt(p->marked, int32_t(id));
}

void chmanSetFilter(ChManTableProvider* p, int32_t radio, uint32_t groups, int32_t satellite) {
  if (!p) return;
  p->radio = radio;
  p->groups = groups;
  p->satellite = satellite;
  // If the filter can't be rebuilt, the new settings are kept but the rows are not listed again.
  if (buildFilter(p)) chmanReload(p);
}

void chmanSort(ChManTableProvider* p, int32_t code) {
  if (!p) return;
  p->sortCode = code;
  chmanReload(p);
}

TablePos chmanFind(ChManTableProvider* p, uint32_t channelId) { return p ? providerFindId(p, channelId) : nullptr; }

int chmanMarked(ChManTableProvider* p, uint32_t channelId) { return p ? marks(p->marked, channelId) : 0; }

int ChManTableProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  const Channel* c = channelAt(this, pos, offset);
  if (!c || !out) return 0;
  switch (column) {
    case kChManName:
      *out = c->name.empty() ? resString(STR_NO_NAME) : c->name.c_str();
      return 1;
    case kChManScrambled:
      *out = themeIcon(c->scrambled ? kIconScrambled : kIconFree);
      return 1;
    case kChManInputs: {
      RecordRef<Transport> t = transportOfChannel(c);
      const uint32_t mask = t ? tvInputMask(*t.get()) : 0;
      // 0xFF (all eight inputs) shows the all-inputs string. Any other mask lists the set bits as
      // 1-based numbers joined by slashes, so 0x05 gives "1/3". The text is kept in the provider's
      // inputs buffer, cut to 15 characters, so the returned pointer stays valid until the next
      // such call overwrites it.
      if (mask == 0xFF) {
        *out = resString(STR_ALL_INPUTS);
        return 1;
      }
      std::u16string s;
      for (int i = 0; i < 8; ++i)
        if (mask >> i & 1) s += (s.empty() ? u"" : u"/") + std::u16string(1, char16_t(u'1' + i));
      s.copy(inputs, sizeof inputs / sizeof inputs[0] - 1);
      inputs[std::min(s.size(), sizeof inputs / sizeof inputs[0] - 1)] = 0;
      *out = inputs;
      return 1;
    }
    case kChManLock:
      *out = c->flag0 ? themeIcon(kIconLockedCell) : nullptr;
      return 1;
    case kChManDelete:
      *out = marks(marked, c->serial) ? themeIcon(kIconDeleted) : nullptr;
      return 1;
    case kChManSkip:
      *out = c->skip ? themeIcon(kIconSkipped) : nullptr;
      return 1;
    case kChManTracks:
      *out = &c->audio;
      return 1;
    default:
      return 0;
  }
}

int ChManTableProvider::getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) {
  const Channel* c = channelAt(this, pos, offset);
  if (!c || !out) return 0;
  switch (column) {
    case kChManNumber:
      *out = c->number;
      return 1;
    case kChManScrambled:
      *out = c->scrambled;
      return 1;
    case kChManInputs: {
      RecordRef<Transport> t = transportOfChannel(c);
      *out = t ? int32_t(tvInputMask(*t.get())) : 0;
      return 1;
    }
    case kChManFavourites:
      *out = c->favourites;
      return 1;
    case kChManLock:
      *out = c->flag0;
      return 1;
    case kChManDelete:
      *out = marks(marked, c->serial);
      return 1;
    case kChManSkip:
      *out = c->skip;
      return 1;
    case kChManWorkingNumber:
      *out = c->firstNumber;
      return 1;
    default:
      return 0;
  }
}

int ChManTableProvider::setText(TablePos pos, int32_t offset, int32_t column, const char* utf8) {
  Channel* c = channelAt(this, pos, offset);
  if (!c || !utf8 || column != kChManName || !isCopy(this, c)) return 0;
  // The UTF-8 byte count plus one is enough UTF-16 units, since each unit comes from at least one
  // byte; c_str() then cuts the name at the first zero, dropping the unused padding.
  std::u16string name(std::char_traits<char>::length(utf8) + 1, u'\0');
  wstr_fromUtf8(utf8, name.data());
  c->name = name.c_str();
  return 1;
}

int ChManTableProvider::setNumber(TablePos pos, int32_t offset, int32_t column, int32_t value) {
  Channel* c = channelAt(this, pos, offset);
  if (!c) return 0;
  if (column == kChManDelete) {
    // The deletion mark belongs to the provider, not to the record.
    const int32_t key = int32_t(c->serial);
    // Toggles the mark: a marked id is removed, an unmarked one is inserted with value 1. The
    // result is 1 when the map call returns 0. Stored records can be marked, since the mark is not
    // written into the record.
    if (mapFindInt(marked, key)) return mapRemoveInt(marked, key) == 0;
    return mapInsertInt(marked, key, reinterpret_cast<void*>(1)) == 0;
  }
  // Every other column writes the record, so only the table's private copy is accepted.
  if (!isCopy(this, c)) return 0;
  switch (column) {
    case kChManNumber:
      // Values are cut to 16 bits, so 70000 is stored as 4464.
      c->number = uint16_t(value);
      return 1;
    case kChManScrambled:
      c->scrambled = value != 0;
      return 1;
    case kChManFavourites:
      c->favourites = uint8_t(value);
      return 1;
    case kChManLock:
      c->flag0 = value != 0;
      return 1;
    case kChManSkip:
      c->skip = value != 0;
      return 1;
    case kChManWorkingNumber:
      c->firstNumber = uint16_t(value);
      return 1;
    default:
      return 0;
  }
}
