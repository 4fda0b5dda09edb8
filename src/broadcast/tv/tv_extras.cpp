// The parental check of the playing channel, picture-in-picture, standby and the settings passed on
// to the tuner layer.
#include <algorithm>
#include <thread>
#include <utility>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_internal.h"
#include "broadcast/tv/tv_slots.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

// Only this key moves the picture-in-picture window on to the next corner; any other key puts it
// back in the stored corner.
constexpr uint16_t kKeyPipCorner = 403;
constexpr int kBlockedCommand = 46, kUnblockedCommand = 48;

// The deep-standby wait thread, its stop flag, and whether a wait is under way.
std::thread g_deepStandby;
std::atomic<bool> g_deepStandbyStop{false};
std::atomic<bool> g_inDeepStandby{false};

// Without a hook the receiver counts as on, so a deep-standby wait ends after its first second.
int powerOn() {
  auto on = tvHooks().powerOn;
  return on ? on() : 1;
}

void setPowerOn(int on) {
  if (auto set = tvHooks().setPowerOn) set(on);
}

void flush() {
  if (auto f = tvHooks().flush) f();
}

// Deep standby waits on a thread of its own, so the caller (the event task) goes on.
void enterDeepStandby() {
  // A second call made during a wait returns at once. The previous thread is joined before a new
  // one is started, so the std::thread is never overwritten while joinable.
  if (g_inDeepStandby.exchange(true)) return;
  if (g_deepStandby.joinable()) g_deepStandby.join();
  g_deepStandbyStop = false;
  g_deepStandby = std::thread([] {
    // Waits a second, then polls every 100 ms until the power flag is on or tvEndDeepStandby sets
    // the stop flag.
    tvSleep(1000);
    while (!powerOn() && !g_deepStandbyStop) tvSleep(100);
    g_inDeepStandby = false;
  });
}

}  // namespace

// The first parentalBlocked call weighs only the channel lock, and the second only the rating
// limit. A programme grant needs the same known/unknown state and the same event id. Example: with
// a grant {7, true, 12}, event 12 on channel 7 plays; event 13 is judged by its rating again.
bool tvParentalHeld(uint32_t limit, bool channelLockOn, bool channelLocked, const TvEvent* running, uint32_t channelId,
                    const TvParentalGrant& grant) {
  const bool channelGranted = channelId != 0 && grant.channelId == channelId;
  const bool programmeGranted =
      channelGranted && grant.hasEvent == (running != nullptr) && (!running || grant.eventId == running->eventId);
  if (!channelGranted && parentalBlocked(0, channelLockOn, channelLocked, false, 0)) return true;
  return !programmeGranted && parentalBlocked(limit, false, false, running != nullptr, running ? running->rating : 0);
}

// Applies only when the configuration's channel lock is on and the channel has flag0. It records
// heldChannel unless the grant names the channel, but sends no command and tells no hook.
bool tvParentalHoldAtStart(TvControl& tv, const Channel& c) {
  RecordRef<Configuration> config = configGet();
  if (!config || !config->channelLock || !c.flag0) return false;
  bool held = false;
  tvLocked(tv, [&] {
    held = tv.grant.channelId != c.serial;
    if (held) tv.heldChannel = c.serial;
  });
  return held;
}

namespace {

bool playerActive() {
  auto active = tvRecorder().playerActive;
  return active && active();
}

void tellHold(uint32_t channelId, bool held) {
  if (auto hold = tvHooks().parentalHold) hold(channelId, held);
}

// The held picture comes back: the decoders start on the channel again.
void restartPicture(TvControl& tv, const Channel& channel) {
  // Does nothing when the channel is gone. tries 0 picks the track without waiting for the PMT.
  ChannelCopy c = tvChannelSnapshot(tv, channel);
  if (!c) return;
  RecordRef<Configuration> config = configGet();
  const int input = tv.mainInput;
  avControl()->avStartChannel(0, input, *c,
                              tvChooseAudioTrack(*c, config ? audioLanguageCode(config.get()) : "", 0, input));
}

// Ends a hold: the picture of the channel on air comes back when it was the one held.
void releaseHold(TvControl& tv, const Channel* onAir, bool blockShown) {
  // Both fields are cleared under the lock, and the device and hook calls come after it is
  // released.
  uint32_t held = 0, told = 0;
  tvLocked(tv, [&] {
    held = std::exchange(tv.heldChannel, 0u);
    told = std::exchange(tv.holdTold, 0u);
  });
  if (held && onAir && held == onAir->serial) restartPicture(tv, *onAir);
  // Command 48 goes out whenever something was held or told, or the screen shows a block. The hook
  // hears only of the channel it was last told of.
  if (held || told || blockShown) tvDevices()->avCommand(kUnblockedCommand);
  if (told) tellHold(told, false);
}

}  // namespace

