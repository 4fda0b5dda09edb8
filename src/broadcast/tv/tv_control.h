#pragma once
// TV control: the one object that owns what the viewer watches — the TV and radio lists with their
// positions, the mode, the favourite filter, volume and mute, and one tuner path per input — and the
// task "appTVControlTuner" that turns a request to watch a channel into tuner, SI and decoder steps.
// Bursts of requests are coalesced: only the last one without a waiter is carried out.
//
// The persistent part (volume, mute, mode, favourite filter, the current numbers) is the record of
// the repository "Tunning" ("data/Tunning.dat"), rewritten after every accepted change.
//
// Locking rule. TvControl::lock guards every field of the instance that is not atomic — the lists and
// positions, mode, picture-in-picture channel, the paths with their slots, the present event and the
// refresh delay — and the contents of the channels in the lists that a PMT refresh or a track choice
// rewrites (PIDs, tracks, service flags). Every task reads and writes them with the lock held; the
// tuner task works on a snapshot of the channel taken under it. Devices and decoders may be called
// with the lock held. Hooks (TvHooks, the recorder's TvRecorder, the decoder control's AvHooks) are
// never called with it held: a hook call made under the lock waits (tvAfterUnlock) until the thread
// lets the lock go for the last time. Hooks are registered under a lock of their own and read as
// copies, so they can be set while the tasks run.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "broadcast/tv/tv_devices.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

constexpr int kTvInputs = 2;
constexpr int kTvAnyInput = 255;
constexpr int kTvVolumeStep = 6;

// TV control's lock (recursive). It takes the store lock first (the one order of the two), and a
// thread that lets it go for the last time runs the hook calls it deferred meanwhile.
class TvMutex {
 public:
  void lock();
  void unlock();
  bool try_lock();

 private:
  std::recursive_mutex lock_;
};
// Calls fn now when this thread holds no TvMutex, else once it has let the last one go.
void tvAfterUnlock(std::function<void()> fn);

// Request kinds of the tuner task.
constexpr int kTvMain = 1, kTvPip = 2;

struct TvSlot {
  int kind = 0;  // 0 free; 1-2 timeshift; 3-5 recording
  int32_t device = -1;
  uint32_t recordingId = 0;
  uint32_t channelId = 0;
  std::string mediaPath;  // copied at start: finds the recording's store when read back
  int32_t mediaHandle = -1, indexHandle = -1;
};

struct TvPath {
  int input = 0;
  uint32_t channelId = 0, transportId = 0;
  bool recording = false, held = false, secondary = false;
  uint32_t recordingChannelId = 0;  // the channel a capture is starting on
  TvSlot slots[2];

  bool busy() const { return recording || held; }
  bool ownUse() const { return (recording || secondary) && !held; }
};

// The event running now on a channel, as the programme guide knows it.
struct TvEvent {
  uint16_t eventId = 0;
  int64_t start = 0;
  int64_t duration = 0;
  uint8_t rating = 0;  // the raw rating byte; 0 none
};

using TvChannelList = std::vector<RecordRef<Channel>>;

// What a right PIN let through: the channel on air, and the programme running when it was given.
struct TvParentalGrant {
  uint32_t channelId = 0;  // 0: none
  bool hasEvent = false;
  uint16_t eventId = 0;
};

// The persistent values as the last save took them.
struct TvSaved {
  uint16_t volume = 0;
  uint32_t mute = 0, mode = 0, favouriteFilter = 0;
  uint16_t number[2] = {};
};

class TvControl : public Object {
 public:
  ORB_CLASS(TvControl, 24, Object)

  // Persistent.
  uint16_t volume = 0;
  uint32_t mute = 0;
  uint32_t mode = 0;  // 0 TV, 1 radio
  uint32_t favouriteFilter = 0;
  uint16_t storedNumber[2] = {};  // read from the file; the numbers to find in the rebuilt lists
  TvSaved saved;

  // In memory.
  TvMutex lock;
  bool freeze = false, epgStarted = false;
  std::atomic<bool> busy{false};
  TvChannelList lists[2];
  int position[2] = {-1, -1}, previous[2] = {-1, -1};
  int lastActed[2] = {-1, -1};
  uint32_t pipChannel = 0;
  std::atomic<int> mainInput{0}, pipInput{-1};
  TvPath paths[kTvInputs];
  bool hasEvent = false;
  uint32_t eventChannel = 0;
  TvEvent event;
  int refreshDelayMs = 0;
  int pipCorner = -1;  // -1: the configuration's
  // The parental check: the channel whose picture and sound are held back (0 none), the hold the
  // parentalHold hook was last told of (0 none), and the grant of the last right PIN (dropped when
  // another channel goes on air).
  uint32_t heldChannel = 0, holdTold = 0;
  TvParentalGrant grant;
};

