// Orderings of channels and transports for sort. Each compares a chain of keys; the chains are total
// over their keys so sorting never meets an inconsistent comparison.
#include <initializer_list>

#include "store/channels/channel_db.h"
#include "store/channels/filters.h"

namespace {

template <class T>
const T& as(ListValue v) {
  // There is no class check here, so a list handed to one of these orderings must hold only
  // records of the kind it compares.
  return *static_cast<const T*>(recordOf(v));
}

// Widening to int64_t avoids the wrap that subtracting uint32_t values would cause: cmp(0,
// 4000000000) is -1. The result is always -1, 0 or 1.
int cmp(int64_t a, int64_t b) { return (a > b) - (a < b); }

// The first non-zero comparison of a chain.
int chain(std::initializer_list<int> steps) {
  // Every step is an argument, so all keys of a chain are computed even when the first one
  // decides. That includes transport lookups.
  for (int s : steps)
    if (s) return s;
  return 0;
}

int names(const Channel& a, const Channel& b) {
  // Reduced to -1, 0 or 1 so that it fits a chain like the cmp results.
  int c = a.name.compare(b.name);
  return (c > 0) - (c < 0);
}

uint32_t transportField(uint32_t transportId, uint32_t Transport::*field) {
  RecordRef<Transport> t = transportById(transportId);
  // 0 when the transport is not stored, so channels of a missing transport sort as satellite 0 and
  // frequency 0.
  return t ? t.get()->*field : 0;
}

// Per-system orderings: the system's own transports first; the rest grouped by system.
int systemRank(const Transport& t, DeliverySystem own) {
  DeliverySystem d = deliveryOf(t.satelliteId);
  // The own system ranks 0. Every other system ranks 1 plus its enum value, which keeps foreign
  // transports grouped by system.
  return d == own ? 0 : 1 + static_cast<int>(d);
}

template <class Keys>
int withinSystem(ListValue av, ListValue bv, DeliverySystem own, Keys keys) {
  const auto& a = as<Transport>(av);
  const auto& b = as<Transport>(bv);
  int ra = systemRank(a, own), rb = systemRank(b, own);
  // Different ranks decide by rank alone. So do two foreign transports of the same system, which
  // then compare equal; only two of the own system's transports reach the keys.
  if (ra != rb || ra != 0) return cmp(ra, rb);
  return keys(a, b);
}

// Constellations other than 1, 16 and 64 (automatic, unknown) count as one value.
int constellationKey(uint16_t c) { return c == 1 || c == 16 || c == 64 ? c : 0; }

uint32_t addressOrder(uint32_t networkOrder) {
  const auto* p = reinterpret_cast<const uint8_t*>(&networkOrder);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

int channelCompareNumber(ListValue a, ListValue b) { return cmp(as<Channel>(a).number, as<Channel>(b).number); }

int channelCompareRadioNumber(ListValue av, ListValue bv) {
  const auto &a = as<Channel>(av), &b = as<Channel>(bv);
  return chain({cmp(a.radio, b.radio), cmp(a.number, b.number)});
}

int channelCompareRadioFirstNumber(ListValue av, ListValue bv) {
  const auto &a = as<Channel>(av), &b = as<Channel>(bv);
  return chain({cmp(a.radio, b.radio), cmp(a.firstNumber, b.firstNumber)});
}

int channelCompareName(ListValue av, ListValue bv) {
  const auto &a = as<Channel>(av), &b = as<Channel>(bv);
  return chain({names(a, b), cmp(a.serial, b.serial)});
}

int channelCompareSatellite(ListValue av, ListValue bv) {
  const auto &a = as<Channel>(av), &b = as<Channel>(bv);
  // Channels on different transports are ordered by satellite id, then by transport id. Channels
  // on the same transport are ordered by name, then by serial.
  if (a.transportId != b.transportId) {
    int bySatellite = cmp(transportField(a.transportId, &Transport::satelliteId),
                          transportField(b.transportId, &Transport::satelliteId));
    return chain({bySatellite, cmp(a.transportId, b.transportId)});
  }
  return chain({names(a, b), cmp(a.serial, b.serial)});
}

int channelCompareScrambled(ListValue av, ListValue bv) {
  const auto &a = as<Channel>(av), &b = as<Channel>(bv);
  return chain({cmp(a.scrambled, b.scrambled), names(a, b), cmp(a.serial, b.serial)});
}

int channelCompareFrequency(ListValue av, ListValue bv) {
  const auto &a = as<Channel>(av), &b = as<Channel>(bv);
  // Only the frequency is compared; channels at equal frequencies are left tied.
  return cmp(transportField(a.transportId, &Transport::frequency),
             transportField(b.transportId, &Transport::frequency));
}

int transportCompareSatellite(ListValue a, ListValue b) {
  return cmp(as<Transport>(a).satelliteId, as<Transport>(b).satelliteId);
}

int transportCompareFrequency(ListValue a, ListValue b) {
  return cmp(as<Transport>(a).frequency, as<Transport>(b).frequency);
}

// Swapping the arguments gives the descending frequency order.
int transportCompareFrequencyDown(ListValue a, ListValue b) { return transportCompareFrequency(b, a); }

int transportCompareTuning(ListValue av, ListValue bv) {
  const auto &a = as<Transport>(av), &b = as<Transport>(bv);
  return chain({cmp(a.frequency, b.frequency), cmp(a.symbolRate, b.symbolRate), cmp(a.fec, b.fec)});
}

int transportCompareIds(ListValue av, ListValue bv) {
  const auto &a = as<Transport>(av), &b = as<Transport>(bv);
  return chain({cmp(a.networkId, b.networkId), cmp(a.transportStreamId, b.transportStreamId)});
}

int transportComparePolarisation(ListValue a, ListValue b) {
  return cmp(as<Transport>(a).polarisation, as<Transport>(b).polarisation);
}

int transportCompareCable(ListValue a, ListValue b) {
  return withinSystem(a, b, DeliverySystem::cable, [](const Transport& x, const Transport& y) {
    return chain({cmp(x.frequency, y.frequency), cmp(x.symbolRate, y.symbolRate), cmp(x.fec, y.fec)});
  });
}

int transportCompareTerrestrial(ListValue a, ListValue b) {
  return withinSystem(a, b, DeliverySystem::terrestrial, [](const Transport& x, const Transport& y) {
    // For terrestrial transports, polarisation holds the hierarchy and symbolRate holds the
    // bandwidth code.
    return chain({cmp(x.frequency, y.frequency), cmp(x.polarisation, y.polarisation), cmp(x.code, y.code),
                  cmp(x.symbolRate, y.symbolRate), cmp(constellationKey(x.fec), constellationKey(y.fec))});
  });
}

int transportCompareIp(ListValue a, ListValue b) {
  return withinSystem(a, b, DeliverySystem::ip, [](const Transport& x, const Transport& y) {
    // Only the address is compared; the port in symbolRate is not.
    return cmp(addressOrder(x.frequency), addressOrder(y.frequency));
  });
}

int transportCompareNear(ListValue av, ListValue bv) {
  const auto &a = as<Transport>(av), &b = as<Transport>(bv);
  // The difference is taken in 64 bits so it cannot wrap. Frequencies 11778 and 11779 compare
  // equal, while 11777 against 11779 gives -1. Because the tolerance chains, this is not an order.
  int64_t df = int64_t{a.frequency} - int64_t{b.frequency};
  return chain({cmp(a.satelliteId, b.satelliteId), cmp(a.polarisation, b.polarisation), df > 1 ? 1 : df < -1 ? -1 : 0});
}
