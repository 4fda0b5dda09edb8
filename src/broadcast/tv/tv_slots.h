#pragma once
// The recording slots of TV control: two per tuner path (slot number = 2 x input + 0 or 1), each
// holding one running recording — a timeshift buffer or a real recording — with its DVR session.
// The recorder and player live above TV control: they hand in a view of their recording and fill in
// TvRecorder so that TV control can find recordings, write their metadata, open their files and
// drive the player and the on-screen manager.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "devices/dvr/dvr.h"

constexpr int kTvSlots = 16;

// Recording kinds; the same numbers mark a slot.
constexpr int kRecFree = 0, kRecTimeshift = 1, kRecTimeshift2 = 2, kRecTimer = 3, kRecInstant = 4, kRecUser = 5;

// A recording's kind. Its maker sets it before the recording is catalogued; from then on only TV
// control changes it (a recording carried on through standby becomes a timer recording), under the
// slot lock, while the scheduler, the screens and the metadata writer read it from their own tasks:
// so it is kept atomically, and a copy of a recording takes the kind it has at that moment.
class RecordingKind {
 public:
  RecordingKind(int kind = 0) : v_(kind) {}
  RecordingKind(const RecordingKind& o) : v_(o.v_.load(std::memory_order_relaxed)) {}
  RecordingKind& operator=(const RecordingKind& o) {
    *this = int(o);
    return *this;
  }
  int operator=(int kind) {
    v_.store(kind, std::memory_order_relaxed);
    return kind;
  }
  operator int() const { return v_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> v_;
};

// What TV control needs of a recording.
struct TvRecording {
  uint32_t id = 0;
  RecordingKind kind = 0;
  uint32_t channelId = 0;
  std::string mediaPath, indexPath;
  int32_t duration = 0, plannedDuration = 0;  // seconds
  int audioKind = 2;                          // 0 AC-3, 11 AAC, 2 other
  int mediaKind = 0;                          // 1 audio only
  uint32_t lastPlayback = 0;                  // seconds since 1970
  bool finished = false;                      // its planned end has passed
};
using TvRecordingRef = std::shared_ptr<TvRecording>;

// The recorder, the player and the on-screen manager as TV control sees them; unset entries do nothing
// (files: the mass-storage layer).
struct TvRecorder {
  // The recording with the id: from the catalogue, else read back from its metadata file.
  TvRecordingRef (*find)(uint32_t id, const char* mediaPath) = nullptr;
  void (*writeMetadata)(const TvRecording& recording) = nullptr;
  void (*deleteFiles)(const TvRecording& recording) = nullptr;
  // The shared file table: opens with a storage mode, -1 on failure; closes a handle.
  int32_t (*openFile)(const char* path, int mode) = nullptr;
  void (*closeFile)(int32_t handle) = nullptr;
  // The player.
  bool (*playerActive)() = nullptr;
  void (*playerStop)() = nullptr;
  void (*playerTimeshift)(const TvRecording& recording) = nullptr;  // takes it as its timeshift
  int (*playerPlay)(const TvRecording& recording) = nullptr;        // 0 playing
  void (*playerTell)(const TvRecording& recording) = nullptr;
  int32_t (*playerSession)() = nullptr;       // its DVR handle, -1 none
  uint32_t (*playedRecordingId)() = nullptr;  // 0 none
  // The on-screen manager.
  void (*endTimeshift)() = nullptr;
  void (*stopRecording)(uint32_t recordingId) = nullptr;
  void (*refresh)() = nullptr;
  // The platform's recording indication.
  void (*indication)(bool on) = nullptr;
  // The DVR's recording capacity of a store; unset: the device's.
  int32_t (*capacity)(const char* volume, int32_t* sizeMb, int32_t* rateKbit, int32_t* freeSeconds) = nullptr;
};
void tvSetRecorder(const TvRecorder& recorder);
TvRecorder tvRecorder();

// Notices of the slots.
constexpr int kTvNoticeShortened = 18, kTvNoticeNoCapacity = 20;
// The USB store's mount root: recordings below it are checked against the DVR capacity.
constexpr const char* kTvUsbRoot = "/pqn/kelvo/app/KELVO/FLASH/usb";

int tvRecordStart(TvRecording& recording, bool audioOnly, int kind, DvrEndCallback callback);
int tvRecordStop(const TvRecording* recording, bool resumeLive, bool finish);
int tvRecordStopOnPath(int input, const TvRecording& recording);

uint32_t tvSlotRecordingId(int slot);
TvRecordingRef tvSlotRecording(int slot);
uint32_t tvSlotChannel(int slot);
int32_t tvSlotDevice(int slot);
int tvSlotKind(int slot);
int tvSetSlotKind(int slot, int kind);
bool tvSlotIsRecording(int slot);
bool tvSlotIsTimeshift(int slot);
bool tvAnyRecording();
bool tvAnyTimeshift();
bool tvRecorderActive();
TvRecordingRef tvRecordingOfTimeshift();
TvRecordingRef tvOtherRecording();
TvRecordingRef tvRecordingOfChannel(uint32_t channelId);
TvRecordingRef tvRecordingInSlotWithId(uint32_t id);
void tvDeviceEvent(int32_t handle);
void tvPrepareStandby();
// Inverts TV control's freeze flag: the live decoders pause or resume; during a timeshift the player
// pauses and only the decoder control's flag follows. The new flag.
bool tvFreezeToggle();

// A copy of a slot (false when the slot does not exist), for the screens and tests.
struct TvSlotView {
  int kind = 0;
  int32_t device = -1;
  uint32_t recordingId = 0, channelId = 0;
  std::string mediaPath;
};
bool tvSlotView(int slot, TvSlotView* out);
