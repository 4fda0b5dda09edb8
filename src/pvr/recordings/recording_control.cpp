/*
 * Starts, stops and maintains recordings. recordingStartAt chooses a store, checks free space and
 * the channel, builds the Recording with its duration and title, writes its metadata and then asks
 * TV control to record. recordingStopAt stops TV control and fixes the final duration. Times
 * change only under recordingTimesLock, while progressLock, taken first, orders the periodic
 * metadata rewrites of running recordings against the final write at a stop. Hooks set through
 * recordingSetHooks replace the default notices and supply optional data such as the next timer's
 * start.
 */
#include "pvr/recordings/recording_control.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "broadcast/tv/tv_slots.h"
#include "devices/dvr/dvr_capture.h"
#include "devices/dvr/dvr_recorder.h"
#include "devices/storage/storage.h"
#include "graphics/files/file.h"
#include "gui/core/app_events.h"
#include "gui/core/event_manager.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_met.h"
#include "pvr/recordings/recording_paths.h"
#include "runtime/time/clock.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "store/config/configuration.h"

namespace {

// A start is refused when free space is 19 megabytes or less.
constexpr int32_t kMinimumFreeMegabytes = 19;  // a start needs more than this

std::mutex g_hooksLock;
RecordingHooks g_hooks;

// A set `notice` hook replaces the posted event, which carries the code and the argument.
void notice(int code, int argument) {
  if (auto hook = recordingHooks().notice) return hook(code, argument);
  EventPayload payload;
  payload.word[0] = code;
  payload.word[1] = argument;
  eventPost(nullptr, kAppNotice, &payload);
}

// A missing resource string becomes an empty string.
std::u16string text(int32_t id) {
  const char16_t* t = resBundleString(id);
  return t ? std::u16string(t) : std::u16string();
}

std::u16string fromNumber(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// The store a recording goes to; -1 when none is mounted.
int chooseStore(const std::string& folder) {
  bool disk = storage_isMounted(kStoreVolumes[kStoreDisk]) == 1;
  bool usb = storage_isMounted(kStoreVolumes[kStoreUsb]) == 1;
  // USB is chosen only for a non-empty folder that lies on USB while USB is mounted; otherwise the
  // disk is preferred. Example: a USB folder with USB unmounted goes to the disk.
  if (usb && recordingStoreOf(folder) == kStoreUsb && !folder.empty()) return kStoreUsb;
  return disk ? kStoreDisk : usb ? kStoreUsb : -1;
}

void onDeviceEvent(int32_t handle, int32_t event) {
  if (event == 0 || event == 4) tvDeviceEvent(handle);
}

// The DVR handle recording `id`, or -1.
int32_t deviceOf(uint32_t id) {
  for (int slot = 0; slot < kTvSlots; ++slot)
    if (tvSlotRecordingId(slot) == id) return tvSlotDevice(slot);
  return -1;
}

}  // namespace

void recordingSetHooks(const RecordingHooks& hooks) {
  std::lock_guard guard(g_hooksLock);
  g_hooks = hooks;
}

RecordingHooks recordingHooks() {
  std::lock_guard guard(g_hooksLock);
  return g_hooks;
}

int32_t recordingDurationFor(const RecordingTimer& timer, int kind, int64_t now, uint32_t configuredDefault) {
  int64_t duration;
  if (timer.duration > 0) {
    // Example: a timer starting at 1000 for 3600 seconds, with now at 1600, gives 3000. At 4600 or
    // later it gives -1, and the start is refused.
    duration = timer.start + timer.duration - now;
    if (duration <= 0) return -1;
  } else {
    // Without a timer duration, the configured default is used, or 14400 when none is configured.
    // Either value is then capped at 14400.
    duration = configuredDefault ? configuredDefault : kRecordingMaxDuration;
  }
  duration = std::min<int64_t>(duration, kRecordingMaxDuration);
  if (kind == kRecInstant || kind == kRecUser)
    if (auto next = recordingHooks().nextTimerStart) {
      // Only timers still to come: one already due would leave nothing to record.
      int64_t start = next(now);
      // Example: with the next timer starting at now + 600, the duration becomes 600.
      if (start > now && start < now + duration) duration = start - now;
    }
  return static_cast<int32_t>(duration);
}

int recordingStart(const RecordingTimer& timer, int kind, int mediaKind, const std::string& folder) {
  return recordingStartAt(timer, kind, mediaKind, folder, clock_now());
}

int recordingStartAt(const RecordingTimer& timer, int kind, int mediaKind, const std::string& folder, int64_t now,
                     RecordingRef* made) {
  int store = chooseStore(folder);
  if (store < 0) {
    notice(kNoticeNoStore, 0);
    return 0;
  }
  if (storage_freeMegabytes(kStoreVolumes[store]) <= kMinimumFreeMegabytes) {
    notice(kNoticeNoSpace, 0);
    return 0;
  }
  RecordRef<Channel> channel = channelById(timer.channelId);
  // A missing channel or a mosaic service fails without any notice.
  if (!channel || (channel->serviceFlags & kServiceMosaic)) return 0;
  const Channel& c = *channel.get();

  uint32_t configured = 0;
  if (RecordRef<Configuration> config = configGet()) configured = config->recordingDuration;
  int32_t duration = recordingDurationFor(timer, kind, now, configured);
  if (duration < 0) return 0;

  auto r = std::make_shared<Recording>();
  r->id = recordingNewId(now);
  r->kind = kind;
  r->start = static_cast<uint32_t>(now);
  r->duration = r->plannedDuration = duration;
  r->lockFlag = c.flag0 ? 1 : 0;
  r->scrambled = c.scrambled ? 1 : 0;
  r->channelId = c.serial;
  r->channelName.assign(c.name.begin(), c.name.end());
  if (auto alt = recordingHooks().alternativeAudio) r->altAudio = alt(c.serial) ? 1 : 0;
  r->mediaKind = mediaKind;
  // A channel without a name shows the prefix string and its number, such as the prefix followed
  // by " 7".
  r->channelText = r->channelName.empty() ? text(STR_REC_CHANNEL_PREFIX) + u" " + fromNumber(c.number) : r->channelName;
  if (recordingIsTimeshift(*r)) {
    r->title = text(STR_REC_TIMESHIFT_TITLE);
  } else if (kind == kRecTimer && !timer.name.empty()) {
    r->title = timer.name;
  } else {
    r->title = r->channelName.empty() ? text(STR_REC_NO_NAME) : r->channelName;
    std::u16string event;
    if (auto present = recordingHooks().presentTitle) event = present(c.serial);
    // The event title is appended only when " - " still fits, and the result is cut to 255 units.
    if (!event.empty() && r->title.size() + 3 < kTextUnits)
      r->title = (r->title + u" - " + event).substr(0, kTextUnits);
  }
  r->mediaPath = recordingMediaPathFor(r->id, mediaKind, store);
  r->indexPath = recordingIndexPathFor(r->id, mediaKind, store);
  // If the metadata cannot be written, any catalogue entry under the new id is removed.
  if (!recordingWriteMetadata(r)) {
    catalogueRemove(r->id);
    return 0;
  }
  if (tvRecordStart(*r, mediaKind == kMediaAudio, kind, onDeviceEvent) == 0) {
    recordingDelete(*r);  // files and catalogue entry: a failed start leaves nothing behind
    return 0;
  }
  recordingWriteMetadata(r);  // TV control may have shortened it or changed its kind
  if (made) *made = r;
  // The `started` hook runs only after TV control accepted the recording and its metadata was
  // rewritten.
  if (auto started = recordingHooks().started) started(*r);
  return 1;
}

int recordingStop(const RecordingRef& r, bool keepTimeshift, bool show) {
  return recordingStopAt(r, keepTimeshift, show, clock_now());
}

namespace {

// Orders the rewrites of a running recording's metadata against its final one at the stop. Taken
// before the times lock, never inside it.
std::mutex& progressLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

int recordingStopAt(const RecordingRef& given, bool keepTimeshift, bool show, int64_t now) {
  RecordingRef r = given;
  if (!r) {
    // With no recording given, the first slot whose nonzero id is catalogued is stopped.
    for (int slot = 0; slot < kTvSlots && !r; ++slot)
      if (uint32_t id = tvSlotRecordingId(slot)) r = catalogueFind(id);
    if (!r) return 0;
  }
  int32_t device = deviceOf(r->id);
  // The captured seconds are read while the device is still recording, before TV control stops it.
  uint32_t captured = device >= 0 ? dvr_recorderSeconds(device) : 0;
  // If the stop fails, the times are left untouched and the call returns 0.
  if (tvRecordStop(r.get(), !keepTimeshift, true) == 0) return 0;
  {
    std::lock_guard progress(progressLock());
    {
      std::lock_guard guard(recordingTimesLock());
      const int64_t elapsed = std::max<int64_t>(0, now - static_cast<int64_t>(r->start));
      // Example: start 1000, now 1600 and no captured seconds give 600. A nonzero captured value
      // wins, and 14400 is the cap.
      r->duration = static_cast<int32_t>(std::min<int64_t>(captured ? captured : elapsed, kRecordingMaxDuration));
      r->finished = true;
    }
    // A timeshift buffer gets no final metadata record.
    if (!recordingIsTimeshift(*r)) recordingWriteMetadata(r);
  }
  if (auto stopped = recordingHooks().stopped) stopped(*r, show);
  return 1;
}

void recordingError(int32_t device) {
  RecordingRef failed;
  for (int slot = 0; slot < kTvSlots && !failed; ++slot)
    if (tvSlotDevice(slot) == device && tvSlotRecordingId(slot)) failed = catalogueFind(tvSlotRecordingId(slot));
  if (!failed) return;
  int store = failed->store();
  // Every slot recording on the same store is stopped without being shown. The no-space notice
  // follows only if the store is still mounted.
  for (int slot = 0; slot < kTvSlots; ++slot)
    if (RecordingRef r = catalogueFind(tvSlotRecordingId(slot)); r && r->store() == store)
      recordingStop(r, false, false);
  if (storage_isMounted(kStoreVolumes[store]) == 1) notice(kNoticeNoSpace, 0);
}

void recordingClockJump(int64_t seconds) {
  for (int slot = 0; slot < kTvSlots; ++slot)
    if (RecordingRef r = catalogueFind(tvSlotRecordingId(slot))) {
      {
        std::lock_guard guard(recordingTimesLock());
        // Each slot's start is shifted by the clock jump and its metadata rewritten, so its
        // elapsed time stays as recorded.
        r->start = static_cast<uint32_t>(static_cast<int64_t>(r->start) + seconds);
      }
      recordingWriteMetadata(r);
    }
}

std::mutex& recordingTimesLock() {
  static std::mutex lock;
  return lock;
}

RecordingTimes recordingTimes(const Recording& r) {
  std::lock_guard guard(recordingTimesLock());
  return {r.start, r.duration, r.plannedDuration, r.finished};
}

int32_t recordingSetPlannedDuration(const RecordingRef& r, int32_t seconds, int64_t now) {
  if (!r) return 0;
  int32_t planned = 0;
  {
    std::lock_guard guard(recordingTimesLock());
    const int64_t elapsed = std::max<int64_t>(0, now - int64_t{r->start});
    // Example: start 1000 and now 1600 turn a request of 300 into 601, one second past the time
    // already recorded. Requests above 14400 become 14400.
    planned = static_cast<int32_t>(std::clamp<int64_t>(seconds, elapsed + 1, kRecordingMaxDuration));
    r->plannedDuration = planned;
  }
  recordingWriteMetadata(r);
  return planned;
}

int32_t recordingPlannedDuration(const Recording& r) { return recordingTimes(r).plannedDuration; }

int recordingRepairUnfinished() {
  int mended = 0;
  for (const RecordingRef& r : catalogueList()) {
    // Skipped are finished recordings, non-video media and recordings still held by a slot.
    if (recordingTimes(*r).finished || r->mediaKind != kMediaVideo || tvRecordingInSlotWithId(r->id)) continue;
    // A negative size means the media file is missing, and that recording is left as it is.
    if (storage_fileSize(r->mediaPath.c_str()) < 0) continue;
    const auto seconds =
        static_cast<int32_t>(std::min<uint32_t>(dvrMediaSeconds(r->mediaPath.c_str()), kRecordingMaxDuration));
    {
      std::lock_guard guard(recordingTimesLock());
      r->duration = seconds;
      r->finished = true;
    }
    // Only recordings whose metadata was actually written are counted.
    if (recordingWriteMetadata(r)) ++mended;
  }
  return mended;
}

void recordingRefreshRunning() {
  for (int slot = 0; slot < kTvSlots; ++slot) {
    const uint32_t id = tvSlotRecordingId(slot);
    // Slots without a recording, or whose device reports zero seconds, are skipped.
    const uint32_t seconds = id ? dvr_recorderSeconds(tvSlotDevice(slot)) : 0;
    RecordingRef r = seconds ? catalogueFind(id) : nullptr;
    if (!r) continue;
    std::lock_guard guard(progressLock());
    // The check runs under progressLock, so a stop that has already written its final record is
    // not overwritten by this snapshot.
    if (recordingTimes(*r).finished || recordingIsTimeshift(*r)) continue;
    // The catalogue's recording keeps its planned length until it stops; only the file follows.
    Recording now;
    {
      std::lock_guard times(recordingTimesLock());
      now = *r;
    }
    now.duration = static_cast<int32_t>(std::min<uint32_t>(seconds, kRecordingMaxDuration));
    uint8_t bytes[kMetSize];
    metEncode(now, bytes);
    // The snapshot is encoded and written straight to the metadata file, and the catalogue's
    // recording is left unchanged.
    file_writeAll(recordingMetadataPath(now).c_str(), bytes, static_cast<int32_t>(kMetSize));
  }
}

bool recordingIsRunning() { return tvAnyRecording() || tvAnyTimeshift(); }

void recordingStopAll() {
  // Every slot's catalogued recording is stopped, including timeshift buffers, without being
  // shown.
  for (int slot = 0; slot < kTvSlots; ++slot)
    if (RecordingRef r = catalogueFind(tvSlotRecordingId(slot))) recordingStop(r, false, false);
}
