/*
 * Builds Filter objects that test channel and transport list values. Each filter is a capture-less
 * callback passed to filterNew together with one user pointer. Scalar criteria are packed into the
 * bits of that pointer. The transport-id set and the digit string are passed as real pointers, so
 * they must outlive the filter. Every callback first resolves the value to a record and checks its
 * class id, returning 1 (reject) for any other kind and 0 to pass.
 */
#include "store/channels/filters.h"

#include <cstdio>
#include <type_traits>

#include "store/channels/channel_db.h"

namespace {

// Scalars ride in the user pointer itself, so nothing is allocated and nothing has to be freed
// with the filter; unpack gives back the same 32 bits.
void* pack(uint32_t v) { return reinterpret_cast<void*>(static_cast<uintptr_t>(v)); }
uint32_t unpack(void* user) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user)); }

// Null unless the value resolves to a record whose class id is Channel's, so a channel filter
// applied to a transport list rejects every value instead of misreading it.
const Channel* channel(void* value) {
  Object* o = recordOf(value);
  return o && o->classId == Channel::kClassId ? static_cast<const Channel*>(o) : nullptr;
}
const Transport* transport(void* value) {
  Object* o = recordOf(value);
  return o && o->classId == Transport::kClassId ? static_cast<const Transport*>(o) : nullptr;
}

// A test over channels: passes when `pass` says so; non-channels are rejected.
template <class Pass>
Filter* channelFilter(uint32_t data, Pass) {
  // The callback cannot capture anything, so it rebuilds the predicate with Pass{}; that works
  // only for a stateless lambda, and the assert rejects one whose captures would be lost.
  static_assert(std::is_empty_v<Pass>);
  return filterNew(
      [](void* value, void* user) -> int {
        const Channel* c = channel(value);
        return c && Pass{}(c, user) ? 0 : 1;
      },
      pack(data));
}

// 0 when the transport id is not stored, so such a channel matches no stored satellite.
uint32_t satelliteOf(uint32_t transportId) {
  RecordRef<Transport> t = transportById(transportId);
  return t ? t->satelliteId : 0;
}

}  // namespace

Filter* channelFilterTransport(uint32_t transportId) {
  return channelFilter(transportId, [](const Channel* c, void* u) { return c->transportId == unpack(u); });
}

Filter* channelFilterSatellite(int32_t satelliteId) {
  return channelFilter(static_cast<uint32_t>(satelliteId), [](const Channel* c, void* u) {
    // The packed value is compared as signed so that kAnySatellite survives the round trip: -2
    // packs to 0xFFFFFFFE and unpacks back to -2.
    return static_cast<int32_t>(unpack(u)) == kAnySatellite || satelliteOf(c->transportId) == unpack(u);
  });
}

Filter* channelFilterRadio(bool radio) {
  return channelFilter(radio, [](const Channel* c, void* u) { return c->radio == (unpack(u) != 0); });
}

Filter* channelFilterScrambled(bool scrambled) {
  return channelFilter(scrambled, [](const Channel* c, void* u) { return c->scrambled == (unpack(u) != 0); });
}

Filter* channelFilterServiceFlags(uint16_t mask, bool set) {
  // Bit 16 carries `set` beside the 16-bit mask: mask 0x104 with set packs to 0x10104, and the
  // callback takes back 0x104 from the low bits. With mask 0, both branches pass every channel.
  return channelFilter(uint32_t{mask} | (set ? 0x10000u : 0), [](const Channel* c, void* u) {
    uint16_t mask = static_cast<uint16_t>(unpack(u));
    return (unpack(u) & 0x10000u) ? (c->serviceFlags & mask) == mask : (c->serviceFlags & mask) == 0;
  });
}

Filter* channelFilterServiceId(uint16_t serviceId) {
  return channelFilter(serviceId, [](const Channel* c, void* u) { return c->serviceId == unpack(u); });
}

Filter* channelFilterTransportStreamId(uint16_t id) {
  return channelFilter(id, [](const Channel* c, void* u) { return c->originalTransportStreamId == unpack(u); });
}

Filter* channelFilterNetworkId(uint16_t id) {
  return channelFilter(id, [](const Channel* c, void* u) { return c->originalNetworkId == unpack(u); });
}

Filter* channelFilterTransports(const TransportIdSet* set) {
  if (!set) return nullptr;
  return filterNew(
      [](void* value, void* user) -> int {
        const Channel* c = channel(value);
        auto* s = static_cast<const TransportIdSet*>(user);
        // At most 8 ids are read even when count is larger; a null channel or a count of 0 or less
        // rejects.
        for (int i = 0; c && i < s->count && i < 8; ++i)
          if (s->ids[i] == c->transportId) return 0;
        return 1;
      },
      const_cast<TransportIdSet*>(set));
}

Filter* channelFilterFavourites(uint8_t mask) {
  // One shared bit is enough: mask 0b0101 passes a channel whose favourites are 0b0100 (group 3)
  // and rejects one whose favourites are 0b0010.
  return channelFilter(mask, [](const Channel* c, void* u) { return unpack(u) == 0 || (c->favourites & unpack(u)); });
}

Filter* channelFilterNumberPrefix(const char* digits) {
  if (!digits) return nullptr;
  return filterNew(
      [](void* value, void* user) -> int {
        const Channel* c = channel(value);
        if (!c) return 1;
        char number[8];
        // A uint16_t has at most 5 decimal digits, so the number and its terminator fit in 8
        // bytes.
        std::snprintf(number, sizeof number, "%u", unsigned{c->number});
        auto* typed = static_cast<const char*>(user);
        // An empty string passes every channel. "12" passes 12, 120 and 1234 but not 21. A typed
        // string longer than the number stops at the number's terminator, so "123" rejects 12.
        for (int i = 0; typed[i]; ++i)
          if (typed[i] != number[i]) return 1;  // also stops at the number's end
        return 0;
      },
      const_cast<char*>(digits));
}

Filter* transportFilterSatellite(int32_t satelliteId) {
  return filterNew(
      [](void* value, void* user) -> int {
        const Transport* t = transport(value);
        int32_t want = static_cast<int32_t>(unpack(user));
        // The packed satellite is compared in its signed form so that kAnySatellite passes any
        // transport; any other value must equal the transport's satellite id.
        return t && (want == kAnySatellite || t->satelliteId == static_cast<uint32_t>(want)) ? 0 : 1;
      },
      pack(static_cast<uint32_t>(satelliteId)));
}

Filter* transportFilterBand(int band) {
  return filterNew(
      [](void* value, void* user) -> int {
        const Transport* t = transport(value);
        if (!t) return 1;
        // The band value travels packed in the pointer. A transport at 11000 MHz passes band 2 but
        // not band 1. Band 3 passes every transport and still rejects non-transports; any band
        // outside 1–3 rejects everything.
        switch (unpack(user)) {
          case 1:
            return t->frequency >= 3200 && t->frequency <= 4800 ? 0 : 1;
          case 2:
            return t->frequency >= 10600 && t->frequency <= 13620 ? 0 : 1;
          case 3:
            return 0;
          default:
            return 1;
        }
      },
      pack(static_cast<uint32_t>(band)));
}
