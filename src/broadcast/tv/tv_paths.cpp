// Which inputs can receive a channel, whether it can be watched now, which path takes it, and tuning
// a path to a transport.
#include <algorithm>

#include "broadcast/tv/tv_internal.h"
#include "devices/tuner/positioner.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

// Maps a delivery system to the tuner input type code that tunerInputType returns; satellite and
// anything unlisted give 1.
int inputTypeOf(DeliverySystem d) {
  switch (d) {
    case DeliverySystem::terrestrial:
      return 4;
    case DeliverySystem::cable:
      return 2;
    case DeliverySystem::ip:
      return 8;
    default:
      return 1;
  }
}

int tunerConfiguration() {
  RecordRef<Configuration> c = configGet();
  return c ? c->tunerConfiguration : 0;
}

// The index of the input among the inputs of its type (0 for the first satellite input, ...).
int indexAmongType(int input) {
  int n = 0;
  // Counts the earlier inputs of the same type; with types {1, 2, 1}, input 2 gives 1.
  for (int i = 0; i < input; ++i) n += tunerInputType(i) == tunerInputType(input);
  return n;
}

int firstInputOfType(int type) {
  // Only inputs below both the tuner count and kTvInputs are searched.
  for (int i = 0; i < std::min(tunerInputCount(), kTvInputs); ++i)
    if (tunerInputType(i) == type) return i;
  return -1;
}

bool onOwnTransport(const TvPath& p, const Channel& c) { return p.ownUse() && p.transportId == c.transportId; }
// A path can take the channel only when it is not busy and its input's bit is set in the mask.
bool canTake(const TvPath& p, uint32_t mask) { return !p.busy() && (mask & (1u << p.input)); }

RecordRef<LNB> lnbOfInput(const Transport& t, int input) {
  RecordRef<Satellite> sat = satelliteById(t.satelliteId);
  return sat ? lnbForSatellite(sat.get(), indexAmongType(input)) : RecordRef<LNB>();
}

// A satellite input in own use limits the other to its LNB feed (one LNB feeds both inputs).
bool sharedFeedAllows(TvControl& tv, const Channel& c) {
  // Checks the first and second satellite inputs in turn. The first one in own use whose LNB is
  // not single-cable decides, through canShareFeed. When none qualifies, the channel is allowed.
  for (int n = 0; n < 2; ++n) {
    int input = -1;
    for (int i = 0, seen = 0; i < kTvInputs; ++i)
      if (tunerInputType(i) == 1 && seen++ == n) input = i;
    if (input < 0 || !tv.paths[input].ownUse()) continue;
    RecordRef<Transport> own = transportById(tv.paths[input].transportId);
    if (!own) continue;
    RecordRef<LNB> lnb = lnbOfInput(*own.get(), input);
    if (lnb && lnb->singleCable) continue;
    return canShareFeed(&c, own.get());
  }
  return true;
}

}  // namespace

uint32_t tvInputMask(const Transport& t) {
  DeliverySystem d = deliveryOf(t.satelliteId);
  uint32_t mask = 0;
  for (int i = 0; i < std::min(tunerInputCount(), kTvInputs); ++i) {
    if (tunerInputType(i) != inputTypeOf(d)) continue;
    // Satellite inputs also need an LNB for their index that covers the transport; other types
    // pass on type alone.
    if (d == DeliverySystem::satellite) {
      RecordRef<LNB> lnb = lnbOfInput(t, i);
      if (!lnb || !lnbCovers(lnb.get(), &t)) continue;
    }
    mask |= 1u << i;
  }
  return mask;
}

bool tvChannelAvailable(TvControl& tv, const Channel& c) {
  RecordRef<Transport> t = transportById(c.transportId);
  uint32_t mask = t ? tvInputMask(*t.get()) : 0;
  if (mask == 0) return false;
  int config = tunerConfiguration();
  std::lock_guard guard(tv.lock);
  // In configurations 0 and 3, at least one type's first input must either already carry the
  // channel's transport in own use or be free to take it.
  if (config == 0 || config == 3) {
    bool pass = false;
    for (int type : {1, 2, 4, 8}) {
      int i = firstInputOfType(type);
      if (i >= 0 && (onOwnTransport(tv.paths[i], c) || canTake(tv.paths[i], mask))) pass = true;
    }
    if (!pass) return false;
  } else if (config == 2 && !sharedFeedAllows(tv, c)) {
    return false;
  }
  // Without picture-in-picture, any path that is on the transport or can take it is enough.
  if (tv.pipChannel == 0) {
    return std::any_of(std::begin(tv.paths), std::end(tv.paths),
                       [&](const TvPath& p) { return onOwnTransport(p, c) || canTake(p, mask); });
  }
  // The channel shown in picture-in-picture cannot also be chosen.
  if (c.serial == tv.pipChannel) return false;
  // Configurations 0 and 3 have already passed the per-type check above.
  if (config == 0 || config == 3) return true;
  return std::any_of(std::begin(tv.paths), std::end(tv.paths), [&](const TvPath& p) { return canTake(p, mask); });
}

