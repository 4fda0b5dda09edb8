/*
 * Feeds the satellite table from the Satellite repository, formats the position column and narrows
 * the rows to the chosen filter. satManSetFilter fills the received set once per filter change by
 * asking lnbForSatellite for inputs 0 and 1; shows then only reads that set. During a commit,
 * commitChange notes every deleted id. After a successful base commit, commitFinish removes the
 * deleted satellites' transponders and their channels under the store lock, saves, and refreshes
 * the TV lists.
 */
#include "app/install/sat_manager_provider.h"

#include <cstdlib>

#include "app/install/record_lists.h"
#include "broadcast/tv/tv_control.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "store/channels/channel_db.h"
#include "store/channels/filters.h"
#include "store/records/record_kind.h"

int SatManTableProvider::classInit(Object* self, void*) {
  if (!object_initAsParent(self, const_cast<RecordKind*>(&kindOf<Satellite>()), kClassId)) return 0;
  auto* p = static_cast<SatManTableProvider*>(self);
  // These heap members are freed and nulled in classDestroy.
  p->cell = new std::u16string();
  p->deleted = new std::vector<uint32_t>();
  p->received = new std::set<uint32_t>();
  return 1;
}

void SatManTableProvider::classDestroy(Object* self) {
  auto* p = static_cast<SatManTableProvider*>(self);
  delete p->cell;
  delete p->deleted;
  delete p->received;
  p->cell = nullptr;
  p->deleted = nullptr;
  p->received = nullptr;
}

SatManTableProvider* satManProviderNew() { return object_create<SatManTableProvider>(); }

void satManSetFilter(SatManTableProvider* p, int32_t filter) {
  if (!p) return;
  p->filter = filter;
  p->received->clear();
  // For kSatAll the set is left empty, and shows does not read it.
  if (filter == kSatAll) return;
  consumeRecords<Satellite>(Records<Satellite>::list(), [p](Satellite* s) {
    // A satellite counts as received when LNB input 0 or input 1 yields an LNB for it.
    if (lnbForSatellite(s, 0) || lnbForSatellite(s, 1)) p->received->insert(s->serial);
  });
}

std::u16string satPositionText(int32_t position) {
  // Rounds half up to tenths of a degree: 1925 gives (1925+5)/10 = 193, so "19.3"; -50 gives 55/10
  // = 5, so "0.5" with the west letter.
  const int32_t tenths = (std::abs(position) + 5) / 10;
  std::string digits = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  std::u16string text(digits.begin(), digits.end());
  text += u'\u00B0';
  // Only the first character of the west or east string is appended.
  text += resString(position < 0 ? STR_INST_WEST : STR_INST_EAST)[0];
  return text;
}

bool SatManTableProvider::shows(const Object* record) const {
  const Satellite* s = object_as<Satellite>(const_cast<Object*>(record));
  if (!s) return false;
  // With a filter set, a satellite shows when its being in received matches whether the filter is
  // kSatOnAntenna, so kSatNotOnAntenna shows those outside the set.
  return filter == kSatAll || (received->count(s->serial) > 0) == (filter == kSatOnAntenna);
}

int SatManTableProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  Object* record = nullptr;
  const Satellite* s = getRecord(pos, offset, &record) ? object_as<Satellite>(record) : nullptr;
  if (!s) return 0;
  if (column == kSatColumnName) {
    *out = s->name.c_str();
    return 1;
  }
  if (column != kSatColumnPosition) return 0;
  *cell = satPositionText(s->position);
  *out = cell->c_str();
  return 1;
}

int SatManTableProvider::commitChange(uint32_t id, Object* record, int32_t type) {
  // Ids are noted before the base class handles the change; only deletions are recorded.
  if (type == kChangeDeleted) deleted->push_back(id);
  return RepositoryTableProvider::commitChange(id, record, type);
}

namespace {

// Removes the transponders (with their channels) of a satellite that is gone.
void removeTransportsOf(uint32_t satelliteId) {
  Filter* f = transportFilterSatellite(int32_t(satelliteId));
  List* transports = f ? Records<Transport>::list(f, 0) : nullptr;
  // The filter is deleted once the list is built; the list is freed by consumeRecords.
  object_delete(f);
  consumeRecords<Transport>(transports, [](Transport* t) { transportRemove(t); });
}

}  // namespace

int SatManTableProvider::commitFinish(int ok) {
  // Transports are removed only if the base commit succeeded and something was deleted.
  ok = RepositoryTableProvider::commitFinish(ok);
  if (ok && !deleted->empty()) {
    storeLock();
    for (uint32_t id : *deleted) removeTransportsOf(id);
    Records<Transport>::save();
    channelSave(0);
    storeUnlock();
    tvRefreshLists();
  }
  // Cleared even when the commit failed, so the next commit starts with an empty list.
  deleted->clear();
  return ok;
}
