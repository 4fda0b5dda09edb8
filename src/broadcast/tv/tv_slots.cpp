// The recording slots: the slot table, its lock and the queries the screens, the recorder and the
// player make.
#include <functional>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_slots_internal.h"
#include "store/config/config.h"

namespace {

// Used only while no TV control instance exists; once it does, tvSlotLock hands out the instance's
// own lock instead, so the slots must always be locked through tvSlotLock and never through this
// mutex by name.
TvMutex g_slotLock;  // before TV control exists
std::mutex g_recorderLock;
// The hooks are replaced as a whole under g_recorderLock, and tvRecorder returns a copy, so a
// caller keeps the hooks of that moment even if tvSetRecorder runs meanwhile.
TvRecorder g_recorder;

// The slot's copy taken under the lock; false when the slot does not exist.
bool copySlot(int number, TvSlot* out) {
  // Each call takes the slot lock on its own and returns a copy, so callers read the slot and run
  // hooks after the lock is let go.
  TvControl* tv = tvInstance();
  if (!tv) return false;
  std::lock_guard guard(tvSlotLock());
  TvSlot* slot = tvSlotAt(*tv, number);
  if (!slot) return false;
  *out = *slot;
  return true;
}

// The first slot (0..15) that passes, with its recording when it can be found.
TvRecordingRef firstRecording(const std::function<bool(const TvSlot&)>& passes) {
  // Every slot is copied under a separate locking, so the scan is not one consistent view: a slot
  // can change between steps. A slot whose recording cannot be found is skipped and the scan goes
  // on.
  for (int n = 0; n < kTvSlots; ++n) {
    TvSlot slot;
    if (!copySlot(n, &slot) || slot.kind == kRecFree || !passes(slot)) continue;
    if (TvRecordingRef r = tvFindRecording(slot)) return r;
  }
  return nullptr;
}

}  // namespace

TvMutex& tvSlotLock() {
  TvControl* tv = tvInstance();
  return tv ? tv->lock : g_slotLock;
}

void tvSetRecorder(const TvRecorder& recorder) {
  std::lock_guard guard(g_recorderLock);
  g_recorder = recorder;
}

TvRecorder tvRecorder() {
  std::lock_guard guard(g_recorderLock);
  return g_recorder;
}

bool tvIsTimeshiftKind(int kind) { return kind == kRecTimeshift || kind == kRecTimeshift2; }
bool tvIsRecordingKind(int kind) { return kind >= kRecTimer && kind <= kRecUser; }

TvSlot* tvSlotAt(TvControl& tv, int slot) {
  // Slot n lies on path n / 2 as its slot n % 2; slot 5, for instance, is the second slot of path
  // 2. Numbers past the paths present give null.
  if (slot < 0 || slot >= kTvSlots || slot / 2 >= kTvInputs) return nullptr;
  return &tv.paths[slot / 2].slots[slot % 2];
}

// Every field goes back to TvSlot's defaults.
void tvFreeSlot(TvSlot& slot) { slot = TvSlot{}; }

// The slot being stopped counts as free already, so the path's flag can drop before that slot is
// cleared.
void tvUpdateRecordingFlag(TvControl& tv, TvPath& path, const TvSlot* stopping) {
  std::lock_guard guard(tvSlotLock());
  bool records = false;
  for (const TvSlot& s : path.slots)
    if (&s != stopping && s.kind != kRecFree) records = true;
  path.recording = records;
  bool any = false;
  // A path is held when another path with the same input parity records; a recording on input 0
  // holds inputs 2, 4 and so on, but never input 0 itself.
  for (TvPath& p : tv.paths) {
    p.held = false;
    for (const TvPath& q : tv.paths)
      if (&q != &p && (q.input & 1) == (p.input & 1) && q.recording) p.held = true;
    any = any || p.recording;
  }
  // Remembers the last state reported across calls, so the indication hook runs only on a change,
  // and only after the lock is let go.
  static bool indicated = false;
  if (any == indicated) return;
  indicated = any;
  tvAfterUnlock([any] {
    if (auto indication = tvRecorder().indication) indication(any);
  });
}

void tvWriteMetadata(const TvRecording& recording) {
  tvAfterUnlock([copy = recording] {
    if (auto write = tvRecorder().writeMetadata) write(copy);
  });
}

TvRecordingRef tvFindRecording(const TvSlot& slot) {
  auto find = tvRecorder().find;
  if (slot.kind == kRecFree || !find) return nullptr;
  return find(slot.recordingId, slot.mediaPath.c_str());
}

