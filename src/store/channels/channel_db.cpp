/*
 * Keeps the channel database's record kinds linked: fixed delivery-system satellites, lookups by
 * id, number or broadcast ids, and adds, saves and cascading removals. Each public call takes the
 * store lock through StoreGuard, except the Locked lookups. Lookups hand out new References so a
 * record stays alive after the lock is released. The hooks set through channelDbSetHooks are read
 * at each call. A hook that was never set falls back to a default value, or to a one-time
 * diagnostic when a removal needs it.
 */
#include "store/channels/channel_db.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "store/channels/channel_index.h"
#include "store/channels/filters.h"

namespace {

// Replaced as a whole by channelDbSetHooks; null members stay null and take the fallbacks below.
ChannelDbHooks g_hooks;

// A cascade step whose owner has not registered its hook is said once, not passed over in silence.
void reportMissingHook(std::atomic<bool>& said, const char* what) {
  // exchange returns the old value, so only the first caller to find the hook missing prints, even
  // when removals run concurrently.
  if (!said.exchange(true))
    std::printf("\n\t[CHANNEL DB] no hook registered to %s: that step of the removal is left out\n", what);
}
// There is one flag per cascade step, so each missing hook is reported once on its own.
std::atomic<bool> g_saidTimers{false}, g_saidLiveLists{false};

// With no hook the fallback answers; an unset tunerConfiguration reads as 0.
int hookValue(int (*hook)(), int fallback) { return hook ? hook() : fallback; }

// The delivery-system satellites: records of the program, each held by one permanent Reference.
struct BuiltIn {
  uint32_t id;
  const char16_t* name;
  int32_t lnb;
};
// The two HEADEND entries share a name but differ in id and in LNB id (1 and 2).
constexpr BuiltIn kBuiltIns[] = {{kSatelliteTerrestrial, u"Terrestrial", 1},
                                 {kSatelliteCable, u"Cable", 1},
                                 {kSatelliteIp, u"IP", 1},
                                 {kSatelliteHeadend, u"HEADEND", 1},
                                 {kSatelliteHeadend2, u"HEADEND", 2}};

// The References are built once under call_once. If recordNew fails, that slot stays null, and
// satelliteById then asks the repository for that id.
Reference* builtIn(uint32_t id) {
  static Reference* refs[std::size(kBuiltIns)] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    for (size_t i = 0; i < std::size(kBuiltIns); ++i) {
      auto* s = recordNew<Satellite>(kBuiltIns[i].id);
      if (!s) continue;
      s->name = kBuiltIns[i].name;
      s->lnbId[0] = s->lnbId[1] = kBuiltIns[i].lnb;
      refs[i] = reference_new(s);
    }
  });
  for (size_t i = 0; i < std::size(kBuiltIns); ++i)
    if (kBuiltIns[i].id == id) return refs[i];
  return nullptr;
}

template <class T, class Fn>
void forEachRecord(List* list, Fn fn) {
  for (ListPos p = firstPos(list); p; p = nextPos(list, p)) {
    ListValue v = nullptr;
    valueAt(list, p, &v);
    fn(static_cast<T*>(recordOf(v)));
  }
}

void destroyList(List* list) {
  clearAndDestroy(list);
  object_delete(list);
}

// Numbers a list of channels 1, 2, 3 ... in number order.
void renumber(bool radio) {
  List* list = channelsOfKind(radio, 0);
  sort(list, channelCompareNumber);
  uint16_t n = 0;
  forEachRecord<Channel>(list, [&](Channel* c) { c->number = c->firstNumber = ++n; });
  destroyList(list);
  channelIndex().invalidate();
}

class StoreGuard {
 public:
  StoreGuard() { storeLock(); }
  ~StoreGuard() { storeUnlock(); }
};

}  // namespace

void channelDbSetHooks(const ChannelDbHooks& hooks) { g_hooks = hooks; }
const ChannelDbHooks& channelDbHooks() { return g_hooks; }

