#pragma once
// A recording: what TV control sees of it (TvRecording) plus the rest of its metadata record. The
// catalogue, the metadata files and the player share recordings as RecordingRef.
#include <array>
#include <cstdint>
#include <memory>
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

inline bool recordingIsTimeshift(const Recording& r) { return r.kind == kRecTimeshift || r.kind == kRecTimeshift2; }