bool tvSlotView(int number, TvSlotView* out) {
  TvSlot slot;
  if (!copySlot(number, &slot)) return false;
  *out = {slot.kind, slot.device, slot.recordingId, slot.channelId, slot.mediaPath};
  return true;
}

uint32_t tvSlotRecordingId(int number) {
  TvSlot slot;
  return copySlot(number, &slot) && slot.kind != kRecFree ? slot.recordingId : 0;
}

TvRecordingRef tvSlotRecording(int number) {
  TvSlot slot;
  if (!copySlot(number, &slot) || slot.kind == kRecFree) return nullptr;
  if (TvRecordingRef r = tvFindRecording(slot)) return r;
  // The recording is looked for twice, 50 ms apart; if it is still missing, the slot's device
  // handle goes through tvDeviceEvent so that the application stops that slot.
  tvSleep(50);
  if (TvRecordingRef r = tvFindRecording(slot)) return r;
  tvDeviceEvent(slot.device);  // a recording that is gone makes the application stop its slot
  return nullptr;
}

uint32_t tvSlotChannel(int number) {
  TvSlot slot;
  if (!copySlot(number, &slot) || slot.kind == kRecFree) return 0;
  if (TvRecordingRef r = tvFindRecording(slot)) return r->channelId;
  // Unlike tvSlotRecording, there is no second attempt: one miss raises the event.
  tvDeviceEvent(slot.device);
  return 0;
}

int32_t tvSlotDevice(int number) {
  TvSlot slot;
  return copySlot(number, &slot) && slot.kind != kRecFree ? slot.device : -1;
}

int tvSlotKind(int number) {
  TvSlot slot;
  // A slot number that does not exist reads as free.
  return copySlot(number, &slot) ? slot.kind : kRecFree;
}

int tvSetSlotKind(int number, int kind) {
  TvControl* tv = tvInstance();
  if (!tv) return 0;
  std::lock_guard guard(tvSlotLock());
  TvSlot* slot = tvSlotAt(*tv, number);
  // Only an occupied slot can change kind, and never to free; freeing goes through the stop paths.
  if (!slot || slot->kind == kRecFree || kind == kRecFree) return 0;
  slot->kind = kind;
  return 1;
}

bool tvSlotIsRecording(int number) { return tvIsRecordingKind(tvSlotKind(number)); }
bool tvSlotIsTimeshift(int number) { return tvIsTimeshiftKind(tvSlotKind(number)); }

bool tvAnyRecording() {
  return firstRecording([](const TvSlot&) { return true; }) != nullptr;
}

bool tvAnyTimeshift() {
  for (int n = 0; n < kTvSlots; ++n)
    if (tvSlotIsTimeshift(n)) return true;
  return false;
}

// Active means a timeshift runs, or the player plays a recording that a slot is still capturing; a
// played id of 0 means nothing is played.
bool tvRecorderActive() {
  if (tvAnyTimeshift()) return true;
  auto played = tvRecorder().playedRecordingId;
  uint32_t id = played ? played() : 0;
  if (id == 0) return false;
  for (int n = 0; n < kTvSlots; ++n)
    if (tvSlotIsRecording(n) && tvSlotRecordingId(n) == id) return true;
  return false;
}

TvRecordingRef tvRecordingOfTimeshift() {
  return firstRecording([](const TvSlot& s) { return tvIsTimeshiftKind(s.kind); });
}

TvRecordingRef tvOtherRecording() {
  return firstRecording([](const TvSlot& s) { return !tvIsTimeshiftKind(s.kind); });
}

TvRecordingRef tvRecordingOfChannel(uint32_t channelId) {
  return firstRecording([&](const TvSlot& s) { return !tvIsTimeshiftKind(s.kind) && s.channelId == channelId; });
}

TvRecordingRef tvRecordingInSlotWithId(uint32_t id) {
  return firstRecording([&](const TvSlot& s) { return s.recordingId == id; });
}

bool tvFreezeToggle() {
  TvControl* tv = tvInstance();
  if (!tv) return false;
  bool on = !tv->freeze;
  tv->freeze = on;
  // During a timeshift only the decoder control's flag follows; otherwise the live decoders freeze
  // with the audio track chosen by the configured language, or track 0 when no channel is on air.
  if (tvAnyTimeshift()) {
    avControl()->avSetFreezeFlag(on);
    return on;
  }
  RecordRef<Channel> c = tvCurrentChannel();
  RecordRef<Configuration> config = configGet();
  avControl()->avFreeze(on, c ? tvChooseAudioTrack(*c.get(), config ? audioLanguageCode(config.get()) : "", 0) : 0);
  return on;
}
