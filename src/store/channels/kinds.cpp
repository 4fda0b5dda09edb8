// The record kinds of the channel database and their repositories.
#include "store/channels/channel_db.h"
#include "store/channels/channel_index.h"
#include "store/channels/codecs.h"

namespace {

// A channel names a stored transport. With no transport stored at all the channels are kept: then the
// transport file, not every channel, is what was lost.
bool channelCheck(const Object* record) {
  Repository* transports = g_transportHandle.repository(Records<Transport>::open);
  if (!transports || mapCount(transports->records) == 0) return true;
  return repositoryHasLocked(transports, static_cast<const Channel*>(record)->transportId) != 0;
}

const RecordVersion kTransportVersions[] = {{1, transportRead}, {0, transportReadV0}, {0, nullptr}};
const RecordVersion kLnbVersions[] = {{3, lnbRead}, {0, nullptr}};
const RecordVersion kChannelVersions[] = {{1, channelRead}, {0, channelReadV0}, {0, nullptr}};
const RecordVersion kNetworkVersions[] = {{5, networkRead}, {0, nullptr}};

// After a restore the network and transport stream ids are learned again from the broadcast.
void clearTransportIds() {
  List* all = repositoryListAll("Transport", 0);
  for (ListPos p = firstPos(all); p; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    auto* t = static_cast<Transport*>(recordOf(v));
    t->networkId = 0;
    t->transportStreamId = 0;
  }
  clearAndDestroy(all);
  object_delete(all);
}

// The IP settings always exist; the first spare word is cleared on every load.
void ensureNetworkRecord() {
  Reference* ref = repositoryGet("Network", 1);
  if (ref) {
    static_cast<Network*>(ref->target)->words[0] = 0;
    reference_release(ref);
    return;
  }
  Network* n = recordNew<Network>(1);
  if (n && !repositoryAdd("Network", n)) object_delete(n);
}

const RecordKind kSatelliteKind{"Satellite", Satellite::kClassId, nullptr, satelliteRead, satelliteWrite, nullptr,
                                nullptr};
const RecordKind kTransportKind{
    "Transport", Transport::kClassId, kTransportVersions, nullptr, transportWrite, clearTransportIds, nullptr,
    nullptr,     &g_transportHandle};
const RecordKind kLnbKind{"LNB", LNB::kClassId, kLnbVersions, nullptr, lnbWrite, nullptr, nullptr};
const RecordKind kChannelKind{"Channel", Channel::kClassId, kChannelVersions, nullptr,        channelWrite,
                              nullptr,   nullptr,           channelCheck,     &g_channelIndex};
const RecordKind kFavouriteKind{"Favourites", Favourite::kClassId, nullptr, favouriteRead, favouriteWrite, nullptr,
                                nullptr};
const RecordKind kNetworkKind{"Network",    Network::kClassId, kNetworkVersions,   nullptr,
                              networkWrite, nullptr,           ensureNetworkRecord};
const RecordKind kCalendarKind{
    "CalendarEntry", CalendarEntry::kClassId, nullptr, calendarEntryRead, calendarEntryWrite, nullptr, nullptr};

}  // namespace

template <>
const RecordKind& kindOf<Satellite>() {
  return kSatelliteKind;
}
template <>
const RecordKind& kindOf<Transport>() {
  return kTransportKind;
}
template <>
const RecordKind& kindOf<LNB>() {
  return kLnbKind;
}
template <>
const RecordKind& kindOf<Channel>() {
  return kChannelKind;
}
template <>
const RecordKind& kindOf<Favourite>() {
  return kFavouriteKind;
}
template <>
const RecordKind& kindOf<Network>() {
  return kNetworkKind;
}
template <>
const RecordKind& kindOf<CalendarEntry>() {
  return kCalendarKind;
}
