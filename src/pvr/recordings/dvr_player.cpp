/*
 * Runs the single playback session of the program. openSession copies the recording, opens its
 * media and index files through the shared file table, and opens a DVR device session;
 * closeSession undoes all of that. Each public call takes the player mutex, updates PlayerView and
 * sends the device command, then runs any hook only after the lock is released. The device's end
 * task reports through onDeviceEvent, which returns trick play to normal speed or pauses at the
 * end and announces it.
 */
#include "pvr/recordings/dvr_player.h"

#include <mutex>

#include "broadcast/tv/tv_slots.h"
#include "devices/dvr/dvr.h"
#include "devices/storage/storage.h"
#include "graphics/files/file.h"
#include "gui/core/app_events.h"
#include "gui/core/event_manager.h"
#include "pvr/recordings/dvr_file.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"

namespace {

// These are the storage modes that dvrFileOpen receives for the media file and the index file.
constexpr int32_t kMediaMode = 16, kIndexMode = 8;
// Stream parameters of the device: DVR source pipes, not transport PIDs.
constexpr int32_t kAudioAlternative = 14, kAudioOnly = 15, kAudioMain = 13, kVideoPipe = 13, kPcrPipe = 15;

// `copy` is non-null exactly while openSession's files are held, and closeSession uses the stored
// paths to close those same entries.
struct Player {
  std::mutex lock;
  RecordingRef copy;
  std::string mediaPath, indexPath;  // as opened
  PlayerView view;
  PlayerHooks hooks;
};
Player& g() {
  static Player* p = new Player;  // the end task may call in during static destruction
  return *p;
}

void onDeviceEvent(int32_t handle, int32_t event);

// Opens the files and the device session for `r`. False (nothing left open) on failure.
bool openSession(Player& p, const RecordingRef& r) {
  // The session plays its own copy, so later changes to the catalogue's shared recording do not
  // alter what is playing.
  p.copy = std::make_shared<Recording>(*r);
  p.mediaPath = r->mediaPath;
  p.indexPath = recordingIndexPath(*r);
  DvrSlot params;
  params.mediaHandle = dvrFileOpen(p.mediaPath.c_str(), kMediaMode);
  // A recording with no index path gets handle -1, and closeSession then skips the index close.
  params.indexHandle = p.indexPath.empty() ? -1 : dvrFileOpen(p.indexPath.c_str(), kIndexMode);
  params.tunerBit = -1;
  params.endCallback = onDeviceEvent;
  // The device plays the file by its path (the handles above are opened for writing).
  p.mediaPath.copy(params.mediaPath, sizeof params.mediaPath - 1);
  // A path longer than the buffer minus one byte is cut to fit.
  p.indexPath.copy(params.indexPath, sizeof params.indexPath - 1);
  // A timeshift buffer, or a recording not finished yet (still recorded), grows while it plays.
  params.growing = recordingIsTimeshift(*r) || !r->finished ? 1 : 0;
  // An alternative-audio recording takes kAudioAlternative whatever its kind; otherwise audio or
  // picture media take kAudioOnly and video takes kAudioMain.
  params.audioStreamType = r->altAudio ? kAudioAlternative : r->mediaKind != kMediaVideo ? kAudioOnly : kAudioMain;
  // Media that is not video carries no video pipe.
  uint32_t video = r->mediaKind != kMediaVideo ? static_cast<uint32_t>(kDvrNoPid) : kVideoPipe;
  params.pids = video;
  params.carried7 = kPcrPipe;
  int32_t device = -1;
  // On failure only the handles that actually opened are closed, and `copy` is cleared so that a
  // later closeSession does not close them a second time.
  if (params.mediaHandle < 0 || dvr_open(&params, &device) != DVR_OK) {
    if (params.mediaHandle >= 0) dvrFileClose(p.mediaPath.c_str());
    if (params.indexHandle >= 0) dvrFileClose(p.indexPath.c_str());
    p.copy = nullptr;
    return false;
  }
  p.view.device = device;
  p.view.recordingId = r->id;
  return true;
}

// This may be called with no session open, because the device and the files are each checked
// before they are released.
void closeSession(Player& p) {
  if (p.view.device >= 0) {
    dvr_command(p.view.device, DVR_CMD_STOP, DVR_NONE);
    dvr_close(p.view.device);
  }
  if (p.copy) {
    dvrFileClose(p.mediaPath.c_str());
    if (!p.indexPath.empty()) dvrFileClose(p.indexPath.c_str());
  }
  p.copy = nullptr;
  p.view.device = -1;
  p.view.recordingId = 0;
  p.view.mode = kPlayerStopped;
  p.view.step = 0;
}

int pauseLocked(Player& p) {
  if (p.view.device < 0) return 0;
  // previousMode keeps the mode from before the first pause, so pausing again does not overwrite
  // it with paused.
  if (p.view.mode != kPlayerPaused) p.view.previousMode = p.view.mode;
  p.view.mode = kPlayerPaused;
  p.view.step = 0;
  return dvr_command(p.view.device, DVR_CMD_PAUSE, DVR_NONE) == DVR_OK ? 1 : 0;
}

// Rewind and fast forward share this: steps first..last, then the wrap, which seeks by `wrapSeconds`.
int trick(int mode, int command, int first, int wrap, int wrapSeconds, int step) {
  Player& p = g();
  void (*resume)() = nullptr;
  int result = 0;
  {
    std::lock_guard guard(p.lock);
    // Returning here leaves `resume` unset, so no hook runs without a session.
    if (p.view.device < 0) return 0;
    if (p.view.mode == kPlayerPaused) resume = p.hooks.liveResume;
    int oldMode = p.view.mode, oldStep = p.view.step;
    int next = step;
    if (next == 0) next = oldStep >= first && oldStep < wrap ? oldStep + 1 : oldStep == wrap ? wrap : first;
    p.view.mode = mode;
    p.view.step = next;
    p.view.pausedByEnd = false;
    int32_t answer =
        next >= first && next < wrap ? dvr_command(p.view.device, command, next) : dvr_step(p.view.device, wrapSeconds);
    // If the device refuses, mode and step go back to their old values and the call returns 0.
    if (answer != DVR_OK) {
      p.view.mode = oldMode;
      p.view.step = oldStep;
    } else {
      result = next;
    }
  }
  // The live picture resumes only after the lock is released, because a hook may call back into
  // the player.
  if (resume) resume();
  return result;
}

void postEnded() {
  // A set `ended` hook replaces the default event to the desktop.
  if (auto ended = g().hooks.ended) return ended();
  eventPost(nullptr, kAppPlaybackEnded, nullptr);
}

void onDeviceEvent(int32_t handle, int32_t event) {
  if (event == DVR_EVENT_NORMAL_PLAY) {
    // Trick play reached the start, or the live end of a recording still being written.
    Player& p = g();
    std::lock_guard guard(p.lock);
    // Only the current device in a trick mode falls back to normal play; events from other
    // devices, or in other modes, are ignored.
    if (handle == p.view.device && (p.view.mode == kPlayerRewinding || p.view.mode == kPlayerForwarding)) {
      p.view.mode = kPlayerPlaying;
      p.view.step = 0;
    }
    return;
  }
  if (event != DVR_EVENT_PLAY_END) {
    // Other device events with codes 0 or 4 are passed to TV control's handler, and the rest are
    // dropped.
    if (event == 0 || event == 4) tvDeviceEvent(handle);
    return;
  }
  Player& p = g();
  {
    std::lock_guard guard(p.lock);
    // An end reported by a session that has since been closed or replaced is ignored.
    if (handle != p.view.device) return;
    pauseLocked(p);
    p.view.pausedByEnd = true;  // the end's handler tells this from a pause of the user
  }
  postEnded();
}

}  // namespace