int tvCheckParental() {
  TvControl* tv = tvInstance();
  if (!tv) return 0;
  // A playback shows a recording, whose lock the recordings screen asked for.
  if (playerActive()) return 0;
  RecordRef<Configuration> config = configGet();
  RecordRef<Channel> c = tvCurrentChannel();
  auto inForce = tvHooks().blockInForce;
  // Only limits 1 to 5 count as on.
  const bool limitOn = config && config->parentalLimit >= 1 && config->parentalLimit <= 5;
  // The channel lock is checked without a limit too: a locked channel is never let through unasked.
  if (!c || !config || (!limitOn && !config->channelLock)) {
    tvLocked(*tv, [&] { tv->refreshDelayMs = 0; });  // nothing to re-check
    releaseHold(*tv, c.get(), inForce && inForce());
    return 0;
  }
  TvEvent events[2];
  int n = 0;
  // The events come from a hook, so they are read without the lock.
  if (auto pf = tvHooks().presentFollowing) n = pf(c.get(), tv->mainInput, events);
  int64_t now = tvNow();
  const TvEvent* running = nullptr;
  // running is the last event whose window holds now, with both ends included.
  for (int i = 0; i < n && i < 2; ++i)
    if (events[i].start <= now && now <= events[i].start + events[i].duration) running = &events[i];
  bool held = false, stop = false, tell = false;
  {
    std::lock_guard guard(tv->lock);
    if (running) {
      // Example: an event with start 1000 and duration 600, checked at now 1500, gives a delay of
      // 100 000 ms; at now 1600 it gives 1000 ms. The stored event is replaced only when the
      // channel or the event id differs.
      if (!tv->hasEvent || tv->eventChannel != c->serial || tv->event.eventId != running->eventId) tv->event = *running;
      tv->hasEvent = true;
      tv->eventChannel = c->serial;
      // In the event's last second (its end counts as running) the check comes back a second on.
      tv->refreshDelayMs = static_cast<int>(std::max<int64_t>(running->start + running->duration - now, 1) * 1000);
    } else {
      tv->hasEvent = false;
      // While no programme is known, the check runs again after 200 ms.
      tv->refreshDelayMs = 200;
    }
    // A grant lasts while its channel stays on air; one given before the programme was known covers
    // the first programme that becomes known.
    if (tv->grant.channelId != c->serial) {
      tv->grant = {};
    } else if (!tv->grant.hasEvent && running) {
      tv->grant.hasEvent = true;
      tv->grant.eventId = running->eventId;
    }
    held = tvParentalHeld(limitOn ? config->parentalLimit : 0, config->channelLock != 0, c->flag0, running, c->serial,
                          tv->grant);
    // The decoders are stopped only when this channel is first held, and the hook is told only
    // once per channel. Command 46 is sent at every check that holds.
    if (held) {
      stop = tv->heldChannel != c->serial;
      tell = tv->holdTold != c->serial;
      tv->heldChannel = tv->holdTold = c->serial;
    }
  }
  if (!held) {
    releaseHold(*tv, c.get(), inForce && inForce());
    return 0;
  }
  if (stop) avControl()->avStop(0, true, true);
  tvDevices()->avCommand(kBlockedCommand);
  if (tell) tellHold(c->serial, true);
  return 1;
}

// The grant covers the event held for this channel, if any. The check right after it ends the hold
// at once.
void tvParentalGrant() {
  TvControl* tv = tvInstance();
  RecordRef<Channel> c = tvCurrentChannel();
  if (!tv || !c) return;
  tvLocked(*tv, [&] {
    tv->grant.channelId = c->serial;
    tv->grant.hasEvent = tv->hasEvent && tv->eventChannel == c->serial;
    tv->grant.eventId = tv->grant.hasEvent ? tv->event.eventId : 0;
  });
  tvCheckParental();
}

uint32_t tvParentalHeldChannel() {
  TvControl* tv = tvInstance();
  uint32_t held = 0;
  if (tv) tvLocked(*tv, [&] { held = tv->heldChannel; });
  return held;
}

bool tvPresentEvent(TvEvent* out) {
  TvControl* tv = tvInstance();
  if (!tv) return false;
  std::lock_guard guard(tv->lock);
  if (!tv->hasEvent) return false;
  if (out) *out = tv->event;
  return true;
}

// Bit 0 selects the right edge (x 416, else 64); bit 1 selects the bottom (y 368 for standard 2,
// else 336; the top is 48). Example: corner 3 with standard 2 gives (416, 368).
void tvPipCornerPosition(int corner, int tvStandard, int* x, int* y) {
  *x = (corner & 1) ? 416 : 64;
  *y = (corner & 2) ? (tvStandard == 2 ? 368 : 336) : 48;
}

