#pragma once
// Filters and orderings over channel-database lists. List values are References to records (plain
// record pointers work too). Filters pass (0) or reject; they are new Filter objects, destroyed by the
// caller with object_delete. Data a filter points to must outlive it.
#include <cstdint>

#include "store/containers/filter.h"
#include "store/containers/list.h"

constexpr int32_t kAnySatellite = -2;

Filter* channelFilterTransport(uint32_t transportId);
Filter* channelFilterSatellite(int32_t satelliteId);  // of the channel's transport; kAnySatellite
Filter* channelFilterRadio(bool radio);
Filter* channelFilterScrambled(bool scrambled);
// Passes channels whose service flags have all bits of `mask` set (set) or clear (!set).
Filter* channelFilterServiceFlags(uint16_t mask, bool set);
Filter* channelFilterServiceId(uint16_t serviceId);
Filter* channelFilterTransportStreamId(uint16_t id);  // the id found in the broadcast
Filter* channelFilterNetworkId(uint16_t id);          // the original network id found in the broadcast
struct TransportIdSet {
  uint32_t ids[8];
  int count;
};
Filter* channelFilterTransports(const TransportIdSet* set);
// Passes when the mask is 0 or shares a group with the channel.
Filter* channelFilterFavourites(uint8_t mask);
// Passes channels whose number, in decimal, begins with the digits (a zero-terminated string).
Filter* channelFilterNumberPrefix(const char* digits);
Filter* transportFilterSatellite(int32_t satelliteId);  // kAnySatellite
// Band 1: 3200-4800 MHz, 2: 10600-13620 MHz, 3: any.
Filter* transportFilterBand(int band);

// Orderings for sort: every one is a strict weak order (ties broken as listed, the record id last
// where the listed keys could leave different records equal by accident of a partial key).
int channelCompareNumber(ListValue a, ListValue b);
int channelCompareRadioNumber(ListValue a, ListValue b);
int channelCompareRadioFirstNumber(ListValue a, ListValue b);
int channelCompareName(ListValue a, ListValue b);       // ties by id
int channelCompareSatellite(ListValue a, ListValue b);  // satellite id, transport id, name, id
int channelCompareScrambled(ListValue a, ListValue b);  // ties by name, then id
int channelCompareFrequency(ListValue a, ListValue b);  // of the transport
int transportCompareSatellite(ListValue a, ListValue b);
int transportCompareFrequency(ListValue a, ListValue b);
int transportCompareFrequencyDown(ListValue a, ListValue b);
int transportCompareTuning(ListValue a, ListValue b);  // frequency, symbol rate, FEC
int transportCompareIds(ListValue a, ListValue b);     // network id, transport stream id
int transportComparePolarisation(ListValue a, ListValue b);
// The per-system orderings put their own system's transports first, the others after, grouped by
// system (a total order; the system's own keys decide only between two of its transports).
int transportCompareCable(ListValue a, ListValue b);        // frequency, symbol rate, QAM
int transportCompareTerrestrial(ListValue a, ListValue b);  // frequency, hierarchy, code, bandwidth, constellation
int transportCompareIp(ListValue a, ListValue b);           // address
// Not an ordering: 0 when two transports are the same multiplex (same satellite and polarisation,
// frequencies within 1). Used to find the stored transport of a scanned one, never to sort.
int transportCompareNear(ListValue a, ListValue b);