DeliverySystem deliveryOf(uint32_t satelliteId) {
  switch (satelliteId) {
    case kSatelliteTerrestrial:
      return DeliverySystem::terrestrial;
    case kSatelliteCable:
      return DeliverySystem::cable;
    case kSatelliteIp:
      return DeliverySystem::ip;
    default:
      return DeliverySystem::satellite;
  }
}

RecordRef<Satellite> satelliteById(uint32_t id) {
  // Built-in ids never reach the repository; the caller gets a new Reference made from the
  // permanent one, which stays in refs.
  if (Reference* fixed = builtIn(id)) return RecordRef<Satellite>(reference_new(fixed));
  RecordRef<Satellite> s = Records<Satellite>::get(id);
  // One LNB feeds both inputs: input 1 uses input 0's LNB (the stored record follows, as it always has).
  if (s && hookValue(g_hooks.tunerConfiguration, 0) == 2) s->lnbId[1] = s->lnbId[0];
  return s;
}

RecordRef<Satellite> satelliteOfTransport(const Transport* transport) {
  return transport ? satelliteById(transport->satelliteId) : RecordRef<Satellite>();
}

RecordRef<Transport> transportById(uint32_t id) {
  StoreGuard guard;
  // The lock is held across repository(), which may reopen the kind and rebuild the index.
  return RecordRef<Transport>(repositoryGetIn(transportHandle().repository(Records<Transport>::open), id));
}

RecordRef<Channel> channelById(uint32_t id) {
  StoreGuard guard;
  return RecordRef<Channel>(repositoryGetIn(channelIndex().repository(Records<Channel>::open), id));
}

RecordRef<Transport> transportOfChannel(const Channel* channel) {
  return channel ? transportById(channel->transportId) : RecordRef<Transport>();
}

namespace {

// handOut gives the caller its own Reference that outlives the lock. recordIn returns the bare
// record, valid only while the lock is held.
RecordRef<Channel> handOut(Reference* stored) { return RecordRef<Channel>(stored ? reference_new(stored) : nullptr); }
Channel* recordIn(Reference* stored) { return stored ? static_cast<Channel*>(stored->target) : nullptr; }

}  // namespace

RecordRef<Channel> channelByNumber(bool radio, uint16_t number) {
  StoreGuard guard;
  return handOut(channelIndex().byNumber(Records<Channel>::open, radio, number));
}

RecordRef<Channel> channelByIds(uint16_t networkId, uint16_t transportStreamId, uint16_t serviceId) {
  StoreGuard guard;
  return handOut(channelIndex().byIds(Records<Channel>::open, networkId, transportStreamId, serviceId));
}

// The caller holds the store lock: these take no lock of their own.
Channel* channelByIdLocked(uint32_t id) {
  Object* record = repositoryRecordIn(channelIndex().repository(Records<Channel>::open), id);
  return static_cast<Channel*>(record);
}

Channel* channelByNumberLocked(bool radio, uint16_t number) {
  return recordIn(channelIndex().byNumber(Records<Channel>::open, radio, number));
}

Channel* channelByIdsLocked(uint16_t networkId, uint16_t transportStreamId, uint16_t serviceId) {
  return recordIn(channelIndex().byIds(Records<Channel>::open, networkId, transportStreamId, serviceId));
}

List* channelsOfKind(bool radio, int asArray) {
  Filter* f = channelFilterRadio(radio);
  List* list = f ? Records<Channel>::list(f, asArray) : nullptr;
  object_delete(f);
  return list;
}

RecordRef<Favourite> favouriteGroup(int n) {
  // Only groups 1 to 8 are asked for; 0 or 9 gives an empty RecordRef.
  return n >= 1 && n <= 8 ? Records<Favourite>::get(static_cast<uint32_t>(n)) : RecordRef<Favourite>();
}

