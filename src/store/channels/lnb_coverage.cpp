// Which LNB serves a satellite, which transports an LNB can receive, and which pairs one LNB feed can
// receive together.
#include "store/channels/channel_db.h"
#include "store/channels/filters.h"

namespace {

// The positioner values that lnbForSatellite treats as USALS and DiSEqC 1.2.
constexpr uint32_t kUsals = 3;
constexpr uint32_t kDiseqc12 = 2;
// Splits the Ku band into low and high halves in canShareFeed.
constexpr uint32_t kBandEdge = 11700;

struct Range {
  uint32_t low, high;
  bool has(uint32_t f) const { return f >= low && f <= high; }
};

bool inAny(uint32_t f, std::initializer_list<Range> ranges) {
  for (const Range& r : ranges)
    if (r.has(f)) return true;
  return false;
}

// The oscillator ranges of a Ku-band LNB (types 1 and 2).
bool kuCovers(const LNB* l, uint32_t f) {
  // With band switching, the low band is always 10600–11700. The high band depends on the high
  // oscillator; any other value leaves it {0,0}, which the high.high tests treat as no high band.
  Range low{10600, 11700};
  if (l->bandSwitch == 1) {
    Range high{};
    if (l->highOscillator == 10600) high = {11700, 12750};
    if (l->highOscillator == 10750) high = {11700, 12900};
    // Tone -1 (automatic) allows either band, 0 allows only the low band, and any other tone only
    // the high band. With a high oscillator of 10750, 12800 MHz passes under tone -1 but fails
    // under tone 0.
    if (l->tone == -1) return high.high && (low.has(f) || high.has(f));
    if (l->tone == 0) return low.has(f);
    return high.high && high.has(f);
  }
  // Without band switching, the low oscillator alone selects one fixed range; for example, 11300
  // covers 12250–13450. Any unlisted oscillator covers nothing.
  switch (l->lowOscillator) {
    case 9750:
      return low.has(f);
    case 10600:
      return inAny(f, {{11700, 12750}});
    case 10750:
      return inAny(f, {{11700, 12900}});
    case 11300:
      return inAny(f, {{12250, 13450}});
    case 11475:
      return inAny(f, {{12425, 13620}});
    default:
      return false;
  }
}

bool cCovers(const LNB* l, const Transport* t) {
  Range forH{3200, 4200}, forV{3600, 4800};
  // Byte 382 doubles as the polarisation switch of a C-band LNB.
  if (l->inputUserBand[2] != 0) return (t->polarisation != 0 ? forH : forV).has(t->frequency);
  // Both fallbacks are reached only when byte 382 is 0; its default 0xFF takes the polarisation
  // path above.
  if (l->lowOscillator == 5150) return forH.has(t->frequency);
  if (l->lowOscillator == 5750) return forV.has(t->frequency);
  return false;
}

struct PositionerQuery {
  uint16_t input;
  uint32_t satellite;
};

}  // namespace

bool lnbCovers(const LNB* l, const Transport* t) {
  if (!l || !t) return false;
  // A single-cable LNB covers every transport.
  if (l->singleCable) return true;
  // When either voltage is set, a transport whose polarisation (0 or 1) has a zero voltage is
  // rejected; polarisations 2 and 3 skip this test. With both voltages at 0, no transport is
  // rejected here.
  bool powered = l->voltage0 != 0 || l->voltage1 != 0;
  if (powered && ((t->polarisation == 0 && l->voltage0 == 0) || (t->polarisation == 1 && l->voltage1 == 0)))
    return false;
  uint32_t f = t->frequency;
  // Type 0 is checked as C band and types 1 and 2 as Ku; any other type covers everything.
  switch (l->type) {
    case 0:
      return Range{3200, 4800}.has(f) && cCovers(l, t);
    case 1:
    case 2:
      return Range{10600, 13620}.has(f) && kuCovers(l, f);
    default:
      return true;
  }
}

RecordRef<LNB> lnbForSatellite(const Satellite* s, int input) {
  if (!s || input < 0 || input > 1) return {};
  // The satellite's own LNB for this input is used when its id resolves. Otherwise the first LNB
  // on the same input that is USALS, or DiSEqC 1.2 with this satellite in one of its positions, is
  // used.
  if (s->lnbId[input] >= 0) {
    RecordRef<LNB> own = Records<LNB>::get(static_cast<uint32_t>(s->lnbId[input]));
    if (own) return own;
  }
  PositionerQuery query{static_cast<uint16_t>(input), s->serial};
  Filter* f = filterNew(
      [](void* value, void* user) -> int {
        auto* l = static_cast<const LNB*>(recordOf(value));
        auto* q = static_cast<const PositionerQuery*>(user);
        if (l->input() != q->input) return 1;
        if (l->positioner == kUsals) return 0;
        if (l->positioner != kDiseqc12) return 1;
        for (uint32_t id : l->positions)
          if (id && id == q->satellite) return 0;
        return 1;
      },
      &query);
  RecordRef<LNB> found = f ? Records<LNB>::findFirst(f) : RecordRef<LNB>();
  object_delete(f);
  return found;
}

bool canShareFeed(const Channel* channel, const Transport* transport) {
  if (!channel || !transport) return false;
  RecordRef<Transport> own = transportById(channel->transportId);
  if (!own) return false;
  // A channel that is not on satellite, or a target on terrestrial or cable, always shares. An IP
  // target also shares unless the hooks report variant 12 with tuner configuration 2. Otherwise
  // the two must match in satellite, polarisation and band half: 11200 and 11600 MHz share, while
  // 11600 and 11800 do not.
  if (deliveryOf(own->satelliteId) != DeliverySystem::satellite) return true;
  DeliverySystem other = deliveryOf(transport->satelliteId);
  if (other == DeliverySystem::terrestrial || other == DeliverySystem::cable) return true;
  const ChannelDbHooks& hooks = channelDbHooks();
  bool sharedFeedOnVariant12 =
      hooks.variant && hooks.variant() == 12 && hooks.tunerConfiguration && hooks.tunerConfiguration() == 2;
  if (other == DeliverySystem::ip && !sharedFeedOnVariant12) return true;
  return own->satelliteId == transport->satelliteId && own->polarisation == transport->polarisation &&
         (own->frequency < kBandEdge) == (transport->frequency < kBandEdge);
}
