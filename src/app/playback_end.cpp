#include "app/playback_end.h"

#include "app/managers/pvr_manager.h"
#include "app/osd/osd_manager.h"
#include "app/viewing/view_record.h"
#include "broadcast/tv/tv_slots.h"
#include "gui/core/app_events.h"
#include "gui/core/desktop.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/playback_dialogs.h"
#include "pvr/recordings/recording_control.h"

namespace {

bool recordingsManagerShown() {
  Desktop* d = desktopPeek();
  Widget* top = d ? desktopTopWindow(d) : nullptr;
  return top && object_isA(top, PVRManagerExt::kClassId);
}

void answered(MessagePrompt*, int32_t answer, void*) {
  OSDManager* m = osdManagerPeek();
  // Stopping goes back to live viewing; staying and the next recording stay with the player.
  if (answer == kPlayStopStop && m)
    viewStopPlayer(m);
  else
    playStopAnswer(answer);
}

}  // namespace

void playbackEnd(OSDManager* m) {
  RecordingRef played = playerRecording();
  if (!m || !played) return;
  // Over an application only the playback stops (as the recordings manager stops its own preview,
  // the live channel takes the decoders again).
  if (m->stateId == OSD_STATE_APPLICATION || m->stateId == OSD_STATE_INSTALLATION || recordingsManagerShown())
    return viewStopPlayer(m);
  // A timeshift that caught up with live, or a recording played while it records: live again, unless
  // the user paused it himself.
  const bool live = (recordingIsTimeshift(*played) && tvRecordingOfTimeshift()) || tvRecordingInSlotWithId(played->id);
  if (live) {
    if (!playerView().pausedByEnd) return;
    viewStopPlayer(m);
    osdShowChannelBar(m, 1, 0);
    return;
  }
  if (recordingIsRunning()) return viewStopPlayer(m);
  if (m->afterRecording) {
    void (*after)() = m->afterRecording;
    m->afterRecording = nullptr;
    return after();
  }
  if (viewRestartAtEnd(m)) return;
  playStopDialogOpen(answered, nullptr);
}
