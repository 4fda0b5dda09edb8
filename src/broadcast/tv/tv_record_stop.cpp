// Stopping recordings, routing the DVR's events to the application, and the slots before standby.
#include <vector>

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_slots_internal.h"
#include "devices/storage/storage.h"
#include "store/channels/channel_db.h"

namespace {

struct Place {
  TvPath* path = nullptr;
  TvSlot* slot = nullptr;
};

// The slot holding the recording id, on one path or on any.
Place findSlot(TvControl& tv, uint32_t id, int input = -1) {
  for (TvPath& p : tv.paths)
    for (TvSlot& s : p.slots)
      if ((input < 0 || p.input == input) && s.kind != kRecFree && s.recordingId == id) return {&p, &s};
  return {};
}

bool onAir(uint32_t channelId) {
  RecordRef<Channel> current = tvCurrentChannel();
  return current && current->serial == channelId;
}

void closeFiles(TvSlot& slot) {
  for (int32_t handle : {slot.mediaHandle, slot.indexHandle}) {
    if (handle < 0) continue;
    tvAfterUnlock([handle] {
      if (auto close = tvRecorder().closeFile)
        close(handle);
      else
        storage_close(handle);
    });
  }
  slot.mediaHandle = slot.indexHandle = -1;
}

void deleteFiles(const TvRecording& r) {
  tvAfterUnlock([copy = r] {
    if (auto remove = tvRecorder().deleteFiles) remove(copy);
  });
}

void playerStop() {
  tvAfterUnlock([] {
    if (auto stop = tvRecorder().playerStop) stop();
  });
}

// Leaves live viewing for a stop that concerns the main picture. The player stops before the
// on-screen manager refreshes; both once the lock is let go.
void leaveLive(TvControl& tv) {
  playerStop();
  tvDevices()->release(tv.mainInput);
  tv.paths[tv.mainInput].channelId = tv.paths[tv.mainInput].transportId = 0;
  avControl()->avRestoreSources();
  tvAfterUnlock([] {
    if (auto refresh = tvRecorder().refresh) refresh();
  });
}

// Stops the slot's session. The session is always marked closed once the device let it go, so a
// later session that gets the same device handle is never taken for this slot.
bool pathStop(TvControl& tv, TvPath& path, TvSlot& slot, const TvRecording& r, bool finish) {
  bool timeshift = tvIsTimeshiftKind(slot.kind);
  if (slot.device < 0 && finish) {
    // Its session was closed by an earlier stop without finish: the slot goes now.
    closeFiles(slot);
    tvFreeSlot(slot);
    tvUpdateRecordingFlag(tv, path, nullptr);
    if (timeshift) deleteFiles(r);
    return false;
  }
  if (slot.device < 0 || dvr_command(slot.device, DVR_CMD_STOP, DVR_NONE) != DVR_OK) {
    if (timeshift) deleteFiles(r);
    return false;
  }
  if (!timeshift && (slot.kind == kRecTimer || !onAir(r.channelId))) tvMonitor(0, path.input);
  if (finish || slot.kind == kRecTimer) tvUpdateRecordingFlag(tv, path, &slot);
  if (dvr_close(slot.device) != DVR_OK) {
    tvFreeSlot(slot);
    tvUpdateRecordingFlag(tv, path, nullptr);
    if (timeshift) deleteFiles(r);
    return false;
  }
  slot.device = -1;
  if (!finish && slot.kind != kRecTimer) return true;  // the slot keeps the recording, its session closed
  closeFiles(slot);
  tvFreeSlot(slot);
  tvUpdateRecordingFlag(tv, path, nullptr);
  if (timeshift) deleteFiles(r);  // a timeshift buffer does not outlive its stop
  return true;
}

void reselectOrRefresh(bool reselect) {
  if (reselect)
    tvQueueChange(kTvMain, -1, true);
  else
    tvPanelRefresh(tvCurrentChannel().get());
}

// The recording the stop without one means: the timeshift, else the recording of the channel on air,
// else the first one found.
TvRecordingRef defaultRecording() {
  if (TvRecordingRef r = tvRecordingOfTimeshift()) return r;
  RecordRef<Channel> current = tvCurrentChannel();
  if (current)
    if (TvRecordingRef r = tvRecordingOfChannel(current->serial)) return r;
  for (int n = 0; n < kTvSlots; ++n)
    if (TvRecordingRef r = tvSlotRecording(n)) return r;
  return nullptr;
}

}  // namespace

