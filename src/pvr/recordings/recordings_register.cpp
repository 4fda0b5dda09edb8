#include "pvr/recordings/recordings_register.h"

#include "broadcast/decoder_control/decoder_control.h"
#include "broadcast/tv/tv_slots.h"
#include "pvr/recordings/dvr_file.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_control.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/recordings/recording_paths.h"

namespace {

// The catalogue's recording for TV control's view of it, brought up to date with that view.
RecordingRef catalogued(const TvRecording& view) {
  RecordingRef r = catalogueFind(view.id);
  if (r && r.get() != &view) {
    std::lock_guard guard(recordingTimesLock());  // TV control's copy carries the times too
    static_cast<TvRecording&>(*r) = view;
  }
  return r;
}

// The decoders take the recording being played from the DVR device.
void decodersToPlayer() {
  RecordingRef r = playerRecording();
  DecoderControl* av = avControl();
  if (r && av) av->avPlayRecording({r->mediaKind, r->audioKind, r->mediaPath.c_str()});
}

// A playback stopped: the decoders leave the DVR source for the live sources they had (the channel
// is started on them again by whoever goes back to live viewing).
void decodersToLive() {
  if (DecoderControl* av = avControl()) {
    av->avStop(0, false, true);
    av->avRestoreSources();
  }
}

}  // namespace

void recordings_register() {
  for (int store = 0; store < 2; ++store) recordingMakeFolders(store);
  recordingLoadCatalogue();
  recordingRepairUnfinished();

  TvRecorder recorder = tvRecorder();  // the on-screen manager's entries stay
  recorder.find = [](uint32_t id, const char* mediaPath) -> TvRecordingRef {
    if (RecordingRef r = catalogueFind(id)) return r;
    if (!mediaPath) return nullptr;
    Recording probe;
    probe.id = id;
    probe.mediaPath = mediaPath;
    RecordingRef r = recordingReadMetadata(recordingMetadataPath(probe));
    if (r) catalogueInsert(r);
    return r;
  };
  recorder.writeMetadata = [](const TvRecording& view) {
    if (RecordingRef r = catalogued(view)) recordingWriteMetadata(r);
  };
  recorder.deleteFiles = [](const TvRecording& view) {
    if (RecordingRef r = catalogued(view)) return (void)recordingDelete(*r);
    Recording r;
    static_cast<TvRecording&>(r) = view;
    recordingDelete(r);
  };
  recorder.openFile = [](const char* path, int mode) { return dvrFileOpen(path, mode); };
  recorder.closeFile = [](int32_t handle) { dvrFileCloseHandle(handle); };
  recorder.playerActive = [] { return playerIsPlaying(); };
  recorder.playerStop = [] { playerStop(); };
  recorder.playerTimeshift = [](const TvRecording& view) { playerStartTimeshift(catalogued(view)); };
  recorder.playerPlay = [](const TvRecording& view) { return playerPlay(catalogued(view)) == 1 ? 0 : -1; };
  recorder.playerSession = [] { return playerView().device; };
  recorder.playedRecordingId = [] { return playerView().recordingId; };
  recorder.stopRecording = [](uint32_t id) {
    if (RecordingRef r = catalogueFind(id)) recordingStop(r, false, true);
  };
  tvSetRecorder(recorder);

  // Playback takes the decoders when it starts or leaves a pause (a timeshift held the live picture
  // until then), and gives them back when it stops; the hooks of others stay.
  PlayerHooks hooks = playerHooks();
  hooks.liveStop = decodersToPlayer;
  hooks.liveResume = decodersToPlayer;
  hooks.liveBack = decodersToLive;
  playerSetHooks(hooks);
}