int channelAdd(Channel* channel) {
  if (!channel) return 0;
  StoreGuard guard;
  // Channels with numbers 3 and 7 give highest 7, so the new channel gets 8; an empty list gives
  // 1.
  uint16_t highest = 0;
  List* list = channelsOfKind(channel->radio, 0);
  forEachRecord<Channel>(list, [&](Channel* c) {
    if (c->number > highest) highest = c->number;
  });
  destroyList(list);
  // On refusal both numbers are put back, leaving the caller's channel as it was.
  uint16_t previous = channel->number, previousFirst = channel->firstNumber;
  channel->number = channel->firstNumber = static_cast<uint16_t>(highest + 1);
  if (Records<Channel>::add(channel)) return 1;
  channel->number = previous;
  channel->firstNumber = previousFirst;
  std::printf("\n\t[CHANNEL DB] channelAdd: channel %u refused (its id is taken)\n", channel->serial);
  return 0;
}

int channelAddNew(Channel* channel, int number) {
  if (!channel) return 0;
  StoreGuard guard;
  if (!Records<Channel>::open()) return 0;
  // A fresh repository id replaces the serial, so the channel cannot meet a stored id. With number
  // < 0, channelAdd takes the store lock again inside this one.
  channel->serial = repositoryNextId(kindOf<Channel>().name);
  if (number < 0) return channelAdd(channel);
  channel->number = channel->firstNumber = static_cast<uint16_t>(number);
  return Records<Channel>::add(channel);
}

int channelRemove(Channel* channel) {
  if (!channel) return 0;
  StoreGuard guard;
  // Timers go before the channel record. Without the hook the channel is still removed, and the
  // gap is reported once.
  if (g_hooks.removeTimersOfChannel)
    g_hooks.removeTimersOfChannel(channel->serial);
  else
    reportMissingHook(g_saidTimers, "remove the timers of a removed channel");
  return Records<Channel>::remove(channel);
}

int transportRemove(Transport* transport) {
  if (!transport) return 0;
  StoreGuard guard;
  if (g_hooks.removeTransportFromLiveLists)
    g_hooks.removeTransportFromLiveLists(transport->serial);
  else
    reportMissingHook(g_saidLiveLists, "take a removed transport off the live channel lists");
  // Each channel of the transport goes through channelRemove, so its timers are removed too.
  Filter* f = channelFilterTransport(transport->serial);
  List* channels = f ? Records<Channel>::list(f, 0) : nullptr;
  object_delete(f);
  forEachRecord<Channel>(channels, [](Channel* c) { channelRemove(c); });
  destroyList(channels);
  // The transport record goes last, after everything that names it.
  return Records<Transport>::remove(transport);
}

int satelliteRemove(Satellite* satellite) {
  if (!satellite) return 0;
  StoreGuard guard;
  Filter* f = transportFilterSatellite(static_cast<int32_t>(satellite->serial));
  List* transports = f ? Records<Transport>::list(f, 0) : nullptr;
  object_delete(f);
  forEachRecord<Transport>(transports, [](Transport* t) { transportRemove(t); });
  destroyList(transports);
  return Records<Satellite>::remove(satellite);
}

int channelSave(int renumberChannels) {
  StoreGuard guard;
  if (!Records<Channel>::open()) return 0;
  // Renumbering needs both the argument and the renumber hook to be nonzero; TV is numbered before
  // radio.
  if (renumberChannels && hookValue(g_hooks.renumberOption, 0)) {
    renumber(false);
    renumber(true);
  }
  // A save follows edits made in place through references: the lookups pick them up from here.
  channelIndex().invalidate();
  return Records<Channel>::save();
}

LNB* lnbCreate(uint16_t input) {
  StoreGuard guard;
  if (!Records<LNB>::open()) return nullptr;
  // The lowest free low half is taken, never 0. For input 1 with 0x10001 and 0x10002 taken, the
  // new id is 0x10003. If all 65535 are taken, the result is null.
  for (uint32_t low = 1; low <= 0xFFFF; ++low) {
    uint32_t id = uint32_t{input} << 16 | low;
    if (Records<LNB>::get(id)) continue;
    LNB* lnb = recordNew<LNB>(id);
    if (lnb) lnb->creation = input;
    return lnb;
  }
  return nullptr;
}