template <>
const RecordKind& kindOf<TvControl>();

// The 20-byte record of "data/Tunning.dat".
constexpr int kTuningRecordSize = 20;
// A stored volume that is not a multiple of six moves to the top of its band (at most 64).
uint16_t tvVolumeFromFile(uint16_t stored);

// The instance: from the "Tunning" repository or new (lists built, positions at the first receivable
// channels) and saved. The tuner task starts with it.
TvControl* tvControl();
// Stops the tasks and drops the instance (the file stays); the next tvControl reads it again.
void tvShutdown();

RecordRef<Channel> tvSelectChannel(const Channel* channel, int kind, int mode, bool wait);
RecordRef<Channel> tvCurrentChannel();
RecordRef<Channel> tvChannelOfMode(int mode);
int tvListSize(int mode);
RecordRef<Channel> tvListAt(int mode, int position);
int tvPosition(int mode);
int tvSetPosition(int position, int mode);
int tvPreviousPosition(int mode);
int tvSetPreviousPosition(int position, int mode);
int tvMode();
int tvModeToggle();
int tvMainInput();
TvPath* tvPath(int input);
TvPath* tvMainPath();
int tvInputOfPath(const TvPath* path);
void tvRefreshLists();
void tvRemoveTransport(uint32_t transportId);
void tvStop();
// Lets TV control work again after tvStop; with select, the channel on air is tuned again (queued for
// the tuner task).
void tvResume(bool select);
bool tvBusy();
bool tvChanging();
// Drops the channel changes asked for but not begun, and the video watch's restart (standby: none of
// them matters any more); a caller waiting for one of them is released. A change under way goes on.
void tvDropQueuedChanges();
TvSignal tvSignal(int input);
bool tvLocked(int input);
bool tvCurrentIsMosaic();
RecordRef<Channel> tvStepChannel(int direction, bool favouritesOnly, bool select);
int tvSetVolume(int volume);
int tvMuteToggle();
int tvVolume();
int tvMuted();
int tvVolumeStep();
uint32_t tvFavouriteFilter();
void tvSetFavouriteFilter(uint32_t mask);
int tvSelectAudioTrack(int track, int mode);
int tvSetAudioMode(int track, int mode);
// Marks the subtitle track as chosen and makes its PID and pages the channel's subtitle PID and pages.
// The bit of a track's kind that marks the sound or subtitle track the user chose.
constexpr int kTrackChosen = 0x80;
int tvSelectSubtitleTrack(int track);
// The track a channel change starts: the user's choice, else the first in the configured language,
// else 0. Waits (100 ms steps, at most `tries`) while the first track's language is still blank and,
// with an input, the input has not collected the service's PMT yet.
int tvChooseAudioTrack(const Channel& channel, const char* audioLanguage, int tries, int input = -1);
int tvRefreshMultiplex(uint32_t transportId);
// The parental check of the channel on air (at every change and when the present event ends): when
// the limit or the channel lock is on, the channel's running programme is found and the decision
// made. A blocked channel's picture and sound are held back (command 46) and the parentalHold hook is
// told; when the hold ends (a grant, another programme, another channel) the picture comes back
// (command 48) and the hook is told again. 1 when the channel on air is held back; sets the refresh
// delay of the present event.
int tvCheckParental();
// Whether the channel is held back: by the channel lock unless the grant names the channel, by the
// programme's rating (running: the programme now, null when none is known) unless the grant names
// the channel and that programme. Limit 1 blocks every programme, known or not.
bool tvParentalHeld(uint32_t limit, bool channelLockOn, bool channelLocked, const TvEvent* running, uint32_t channelId,
                    const TvParentalGrant& grant);
// A right PIN for the channel on air: it plays, with the programme running now, until another
// channel goes on air (a later programme that is blocked asks again).
void tvParentalGrant();
// The channel on air that the parental check holds back; 0 none.
uint32_t tvParentalHeldChannel();
int tvPipSwap();
int tvPipNextCorner(uint16_t key);
// The window position of a corner 0..3 for a TV standard.
void tvPipCornerPosition(int corner, int tvStandard, int* x, int* y);
int tvStandby(int state);
// The standby code of a state under the configuration's standby kind and option.
int tvStandbyCode(int state, int standbyKind, int standbyOption);
void tvSetTunerConfiguration(int value);
void tvSetAntennaSupply(int value);
int tvSaveState();
void tvFrontPanelShow(const Channel* channel);
void tvFrontPanelText(const char* text);

// The present event TV control holds for the channel on air (set by tvCheckParental).
bool tvPresentEvent(TvEvent* out);
