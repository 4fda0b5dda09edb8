/*
 * Serves LNB records as table cells and, next to the repository's pending edits, tracks which
 * satellite each LNB should serve. All cell text goes into one string owned by the provider, so a
 * returned pointer holds only until the next getValue. Pending choices stay in `served` until
 * commitFinish. There, LNBs that commitChange saw deleted are set to satellite 0. Then, under the
 * store lock, each satellite's lnbId slot for the LNB's input is released or taken, and the
 * satellites are saved only if one changed.
 */
#include "app/install/lnb_provider.h"

#include "app/install/record_lists.h"
#include "broadcast/tv/tv_control.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "store/channels/channel_db.h"
#include "store/records/record_kind.h"

namespace {

const LNB* lnbAt(TableDataProvider* p, TablePos pos, int32_t offset) {
  Object* record = nullptr;
  return p->getRecord(pos, offset, &record) ? object_as<LNB>(record) : nullptr;
}

std::u16string ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The stored satellite that names the LNB for its input; 0 for none.
uint32_t storedSatellite(uint32_t lnbId) {
  // The input is the id's high half, so 0x10003 is on input 1; only inputs 0 and 1 have a slot in
  // lnbId, and higher inputs serve nothing.
  const int input = int(lnbId >> 16);
  if (input > 1) return 0;
  uint32_t found = 0;
  consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) {
    // `!found` keeps the first match in list order.
    if (!found && s->lnbId[input] == int32_t(lnbId)) found = s->serial;
  });
  return found;
}

}  // namespace

int LNBTableProvider::classInit(Object* self, void*) {
  if (!object_initAsParent(self, const_cast<RecordKind*>(&kindOf<LNB>()), kClassId)) return 0;
  auto* p = static_cast<LNBTableProvider*>(self);
  p->cell = new std::u16string();
  p->served = new std::map<uint32_t, uint32_t>();
  p->deleted = new std::vector<uint32_t>();
  return 1;
}

void LNBTableProvider::classDestroy(Object* self) {
  auto* p = static_cast<LNBTableProvider*>(self);
  delete p->cell;
  delete p->served;
  delete p->deleted;
  p->cell = nullptr;
  p->served = nullptr;
  p->deleted = nullptr;
}

LNBTableProvider* lnbProviderNew() { return object_create<LNBTableProvider>(); }

uint32_t lnbServedSatellite(LNBTableProvider* p, uint32_t lnbId) {
  auto it = p->served->find(lnbId);
  return it != p->served->end() ? it->second : storedSatellite(lnbId);
}

void lnbSetServedSatellite(LNBTableProvider* p, uint32_t lnbId, uint32_t satelliteId) {
  (*p->served)[lnbId] = satelliteId;
}

uint32_t lnbNewId(LNBTableProvider* p, uint16_t input) {
  // Low halves start at 1, so no id ends in 0. An id must be free in the stored records, the
  // pending changes and the provider's rows: for input 1 with low half 1 taken, the result is
  // 0x10002.
  for (uint32_t low = 1; low <= 0xFFFF; low++) {
    const uint32_t id = uint32_t(input) << 16 | low;
    if (!Records<LNB>::get(id) && !providerChange(p, id) && !providerFindId(p, id)) return id;
  }
  return 0;
}

int LNBTableProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  const LNB* l = lnbAt(this, pos, offset);
  if (!l) return 0;
  switch (column) {
    case kLnbColumnOscillators:
      *cell = ascii(l->type == 1 ? std::to_string(l->lowOscillator) + "/" + std::to_string(l->highOscillator)
                                 : std::to_string(l->lowOscillator));
      break;
    case kLnbColumnSatellite: {
      RecordRef<Satellite> s = satelliteById(lnbServedSatellite(this, l->serial));
      *cell = s ? std::u16string(s->name.c_str()) : std::u16string(resString(STR_INST_NO_SATELLITE));
      break;
    }
    default:
      return 0;
  }
  *out = cell->c_str();
  return 1;
}

int LNBTableProvider::getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) {
  const LNB* l = lnbAt(this, pos, offset);
  if (!l) return 0;
  if (column == kLnbColumnInput)
    *out = l->input() + 1;
  else if (column == kLnbColumnNumber)
    *out = int32_t(l->serial & 0xFFFF);
  else
    return 0;
  return 1;
}

int LNBTableProvider::commitChange(uint32_t id, Object* record, int32_t type) {
  // Deleted ids are kept so that commitFinish can free their satellite slots; the base class still
  // applies the change.
  if (type == kChangeDeleted) deleted->push_back(id);
  return RepositoryTableProvider::commitChange(id, record, type);
}

int LNBTableProvider::commitFinish(int ok) {
  ok = RepositoryTableProvider::commitFinish(ok);
  if (ok) {
    // A deleted LNB maps to satellite 0, so the loop below only releases its slots.
    for (uint32_t id : *deleted) (*served)[id] = 0;
    storeLock();
    bool changed = false;
    for (const auto& entry : *served) {
      const uint32_t lnbId = entry.first, satelliteId = entry.second;
      const int input = int(lnbId >> 16);
      if (input > 1) continue;
      // The satellite that served it before lets go; the one chosen takes it.
      consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) {
        const bool chosen = s->serial == satelliteId;
        // If satellite A held LNB 0x10002 on input 1 and B is chosen, A's slot becomes -1 and B's
        // becomes 0x10002.
        if (s->lnbId[input] == int32_t(lnbId) && !chosen) {
          s->lnbId[input] = -1;
          changed = true;
        } else if (chosen && s->lnbId[input] != int32_t(lnbId)) {
          s->lnbId[input] = int32_t(lnbId);
          changed = true;
        }
      });
    }
    if (changed) ok = Records<Satellite>::save();
    storeUnlock();
    // Pending choices are cleared only after a successful commit, so a failed one keeps them; the
    // deleted list is cleared either way.
    served->clear();
    tvRefreshLists();
  }
  deleted->clear();
  return ok;
}
