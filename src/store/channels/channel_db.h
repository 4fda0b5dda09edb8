#pragma once
// The channel database: the record kinds' repositories (Records<Satellite>, Records<Channel>, ...),
// the lookups, the removals that cascade down the id references, and LNB coverage and feed sharing.
// Lookups hand out RecordRefs, which keep their record alive after another task removes it.
#include <cstdint>

#include "store/channels/records.h"
#include "store/records/record_kind.h"

template <>
const RecordKind& kindOf<Satellite>();
template <>
const RecordKind& kindOf<Transport>();
template <>
const RecordKind& kindOf<LNB>();
template <>
const RecordKind& kindOf<Channel>();
template <>
const RecordKind& kindOf<Favourite>();
template <>
const RecordKind& kindOf<Network>();
template <>
const RecordKind& kindOf<CalendarEntry>();

// What the channel database asks of the parts above it. Unset hooks mean: tuner configuration 0,
// renumber option off, variant 5, no timers, no live lists; an unset removal hook is reported once
// (a diagnostic line) when a removal needs it.
struct ChannelDbHooks {
  int (*tunerConfiguration)() = nullptr;  // 2: one LNB feeds both tuner inputs
  int (*renumberOption)() = nullptr;
  int (*variant)() = nullptr;
  void (*removeTimersOfChannel)(uint32_t channelId) = nullptr;
  void (*removeTransportFromLiveLists)(uint32_t transportId) = nullptr;
};
void channelDbSetHooks(const ChannelDbHooks& hooks);
const ChannelDbHooks& channelDbHooks();

enum class DeliverySystem { satellite, terrestrial, cable, ip };
DeliverySystem deliveryOf(uint32_t satelliteId);

// The delivery-system satellites (3600, 3700, 3800, 3900, 3950) without asking the repository; else
// the stored satellite. With tuner configuration 2 the stored record's input-1 LNB id becomes its
// input-0 LNB id.
RecordRef<Satellite> satelliteById(uint32_t id);
RecordRef<Satellite> satelliteOfTransport(const Transport* transport);
RecordRef<Transport> transportById(uint32_t id);
RecordRef<Channel> channelById(uint32_t id);
RecordRef<Transport> transportOfChannel(const Channel* channel);
// The first channel (lowest id) whose original network id, transport stream id and service id all
// match. Constant time (see channel_index.h).
RecordRef<Channel> channelByIds(uint16_t networkId, uint16_t transportStreamId, uint16_t serviceId);
// The channel of the TV (or radio) list with that number (lowest id when several share it). Constant time.
RecordRef<Channel> channelByNumber(bool radio, uint16_t number);
// The same three lookups for a caller that holds the store lock (storeLock) over many of them, a
// screen filling its rows say: the record itself, valid until the caller releases the lock; no
// handle is made, so a lookup costs about what a hash-map find does.
Channel* channelByIdLocked(uint32_t id);
Channel* channelByNumberLocked(bool radio, uint16_t number);
Channel* channelByIdsLocked(uint16_t networkId, uint16_t transportStreamId, uint16_t serviceId);
List* channelsOfKind(bool radio, int asArray);
RecordRef<Favourite> favouriteGroup(int n);  // 1..8

// Adds the channel with the number one above the highest of its list (TV or radio), 1 in an empty one.
int channelAdd(Channel* channel);
// Adds a channel made in this run (its object serial may meet a stored id): it takes a new id of the
// repository, and the number given, or with -1 the next of its list as channelAdd gives.
int channelAddNew(Channel* channel, int number);
// Removes the channel's timers first, then the channel.
int channelRemove(Channel* channel);
// Takes the transport off the live lists, removes its channels, then the transport.
int transportRemove(Transport* transport);
// Removes the satellite's transports (with their channels), then the satellite.
int satelliteRemove(Satellite* satellite);
// Saves the channels (layout version 1). With renumber and the configuration's renumber option on,
// the TV channels and then the radio channels, each in number order, are numbered 1, 2, 3 ... first.
int channelSave(int renumber);

// The LNB that serves the satellite on a tuner input (0 or 1 among the satellite inputs): the
// satellite's LNB for that input, else an LNB of that input with a positioner that reaches it.
RecordRef<LNB> lnbForSatellite(const Satellite* satellite, int input);
// Whether the LNB can receive the satellite transport (a single-cable LNB receives everything).
bool lnbCovers(const LNB* lnb, const Transport* transport);
// Whether the channel and the transport can be received together from one LNB feed.
bool canShareFeed(const Channel* channel, const Transport* transport);

// Creates a new LNB for a tuner input: id = input << 16 | the lowest free low half (from 1).
LNB* lnbCreate(uint16_t input);