int tvChoosePath(TvControl& tv, const Channel& c, bool pip) {
  RecordRef<Transport> t = transportById(c.transportId);
  uint32_t mask = t ? tvInputMask(*t.get()) : 0;
  std::lock_guard guard(tv.lock);
  int main = tv.mainInput;
  // Any input serves, so the main input is used, or the next one (wrapping) for
  // picture-in-picture.
  if (mask == kTvAnyInput) return pip ? (main + 1) % kTvInputs : main;
  // Picture-in-picture never takes the main picture's path.
  auto serves = [&](const TvPath& p) { return (mask & (1u << p.input)) && !(pip && p.input == main); };
  // A path already on the transport is preferred; transportId 0 marks an untuned path.
  for (const TvPath& p : tv.paths)
    if (serves(p) && p.transportId == c.transportId && p.transportId != 0) return p.input;
  for (const TvPath& p : tv.paths)
    if (serves(p) && canTake(p, mask)) return p.input;
  return -1;
}

int tvTunePath(TvControl& tv, int input, uint32_t transportId, bool wait) {
  if (input < 0 || input >= kTvInputs) return -1;
  TvPath& path = tv.paths[input];
  TvDevices* dev = tvDevices();
  RecordRef<Transport> t = transportById(transportId);
  if (!t) return -1;
  DeliverySystem d = deliveryOf(t->satelliteId);
  uint32_t onTransport = 0;
  tvLocked(tv, [&] { onTransport = path.transportId; });
  // The same transport (not IP) needs no retune; a non-main input only has its SI started.
  if (onTransport == transportId && d != DeliverySystem::ip) {
    if (input != tv.mainInput) dev->siStart(input);
    return 0;
  }
  // A failure releases the device, clears the path's transport and channel, and posts the notice.
  auto fail = [&](int notice) {
    dev->release(input);
    tvLocked(tv, [&] { path.transportId = path.channelId = 0; });
    tvNotice(notice, input);
    return -1;
  };
  if (tunerInputType(input) != inputTypeOf(d)) return fail(kTvNoticeTuningFailed);
  RecordRef<Configuration> config = configGet();
  TuneRequest request;
  if (d == DeliverySystem::terrestrial || d == DeliverySystem::cable) {
    request = d == DeliverySystem::cable ? tuneCable(*t.get())
                                         : tuneTerrestrial(*t.get(), config ? config->antennaSupply : 0);
    if (dev->tune(input, request) != 0) return fail(kTvNoticeTuningFailed);
  } else if (d == DeliverySystem::satellite) {
    RecordRef<Satellite> sat = satelliteById(t->satelliteId);
    RecordRef<LNB> lnb = lnbOfInput(*t.get(), input);
    request =
        tuneSatellite(*t.get(), lnb.get(), sat.get(), config ? config->longitude : 0, config ? config->latitude : 0);
    if (request.words[kSatPositioner] == 2 && sat) {
      // The dish angle for this site, kept in the satellite record.
      int32_t angle = 0;
      // The angle is saved only when the positioner computes it and it differs from the stored
      // one.
      if (positioner_angle(sat->position + request.words[kSatPositioner4], request.words[kSatPositioner2],
                           request.words[kSatPositioner3], &angle) == 0 &&
          angle != sat->motorAngle) {
        sat->motorAngle = angle;
        Records<Satellite>::save();
      }
    }
    if (request.words[kSatPositioner] != 0 && dev->moveDish(input, request) != 0) {
      tvNotice(kTvNoticePositioner, input);
      (void)wait;  // the simulated positioner arrives at once
    }
    // A single-cable LNB fails for inputs above 2 or when the input's user band is 0xFF.
    if (lnb && lnb->singleCable && (input > 2 || lnb->inputUserBand[input] == 0xFF)) return fail(kTvNoticeLnbError);
    // The second call is the one retry, made only when the first tune fails.
    if (dev->tune(input, request) != 0 && dev->tune(input, request) != 0) return fail(kTvNoticeTuningFailed);
    int fec = dev->lockedFec(input);
    // The FEC the tuner locked on is written back when it differs from the transport's.
    if (fec >= 0 && fec != t->fec) {
      t->fec = static_cast<uint16_t>(fec);
      Records<Transport>::save();
    }
  } else {
    return fail(kTvNoticeTuningFailed);  // IP: the network layer is not present on this receiver
  }
  // The path records the transport only after tuning succeeded.
  tvLocked(tv, [&] { path.transportId = transportId; });
  return 0;
}

TvSignal tvSignal(int input) {
  TvControl* tv = tvInstance();
  // 255 selects the main input, or input 0 before the instance exists.
  if (input == 255) input = tv ? tv->mainInput.load() : 0;
  // Out-of-range and IP inputs return a default signal.
  if (input < 0 || input >= kTvInputs || tunerInputType(input) == 8) return {};
  TvSignal s = tvDevices()->signal(input);
  s.errors = std::min(s.errors, 254);
  return s;
}

bool tvLocked(int input) {
  int type = tunerInputType(input);
  // Input types other than 1, 2 and 4 are always reported as locked.
  if (type != 1 && type != 2 && type != 4) return true;
  return tvDevices()->locked(input);
}