int tvRecordStop(const TvRecording* given, bool resumeLive, bool finish) {
  TvControl* tv = tvInstance();
  if (!tv) return 0;
  TvRecordingRef fallback;
  if (!given) given = (fallback = defaultRecording()).get();
  if (!given) return 0;
  const TvRecording& r = *given;
  bool restartLive = false, stopped = false;
  {
    std::lock_guard guard(tvSlotLock());
    Place at = findSlot(*tv, r.id);
    if (!at.slot) return 0;
    if (finish && (tvIsTimeshiftKind(at.slot->kind) || onAir(at.slot->channelId))) {
      leaveLive(*tv);
      restartLive = true;
    }
    stopped = pathStop(*tv, *at.path, *at.slot, r, finish);
  }
  if (restartLive && resumeLive && (!stopped || finish))
    reselectOrRefresh(true);
  else
    reselectOrRefresh(false);
  return stopped ? 1 : 0;
}

int tvRecordStopOnPath(int input, const TvRecording& r) {
  TvControl* tv = tvInstance();
  if (!tv || input < 0 || input >= kTvInputs) return 0;
  bool main = input == tv->mainInput, stopped = false;
  {
    std::lock_guard guard(tvSlotLock());
    Place at = findSlot(*tv, r.id, input);
    if (main) leaveLive(*tv);
    if (at.slot) {
      stopped = pathStop(*tv, *at.path, *at.slot, r, true);
      if (at.slot->kind != kRecFree && at.slot->device < 0) {  // the session stopped: free the slot in place
        closeFiles(*at.slot);
        tvFreeSlot(*at.slot);
        tvUpdateRecordingFlag(*tv, *at.path, nullptr);
      }
    }
  }
  reselectOrRefresh(main);
  return stopped ? 1 : 0;
}

void tvDeviceEvent(int32_t handle) {
  TvControl* tv = tvInstance();
  if (!tv || handle < 0) return;
  TvRecorder recorder = tvRecorder();
  auto decide = [&](const TvSlot& slot) {
    if (tvIsTimeshiftKind(slot.kind)) {
      if (recorder.endTimeshift) recorder.endTimeshift();
    } else if (recorder.stopRecording) {
      recorder.stopRecording(slot.recordingId);
    }
  };
  // The player is asked before the slots are locked: no hook runs under the lock.
  bool playerHas = recorder.playerSession && recorder.playerSession() == handle;
  uint32_t played = playerHas && recorder.playedRecordingId ? recorder.playedRecordingId() : 0;
  TvSlot deciding;
  bool found = false;
  {
    std::lock_guard guard(tvSlotLock());
    for (TvPath& p : tv->paths)
      for (TvSlot& s : p.slots)
        if (!found && s.kind != kRecFree && s.device == handle) deciding = s, found = true;
    if (!found && playerHas) {
      Place at = played ? findSlot(*tv, played) : Place{};
      if (at.slot) deciding = *at.slot, found = true;
      if (!at.slot) playerStop();
    }
  }
  if (found) decide(deciding);
}

void tvPrepareStandby() {
  TvControl* tv = tvInstance();
  if (!tv) return;
  TvRecorder recorder = tvRecorder();
  TvDevices* dev = tvDevices();
  std::vector<uint32_t> finishedUserRecordings;
  bool active = recorder.playerActive && recorder.playerActive();
  {
    std::lock_guard guard(tvSlotLock());
    for (const TvPath& p : tv->paths) active = active || p.recording;
    if (active) {
      playerStop();
      avControl()->avRestoreSources();
      for (TvPath& p : tv->paths)
        for (TvSlot& s : p.slots) {
          if (s.kind == kRecInstant) {
            // Recording on through standby: the capture carries on as a timer recording.
            s.kind = kRecTimer;
            if (TvRecordingRef r = tvFindRecording(s)) {
              r->kind = kRecTimer;
              tvWriteMetadata(*r);
            }
            dvr_command(s.device, DVR_CMD_RECORD, DVR_TIMER_RECORDING);
            RecordRef<Channel> c = channelById(s.channelId);
            tvMonitor(c ? c->serviceId : 0, p.input);
          } else if (s.kind == kRecUser) {
            TvRecordingRef r = tvFindRecording(s);
            if (r && r->finished) finishedUserRecordings.push_back(s.recordingId);
          }
        }
    }
  }
  if (active) {
    for (uint32_t id : finishedUserRecordings)
      if (recorder.stopRecording) recorder.stopRecording(id);
    avControl()->avStop(0, true, true);
    return;
  }
  tvMonitor(0, tv->mainInput);
  if (auto save = tvHooks().epgCacheSave) save(tv->mainInput);
  {
    std::lock_guard guard(tvSlotLock());
    dev->release(tv->mainInput);
    tv->paths[tv->mainInput].channelId = tv->paths[tv->mainInput].transportId = 0;
  }
  avControl()->avClearBackground();
  if (tvListSize(0) + tvListSize(1) == 0) tvPanelRefresh(nullptr);
}