void playerSetHooks(const PlayerHooks& hooks) {
  std::lock_guard guard(g().lock);
  g().hooks = hooks;
}

PlayerHooks playerHooks() {
  std::lock_guard guard(g().lock);
  return g().hooks;
}

PlayerView playerView() {
  std::lock_guard guard(g().lock);
  return g().view;
}

// This is true while paused or in trick play as well, not only at normal speed.
bool playerIsPlaying() { return playerView().mode != kPlayerStopped; }

RecordingRef playerRecording() {
  std::lock_guard guard(g().lock);
  return g().copy;
}

int playerPlay(const RecordingRef& given) {
  RecordingRef r = given;
  // Used only when no recording was given and none is loaded. It first tries the slots that are
  // actively recording, then any slot whose id is in the catalogue.
  if (!r && !playerRecording()) {
    for (int slot = 0; slot < kTvSlots && !r; ++slot)
      if (tvSlotIsRecording(slot)) r = catalogueFind(tvSlotRecordingId(slot));
    for (int slot = 0; slot < kTvSlots && !r; ++slot) r = catalogueFind(tvSlotRecordingId(slot));
  }
  Player& p = g();
  void (*resume)() = nullptr;
  void (*liveStop)() = nullptr;
  int result = 0;
  {
    std::lock_guard guard(p.lock);
    if (p.view.mode == kPlayerPaused) resume = p.hooks.liveResume;
    p.view.firstPlay = true;
    p.view.pausedByEnd = false;
    if (!r) r = p.copy;
    // The same id keeps its open session and only sends the play command again; a different id
    // closes the old session and opens a new one.
    if (r && (!p.copy || p.copy->id != r->id)) {
      closeSession(p);
      if (!openSession(p, r)) r = nullptr;
    }
    // The mode stays stopped unless the device accepts the play command below.
    p.view.mode = kPlayerStopped;
    if (r && p.view.device >= 0) {
      // Audio media uses a play command of its own.
      int command = p.copy->mediaKind == kMediaAudio ? DVR_CMD_PLAY_AUDIO2 : DVR_CMD_PLAY;
      if (dvr_command(p.view.device, command, DVR_NONE) == DVR_OK) {
        p.view.mode = kPlayerPlaying;
        p.view.step = 0;
        liveStop = p.hooks.liveStop;
        result = 1;
      }
    }
  }
  // Both hooks run after the lock is released: first the resume from a pause, then the stop of the
  // live decoders.
  if (resume) resume();
  if (liveStop) liveStop();
  return result;
}

