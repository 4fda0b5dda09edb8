/*
 * Supplies the rows and cell contents of the transport table for one delivery kind. classInit
 * loads the Transport records whose satellite id belongs to the kind. shows, fed by
 * transManSetFilter, decides which of those rows are visible, and getValue and getNumber turn a
 * row into text or number cells by column. commitChange notes each deleted id during a commit;
 * commitFinish, once the base commit succeeds, removes those transports' channels and saves the
 * channel store. The free helpers convert polarisations and IPv4 addresses between stored values
 * and text.
 */
#include "app/install/trans_manager_provider.h"

#include <cstring>

#include "app/install/installation.h"
#include "app/install/record_lists.h"
#include "broadcast/tv/tv_control.h"
#include "store/channels/channel_db.h"
#include "store/channels/filters.h"
#include "store/records/record_kind.h"

namespace {

// Returns null when the row holds no record, or holds a record that is not a Transport.
const Transport* transportAt(TableDataProvider* p, TablePos pos, int32_t offset) {
  Object* record = nullptr;
  return p->getRecord(pos, offset, &record) ? object_as<Transport>(record) : nullptr;
}

// The kind travels in the user pointer. Returns 0 for a transport of that kind and 1 for anything
// else, including a value that holds no transport.
int passesKind(void* value, void* user) {
  const Transport* t = object_as<Transport>(recordOf(value));
  return t && transportOfKind(t->satelliteId, int32_t(reinterpret_cast<intptr_t>(user))) ? 0 : 1;
}

// Widens byte by byte, so it is only fit for the ASCII digits and text built here.
std::u16string ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

// A delivery system outside the four cases gives false.
bool transportOfKind(uint32_t satelliteId, int32_t kind) {
  switch (deliveryOf(satelliteId)) {
    case DeliverySystem::satellite:
      return kind == kKindSatellite;
    case DeliverySystem::cable:
      return kind == kKindCable;
    case DeliverySystem::terrestrial:
      return kind == kKindTerrestrial;
    case DeliverySystem::ip:
      return kind == kKindIp;
  }
  return false;
}

// The satellite kind, and any unknown kind, give 0.
uint32_t kindSatellite(int32_t kind) {
  return kind == kKindCable         ? kSatelliteCable
         : kind == kKindTerrestrial ? kSatelliteTerrestrial
         : kind == kKindIp          ? kSatelliteIp
                                    : 0;
}

const char16_t* polarisationText(uint8_t polarisation) {
  static const char16_t* const kTexts[] = {u"V", u"H", u"L", u"R"};
  // The mask keeps any byte in range; for example, 5 & 3 = 1 gives "H".
  return kTexts[polarisation & 3];
}

// Prints the four bytes in the order they sit in memory. parseAddress writes them in that same
// order, so the two round-trip.
std::u16string addressText(uint32_t address) {
  const auto* b = reinterpret_cast<const uint8_t*>(&address);
  return ascii(std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
               std::to_string(b[3]));
}

bool parseAddress(const std::u16string& text, uint32_t* out) {
  uint8_t bytes[4] = {};
  int32_t part = 0, value = -1;
  for (size_t i = 0; i <= text.size(); i++) {
    const char16_t c = i < text.size() ? text[i] : u'.';
    if (c == u'.') {
      if (value < 0 || part > 3) return false;
      bytes[part++] = uint8_t(value);
      value = -1;
    } else if (c >= u'0' && c <= u'9') {
      value = (value < 0 ? 0 : value * 10) + (c - u'0');
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  if (part != 4) return false;
  // out is written only on success.
  std::memcpy(out, bytes, 4);
  return true;
}

int TransManTableProvider::classInit(Object* self, void* argument) {
  // Fails without an argument. The base is initialised for the Transport record kind.
  if (!argument || !object_initAsParent(self, const_cast<RecordKind*>(&kindOf<Transport>()), kClassId)) return 0;
  auto* p = static_cast<TransManTableProvider*>(self);
  p->kind = *static_cast<int32_t*>(argument);
  p->cell = new std::u16string();
  p->deleted = new std::vector<uint32_t>();
  p->carrying = new std::set<uint32_t>();
  // The filter is used once to list this kind's rows and is then deleted. Changing the satellite
  // or TV/radio filter does not re-read the records.
  Filter* f = filterNew(passesKind, reinterpret_cast<void*>(intptr_t(p->kind)));
  if (!f) return 0;
  listProviderSetRows(p, Records<Transport>::list(f, 0));
  object_delete(f);
  return 1;
}

void TransManTableProvider::classDestroy(Object* self) {
  auto* p = static_cast<TransManTableProvider*>(self);
  delete p->cell;
  delete p->deleted;
  delete p->carrying;
  p->cell = nullptr;
  p->deleted = nullptr;
  p->carrying = nullptr;
}

TransManTableProvider* transManProviderNew(int32_t kind) { return object_create<TransManTableProvider>(&kind); }

// Rebuilds carrying by scanning every stored channel and keeping the transport id of each channel
// whose radio flag matches: the TV filter keeps non-radio channels, the radio filter keeps radio
// ones. For kCarriesAll the set stays empty, because shows does not consult it then.
void transManSetFilter(TransManTableProvider* p, uint32_t satellite, int32_t carries) {
  if (!p) return;
  p->satellite = satellite;
  p->carries = carries;
  p->carrying->clear();
  if (carries == kCarriesAll) return;
  const bool radio = carries == kCarriesRadio;
  consumeRecords<Channel>(Records<Channel>::list(), [&](Channel* c) {
    if (c->radio == radio) p->carrying->insert(c->transportId);
  });
}

// Satellite 0 lets every satellite through. For example, with satellite 5 and the TV filter, a
// transport on satellite 5 shows only if some TV channel names its serial.
bool TransManTableProvider::shows(const Object* record) const {
  const Transport* t = object_as<Transport>(const_cast<Object*>(record));
  if (!t) return false;
  if (satellite && t->satelliteId != satellite) return false;
  return carries == kCarriesAll || carrying->count(t->serial) > 0;
}

// Every text cell is written into the single cell buffer, so the returned pointer stays valid only
// until the next text cell is requested. Numeric and unknown columns return 0.
int TransManTableProvider::getValue(TablePos pos, int32_t offset, int32_t column, const void** out) {
  const Transport* t = transportAt(this, pos, offset);
  if (!t) return 0;
  switch (column) {
    case kTransColumnSatellite: {
      RecordRef<Satellite> s = satelliteById(t->satelliteId);
      *cell = s ? std::u16string(s->name.c_str()) : std::u16string();
      break;
    }
    case kTransColumnPolarisation:
      *cell = polarisationText(t->polarisation);
      break;
    case kTransColumnModulation:
      *cell = t->fec == kFecAutomatic ? u"-" : ascii("QAM " + std::to_string(t->fec));
      break;
    case kTransColumnBandwidth:
      *cell = ascii(std::to_string(8 - (t->symbolRate & 3)));
      break;
    case kTransColumnAddress:
      *cell = addressText(t->frequency);
      break;
    default:
      return 0;
  }
  *out = cell->c_str();
  return 1;
}

int TransManTableProvider::getNumber(TablePos pos, int32_t offset, int32_t column, int32_t* out) {
  const Transport* t = transportAt(this, pos, offset);
  if (!t) return 0;
  switch (column) {
    case kTransColumnFrequency:
      *out = int32_t(t->frequency);
      return 1;
    case kTransColumnSymbolRate:
    case kTransColumnPort:
      *out = t->symbolRate;
      return 1;
    default:
      return 0;
  }
}

int TransManTableProvider::commitChange(uint32_t id, Object* record, int32_t type) {
  // Ids are noted before the base commit runs, so commitFinish knows which transports went.
  if (type == kChangeDeleted) deleted->push_back(id);
  return RepositoryTableProvider::commitChange(id, record, type);
}

// Channel cleanup runs only when the base commit reports success and something was deleted. The
// store lock is held across taking each transport off the live lists (when that hook is set),
// removing its channels and saving. TV control's lists are refreshed after unlocking. deleted is
// cleared on every path, so the next commit starts empty.
int TransManTableProvider::commitFinish(int ok) {
  ok = RepositoryTableProvider::commitFinish(ok);
  if (ok && !deleted->empty()) {
    storeLock();
    for (uint32_t id : *deleted) {
      if (channelDbHooks().removeTransportFromLiveLists) channelDbHooks().removeTransportFromLiveLists(id);
      Filter* f = channelFilterTransport(id);
      consumeRecords<Channel>(f ? Records<Channel>::list(f, 0) : nullptr, [](Channel* c) { channelRemove(c); });
      object_delete(f);
    }
    channelSave(0);
    storeUnlock();
    tvRefreshLists();
  }
  deleted->clear();
  return ok;
}
