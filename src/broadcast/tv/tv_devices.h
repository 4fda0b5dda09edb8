#pragma once
// What TV control asks of the layers around it. Downwards (tuner, SI manager, front panel) through
// TvDevices, which tests replace with a recording double; upwards (notices, the programme guide, the
// on-screen manager) through TvHooks, which those layers fill in at start-up. Unset hooks do nothing.
#include <cstdint>
#include <string>

#include "broadcast/tv/tune_request.h"

class Channel;
struct TvEvent;

struct TvSignal {
  int level = 0, quality = 0, errors = 0;
};

class TvDevices {
 public:
  virtual ~TvDevices() = default;
  // 0 when the tuner took the request (and locked).
  virtual int tune(int input, const TuneRequest& request) = 0;
  // Starts a positioner move for the request; 0 when the dish is where it must be.
  virtual int moveDish(int input, const TuneRequest& request) = 0;
  virtual TvSignal signal(int input) = 0;
  virtual bool locked(int input) = 0;
  // The FEC code the tuner locked to (read back after tuning); -1 when unknown.
  virtual int lockedFec(int input) = 0;
  // Drops what the input's stream feeds (its filters, its file).
  virtual void release(int input) = 0;
  // Restarts SI acquisition on the input (PAT, SDT, NIT, CAT, present/following).
  virtual void siStart(int input) = 0;
  // Monitors the service's PMT on the input (0 = none). 1 scrambled, 2 not running or unchanged.
  virtual int siMonitor(int serviceId, int input) = 0;
  // Whether the input has collected the service's PMT (its track languages are then known).
  virtual bool pmtSeen(int serviceId, int input) = 0;
  virtual void frontPanelChannel(int number, const char* name) = 0;
  virtual void frontPanelText(const char* text) = 0;
  virtual void frontPanelStop() = 0;
  // Audio/video device commands (46 programme blocked, 48 unblocked).
  virtual void avCommand(int command) = 0;
  virtual void powerDown() = 0;
  virtual void setTunerConfiguration(int value) = 0;
  virtual void setAntennaSupply(int value) = 0;
  // The picture-in-picture window's top-left corner.
  virtual void pipPosition(int x, int y) = 0;
};

// The device-backed implementation (simulated tuner, SI manager, front panel).
TvDevices* tvDefaultDevices();
// The stream file (receiver path) the device-backed tuner of the input receives; "" when none.
std::string tvTunedFile(int input);
// The devices in use; null puts the default back.
void tvSetDevices(TvDevices* devices);
TvDevices* tvDevices();

// Notices TV control posts to the on-screen manager.
constexpr int kTvNoticeCannotReceive = 2, kTvNoticeScrambled = 4, kTvNoticeNotRunning = 5, kTvNoticeHd = 6,
              kTvNoticePositioner = 7, kTvNoticeTuningFailed = 8, kTvNoticeLnbError = 9;

struct TvHooks {
  void (*notice)(int notice, int argument) = nullptr;
  void (*changeStarting)(bool multiplexChanges) = nullptr;
  void (*changeDone)() = nullptr;
  void (*noChannel)() = nullptr;
  void (*closeChannelPopup)() = nullptr;
  // The on-screen manager shows a block (programme or channel lock) right now.
  bool (*blockInForce)() = nullptr;
  // The parental check holds the channel on air back (held) until tvParentalGrant, or the hold ended
  // (not held: the channel plays, or another one is on air). Told on each change of the hold only.
  void (*parentalHold)(uint32_t channelId, bool held) = nullptr;
  // The programme guide: the present and following events of the channel's service from the stored
  // present/following sections of the actual transport stream on the input; how many (0..2).
  int (*presentFollowing)(const Channel* channel, int input, TvEvent out[2]) = nullptr;
  void (*epgCacheSave)(int input) = nullptr;
  void (*epgCacheLoad)(int input, int32_t position, uint16_t networkId, uint16_t transportStreamId) = nullptr;
  // The power flag of the receiver (standby switches it).
  int (*powerOn)() = nullptr;
  void (*setPowerOn)(int on) = nullptr;
  // Deep standby: whether the platform asks for it, and the file system flush before it.
  bool (*deepStandbyWanted)() = nullptr;
  void (*flush)() = nullptr;
  // Sleeps of TV control's waits (tests make them instant).
  void (*sleepMs)(int ms) = nullptr;
  // The receiver's clock (UTC seconds).
  int64_t (*now)() = nullptr;
};
// Safe while the tasks run: the hooks are copied in and out under a lock of their own.
void tvSetHooks(const TvHooks& hooks);
TvHooks tvHooks();
// Posts a notice through the hook, once this thread holds none of TV control's locks.
void tvNotice(int notice, int argument);