int playerPause() {
  std::lock_guard guard(g().lock);
  g().view.pausedByEnd = false;
  return pauseLocked(g());
}

int playerResume() {
  Player& p = g();
  void (*resume)() = nullptr;
  {
    std::lock_guard guard(p.lock);
    if (p.view.device < 0) return 0;
    if (p.view.mode == kPlayerPaused) resume = p.hooks.liveResume;
    // If the device refuses, the call returns without running the resume hook, even when the
    // player was paused.
    if (dvr_command(p.view.device, DVR_CMD_PLAY, DVR_NONE) != DVR_OK) return 0;
    p.view.mode = kPlayerPlaying;
    p.view.step = 0;
    p.view.pausedByEnd = false;
  }
  if (resume) resume();
  return 1;
}

int playerStop() {
  void (*back)() = nullptr;
  bool was;
  {
    std::lock_guard guard(g().lock);
    was = g().copy != nullptr;
    closeSession(g());
    g().view.pausedByEnd = false;
    // liveBack runs only when a session was actually closed.
    if (was) back = g().hooks.liveBack;
  }
  if (back) back();
  return was ? 1 : 0;
}

int playerRewind(int step) {
  return trick(kPlayerRewinding, DVR_CMD_RW, DVR_RW_2x, kRewindWrap, -kTrickWrapSeconds, step);
}
int playerForward(int step) {
  return trick(kPlayerForwarding, DVR_CMD_FF, DVR_FF_2x, kForwardWrap, kTrickWrapSeconds, step);
}

int playerStep(int direction) {
  std::lock_guard guard(g().lock);
  if (g().view.device < 0) return 0;
  // Steps and jumps are taken from a still picture, so playback is paused first.
  if (g().view.mode != kPlayerPaused) pauseLocked(g());
  return dvr_step(g().view.device, direction) == DVR_OK ? 1 : 0;
}

int playerJump(int32_t seconds) {
  std::lock_guard guard(g().lock);
  if (g().view.device < 0) return 0;
  if (g().view.mode != kPlayerPaused) pauseLocked(g());
  return dvr_jump(g().view.device, seconds) == DVR_OK ? 1 : 0;
}

int playerStartTimeshift(const RecordingRef& r) {
  if (!r || !recordingIsTimeshift(*r)) return 0;
  Player& p = g();
  void (*freeze)() = nullptr;
  {
    std::lock_guard guard(p.lock);
    closeSession(p);
    // Stale buffer files of an earlier run go; the recorder's open files stay.
    for (const std::string& path : {r->mediaPath, recordingIndexPath(*r)})
      if (!path.empty() && !dvrFileIsOpen(path.c_str())) file_remove(path.c_str());
    if (!openSession(p, r)) return 0;
    // The player starts paused with previousMode set to playing, which is the state pauseLocked
    // would leave after normal playback.
    p.view.mode = kPlayerPaused;
    p.view.previousMode = kPlayerPlaying;
    p.view.step = 0;
    p.view.pausedByEnd = false;
    dvr_command(p.view.device, DVR_CMD_PAUSE, DVR_NONE);
    freeze = p.hooks.liveFreeze;
  }
  // The live picture is frozen only after the session has opened and the lock is released.
  if (freeze) freeze();
  return 1;
}
