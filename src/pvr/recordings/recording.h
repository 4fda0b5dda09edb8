#pragma once
// A recording: what TV control sees of it (TvRecording) plus the rest of its metadata record. The
// catalogue, the metadata files and the player share recordings as RecordingRef.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "broadcast/tv/tv_slots.h"

// Stores: 0 the internal disk, 1 the USB store.
constexpr int kStoreDisk = 0, kStoreUsb = 1;
// Media kinds.
constexpr int kMediaVideo = 0, kMediaAudio = 1, kMediaPicture = 2;
constexpr int32_t kRecordingMaxDuration = 14400;  // seconds
constexpr int kMetVersion = 5;                    // the current layout of the metadata record
constexpr size_t kMetSize = 2048;
constexpr size_t kTextUnits = 255;        // title and channel text, without the terminator
constexpr size_t kChannelNameUnits = 31;  // channel name, without the terminator
constexpr size_t kPathBytes = 255;        // media and index paths, without the terminator

struct Recording : TvRecording {
  std::u16string title, channelText, channelName;
  uint32_t start = 0;  // seconds since 1970 (UTC)
  uint32_t lockFlag = 0, scrambled = 0, altAudio = 0;
  std::array<uint8_t, 36> progress{};  // TV control's bookkeeping, kept as it is
  uint32_t mark = 0;
  uint32_t playFromTimeshift = 0;
  uint32_t word1696 = 0;

  int store() const;  // by its media path
};
using RecordingRef = std::shared_ptr<Recording>;

// Locking rule of a recording's times — start, duration, planned duration and the finished flag —
// which the event task writes (stop, the record-time prompt) and the scheduler task reads (the end
// it waits for): once a recording is catalogued they belong to the recorder (recording_control) and
// change only there, under the times lock; every other task reads them through recordingTimes(),
// which takes the same lock. The lock is held for nothing else but the encoding of a metadata record
// (which reads them), calls nothing and takes no other lock. Before a recording is catalogued its
// maker owns it whole; its other fields keep the catalogue's rule (one writer by role).
struct RecordingTimes {
  uint32_t start = 0;
  int32_t duration = 0, plannedDuration = 0;
  bool finished = false;
};
std::mutex& recordingTimesLock();
RecordingTimes recordingTimes(const Recording& r);

inline bool recordingIsTimeshift(const Recording& r) { return r.kind == kRecTimeshift || r.kind == kRecTimeshift2; }
