/*
 * Holds the search decisions apart from the screens: which option sets are complete, which stored
 * transports a mode scans, which channels sit on them, and how found channels are written back.
 * searchTransports builds an ordered list of ids without duplicates, and searchChannelsOf gives
 * the stored channels on those transports. When replacing, searchSaveChannels first flags each
 * remembered channel as not offered. It then merges the found TV and radio channels by transport
 * and service id, updating a match in place or adding a record. Last it removes remembered
 * channels that are still flagged, unless the patOnAir callback's list names them.
 */
#include "app/install/search_logic.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/install/record_lists.h"
#include "store/channels/channel_db.h"
#include "store/channels/filters.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

bool needsSatellite(int32_t mode) {
  return mode == kModeSatellites || mode == kModeNetwork || mode == kModeRescan || mode == kModeNetworkBuilt ||
         mode == kModeTransponders;
}

// The stored transports of a satellite in frequency order.
std::vector<uint32_t> transportsOfSatellite(uint32_t satellite) {
  // Pairs sort by frequency first and id second, so equal frequencies keep a fixed order.
  std::vector<std::pair<uint32_t, uint32_t>> found;  // frequency, id
  Filter* filter = transportFilterSatellite(int32_t(satellite));
  consumeRecords<Transport>(Records<Transport>::list(filter),
                            [&](Transport* t) { found.emplace_back(t->frequency, t->serial); });
  object_delete(filter);
  std::sort(found.begin(), found.end());
  std::vector<uint32_t> ids;
  for (auto& f : found) ids.push_back(f.second);
  return ids;
}

// Keeps the order of first appearance. Each id is searched linearly, so the cost grows with the
// square of the list length.
void append(std::vector<uint32_t>& to, const std::vector<uint32_t>& more) {
  for (uint32_t id : more)
    if (std::find(to.begin(), to.end(), id) == to.end()) to.push_back(id);
}

}  // namespace

bool searchOptionsValid(const SearchOptions& o) {
  switch (o.mode) {
    case kModeLnb:
      return o.lnbId >= 0;
    case kModeRefused:
      return false;
    case kModeTransponders:
      return !o.satellites.empty() && !o.transponders.empty();
    case kModeMultiplex:
    case kModeStream:
    case kModeMultiplex9:
      return !o.transponders.empty();
    case kModeFull:
    case kModeFull11:
      return true;
    default:
      // Any other mode is valid only when it needs satellites and some are given; unknown modes
      // are invalid.
      return needsSatellite(o.mode) ? !o.satellites.empty() : false;
  }
}

bool searchReplacesAtOnce(int32_t mode, bool channelsExist) {
  // The full modes replace at once, and so does any search into an empty channel store.
  return mode == kModeFull || mode == kModeFull11 || !channelsExist;
}

uint32_t searchDeliverySatellite(int32_t kind) {
  // Kinds 2, 4 and 8 map to kSatelliteCable, kSatelliteTerrestrial and kSatelliteIp; any other
  // kind gives 0.
  switch (kind) {
    case 2:
      return kSatelliteCable;
    case 4:
      return kSatelliteTerrestrial;
    case 8:
      return kSatelliteIp;
    default:
      return 0;
  }
}

std::vector<uint32_t> searchTransports(const SearchOptions& o) {
  std::vector<uint32_t> ids;
  switch (o.mode) {
    case kModeLnb: {
      // The satellites whose LNB (on either satellite input) is the chosen one.
      std::vector<std::pair<int32_t, uint32_t>> satellites;  // position, id
      consumeRecords<Satellite>(Records<Satellite>::list(), [&](Satellite* s) {
        if (s->lnbId[0] == o.lnbId || s->lnbId[1] == o.lnbId) satellites.emplace_back(s->position, s->serial);
      });
      // Ascending position, then id, sets the order in which each satellite's transports are
      // appended.
      std::sort(satellites.begin(), satellites.end());
      for (auto& s : satellites) append(ids, transportsOfSatellite(s.second));
      return ids;
    }
    case kModeSatellites:
    case kModeNetwork:
    case kModeRescan:
      // Satellites are taken in the order the options list them.
      for (uint32_t s : o.satellites) append(ids, transportsOfSatellite(s));
      return ids;
    case kModeTransponders:
    case kModeMultiplex:
    case kModeStream:
    case kModeMultiplex9:
      // The given transponders, without duplicates, in their given order.
      append(ids, o.transponders);
      return ids;
    case kModeFull:
    case kModeFull11: {
      const uint32_t system = searchDeliverySatellite(o.kind);
      // A kind with its own satellite scans only that satellite's transports; otherwise every
      // stored transport is scanned, in list order.
      if (system) return transportsOfSatellite(system);
      consumeRecords<Transport>(Records<Transport>::list(), [&](Transport* t) { ids.push_back(t->serial); });
      return ids;
    }
    default:
      return ids;
  }
}

std::vector<uint32_t> searchChannelsOf(const std::vector<uint32_t>& transports) {
  std::vector<uint32_t> ids;
  consumeRecords<Channel>(Records<Channel>::list(), [&](Channel* c) {
    // Linear search over transports for each stored channel.
    if (std::find(transports.begin(), transports.end(), c->transportId) != transports.end()) ids.push_back(c->serial);
  });
  return ids;
}