// Returns -1 when no configuration copy is available. The copy is deleted once the position is
// known.
int tvPipNextCorner(uint16_t key) {
  static constexpr int kNext[4] = {1, 3, 0, 2};  // 0 -> 1 -> 3 -> 2 -> 0
  Configuration* copy = configCopy();
  if (!copy) return -1;
  int corner = static_cast<int>(copy->pipCorner & 3);
  if (key == kKeyPipCorner) {
    corner = kNext[corner];
    copy->pipCorner = static_cast<uint32_t>(corner);
    configStore(copy);
  }
  int x = 0, y = 0;
  tvPipCornerPosition(corner, copy->tvStandard, &x, &y);
  object_delete(copy);
  tvDevices()->pipPosition(x, y);
  return corner;
}

// Does nothing unless picture-in-picture is active. The secondary channel becomes the list
// position of its mode, and the old main channel becomes the picture-in-picture channel.
int tvPipSwap() {
  TvControl* tv = tvInstance();
  if (!tv || tv->pipInput < 0) return 0;
  uint32_t pipChannel = 0;
  tvLocked(*tv, [&] { pipChannel = tv->pipChannel; });
  RecordRef<Channel> secondary = channelById(pipChannel);
  RecordRef<Channel> main = tvCurrentChannel();
  if (!secondary || !main) return 0;
  {
    std::lock_guard guard(tv->lock);
    int mode = secondary->radio ? 1 : 0;
    for (size_t i = 0; i < tv->lists[mode].size(); ++i)
      if (tv->lists[mode][i]->serial == secondary->serial) tv->position[mode] = static_cast<int>(i);
    tv->pipChannel = main->serial;
    // exchange stores the old pipInput as mainInput and returns the old main input. For example,
    // main 0 and pip 1 become main 1 and pip 0.
    tv->pipInput = tv->mainInput.exchange(tv->pipInput);
    tv->paths[tv->mainInput].secondary = false;
    tv->paths[tv->pipInput].secondary = true;
  }
  // Decoders swap, SI restarts on the new main input, and the parental check judges the new main
  // channel.
  AvStreams a, b;
  avControl()->avPipActivate(a, b);
  tvDevices()->siStart(tv->mainInput);
  tvCheckParental();
  return 1;
}

// A state outside 0..3 counts as 0. Kind 1 gives 4..7; otherwise a nonzero option gives 0..3 and
// option 0 gives 8..11. Example: state 3 with kind 0 and option 0 gives 11.
int tvStandbyCode(int state, int standbyKind, int standbyOption) {
  if (state < 0 || state > 3) state = 0;
  if (standbyKind == 1) return 4 + state;
  return standbyOption ? state : state + 8;
}

int tvStandby(int state) {
  RecordRef<Configuration> config = configGet();
  // A negative state takes the configuration's stored power state.
  if (state < 0) state = config ? static_cast<int>(config->powerState) : 0;
  int code = tvStandbyCode(state, config ? config->standbyKind : 0, config ? config->standbyOption : 1);
  TvDevices* dev = tvDevices();
  dev->frontPanelStop();
  switch (code) {
    case 0:
    case 4:
    case 8:
      if (config) {
        tvSetTunerConfiguration(config->tunerConfiguration);
        tvSetAntennaSupply(config->antennaSupply);
      }
      setPowerOn(1);
      break;
    case 3:
    case 7:
      if (TvControl* tv = tvInstance())
        for (TvPath& path : tv->paths) {
          dev->release(path.input);
          tvLocked(*tv, [&] { path.channelId = path.transportId = 0; });
        }
      setPowerOn(0);
      break;
    default:
      setPowerOn(0);
      break;
  }
  // The state is stored and the file system flushed only when it changed.
  if (config && config->powerState != static_cast<uint32_t>(state)) {
    if (Configuration* copy = configCopy()) {
      copy->powerState = static_cast<uint32_t>(state);
      configStore(copy);
      object_delete(copy);
    }
    flush();
  }
  if (code == 11) {
    auto wanted = tvHooks().deepStandbyWanted;
    // Deep standby also follows when no channel is stored.
    if ((wanted && wanted()) || Records<Channel>::count() == 0) {
      flush();
      dev->powerDown();
      enterDeepStandby();
    }
  }
  return code;
}

bool tvInDeepStandby() { return g_inDeepStandby; }

// The waiting thread ends within about 100 ms and clears g_inDeepStandby itself. The stop flag
// stays set until the next enterDeepStandby.
void tvEndDeepStandby() {
  g_deepStandbyStop = true;
  if (g_deepStandby.joinable()) g_deepStandby.join();
  g_deepStandby = std::thread();
}

void tvSetTunerConfiguration(int value) { tvDevices()->setTunerConfiguration(value); }

void tvSetAntennaSupply(int value) {
  // Only receivers with a terrestrial input power an antenna.
  if (countInputsOfType(4) > 0) tvDevices()->setAntennaSupply(value);
}