bool searchKeeps(int32_t channelType, const Channel& c) {
  switch (channelType) {
    case kTypeFreeToAir:
      return !c.scrambled;
    case kTypeScrambled:
      return c.scrambled;
    default:
      // Any other channel type keeps every channel.
      return true;
  }
}

namespace {

using Key = std::pair<uint32_t, uint16_t>;  // transport id, service id

// Every stored field of a channel.
void copyFields(Channel& to, const Channel& from) {
  // The serial is not copied, so the target keeps its own identity.
  to.name = from.name;
  to.transportId = from.transportId;
  to.number = from.number;
  to.firstNumber = from.firstNumber;
  to.pcrPid = from.pcrPid;
  to.videoPid = from.videoPid;
  to.teletextPid = from.teletextPid;
  to.subtitlePid = from.subtitlePid;
  to.subtitleComposition = from.subtitleComposition;
  to.subtitleAncillary = from.subtitleAncillary;
  to.serviceId = from.serviceId;
  to.favourites = from.favourites;
  to.teletextSubtitlePage = from.teletextSubtitlePage;
  to.audio = from.audio;
  to.subtitles = from.subtitles;
  to.flag0 = from.flag0;
  to.scrambled = from.scrambled;
  to.skip = from.skip;
  to.radio = from.radio;
  to.serviceFlags = from.serviceFlags;
  to.originalNetworkId = from.originalNetworkId;
  to.originalTransportStreamId = from.originalTransportStreamId;
  to.originalServiceId = from.originalServiceId;
}

// Brings a stored channel up to what the search found; what the user set stays (number, favourite
// groups, skip, lock), and the channel is offered again.
void update(Channel& stored, const Channel& found) {
  // The number, first number, favourite groups, skip and flag0 are saved first, because copyFields
  // overwrites them.
  const uint16_t number = stored.number, firstNumber = stored.firstNumber;
  const uint8_t favourites = stored.favourites;
  const bool skip = stored.skip, locked = stored.flag0;
  copyFields(stored, found);
  // Clearing the not-offered flag keeps the channel out of the removal pass in searchSaveChannels.
  stored.serviceFlags = uint16_t(found.serviceFlags & ~kServiceNotOffered);
  stored.number = number;
  stored.firstNumber = firstNumber;
  stored.favourites = favourites;
  stored.skip = skip;
  stored.flag0 = locked;
}

void store(const Channel& found, std::map<Key, uint32_t>& stored) {
  // Found and stored channels match when both the transport id and the service id match.
  auto at = stored.find({found.transportId, found.serviceId});
  if (at != stored.end()) {
    // If the stored id no longer resolves, the code falls through and adds a new record.
    if (RecordRef<Channel> held = channelById(at->second)) {
      storeLock();
      update(*held.get(), found);
      storeUnlock();
      return;
    }
  }
  auto* copy = recordNew<Channel>(0);
  if (!copy) return;
  copyFields(*copy, found);
  copy->serviceFlags = uint16_t(copy->serviceFlags & ~kServiceNotOffered);
  // A logical number the network gave is kept when its list has it free.
  const bool free = copy->number != 0xFFFF && copy->number != 0 && !channelByNumber(copy->radio, copy->number);
  if (!channelAddNew(copy, free ? copy->number : -1)) {
    // A copy the store refused is deleted here.
    object_delete(copy);
    return;
  }
  // Recording the new serial means a second channel with the same key in this save updates this
  // record instead of adding another.
  stored[{copy->transportId, copy->serviceId}] = copy->serial;
}

}  // namespace

int searchSaveChannels(const SearchSave& save) {
  // With nothing found, it returns 0 without flagging, adding or removing anything.
  if (save.tv.empty() && save.radio.empty()) return 0;
  // Flagging comes before the merge, so every remembered channel the search finds again has its
  // flag cleared by update.
  if (save.replace)
    for (uint32_t id : save.remembered)
      if (RecordRef<Channel> c = channelById(id)) {
        storeLock();
        c->serviceFlags |= kServiceNotOffered;
        storeUnlock();
      }
  std::map<Key, uint32_t> stored;
  // The map is built from the store after flagging, so it holds every stored channel, flagged ones
  // included.
  consumeRecords<Channel>(Records<Channel>::list(), [&](Channel* c) {
    stored.emplace(Key{c->transportId, c->serviceId}, c->serial);
  });
  for (const std::vector<Channel*>* table : {&save.tv, &save.radio})
    for (const Channel* c : *table)
      if (c) store(*c, stored);
  // A flagged channel stays only when the table on air names its own transport and service.
  uint32_t onAir = 0;
  std::vector<uint16_t> services;
  // Without a callback, or when it returns false, no channel counts as listed, so every remembered
  // channel still flagged is removed.
  const bool patCame = save.patOnAir && save.patOnAir(&onAir, &services, save.patUser);
  // Only the channels this search put in question are checked: a channel hidden before stays so.
  if (save.replace)
    for (uint32_t id : save.remembered) {
      RecordRef<Channel> c = channelById(id);
      // Skips channels that are gone and those the merge cleared.
      if (!c || !(c->serviceFlags & kServiceNotOffered)) continue;
      // Example: a channel on transport 12 with service 101 stays only if onAir is 12 and services
      // contains 101.
      const bool listed = patCame && c->transportId == onAir &&
                          std::find(services.begin(), services.end(), c->serviceId) != services.end();
      if (!listed) channelRemove(c.get());
    }
  // The result is channelSave's; flag changes and removals are saved together with the merge.
  return channelSave(0);
}
