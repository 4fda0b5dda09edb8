#include "app/pvr_hooks.h"

#include "app/osd/osd_hooks.h"
#include "app/osd/osd_manager.h"
#include "app/playback_end.h"
#include "app/system/services.h"
#include "app/viewing/view_record.h"
#include "gui/core/app_events.h"
#include "gui/core/event_delivery.h"
#include "gui/core/gui_lock.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_control.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_hooks.h"
#include "pvr/timers/timer_store.h"

namespace {

// --- what the manager asks ---

bool playbackIsTimeshift() {
  RecordingRef r = playerRecording();
  return playerIsPlaying() && r && recordingIsTimeshift(*r) && recordingIsRunning();
}

int64_t secondsToNextTimer() {
  int target = 0;
  int64_t seconds = timerSecondsToNext(timersNow(), &target);
  return seconds > 0 ? seconds : -1;
}

void recordingTimeOver(intptr_t id) {
  // Only while TV control still records it: a recording stopped meanwhile stays as it is.
  for (int slot = 0; slot < kTvSlots; ++slot)
    if (tvSlotRecordingId(slot) == static_cast<uint32_t>(id)) {
      if (RecordingRef r = catalogueFind(static_cast<uint32_t>(id))) recordingStop(r, false, true);
      return;
    }
}

// --- what the timers ask ---

int startForTimer(const TimerValues& timer, int kind, const char* folder) {
  RecordingTimer t{timer.channelId, timer.start, timer.duration, std::u16string(timer.name.begin(), timer.name.end())};
  return recordingStart(t, kind, static_cast<int>(timer.mediaVariant), folder ? folder : "") ? 0 : -1;
}

int runningRecordings(TimerRunningRecording* out, int max) {
  int n = 0;
  for (int slot = 0; slot < kTvSlots && n < max; ++slot) {
    RecordingRef r = catalogueFind(tvSlotRecordingId(slot));
    if (!r) continue;
    const RecordingTimes times = recordingTimes(*r);  // the recorder's, read under its lock
    out[n++] = {r->id,   r->channelId,  times.start, times.plannedDuration > 0 ? times.plannedDuration : -1,
                r->kind, times.finished};
  }
  return n;
}

void stopEverything() {
  playerStop();
  recordingStopAll();
}

int osdStateNow() {
  OSDManager* m = osdManagerPeek();
  return m ? m->stateId : -1;
}

// The manager's steps around a timer's question: pop-ups close and the notice steps aside, and the
// pending notices come back afterwards. On the scheduler task: under the toolkit lock.
void closePopups() {
  GuiLockGuard lock;
  eventOffer(nullptr, kEventClosePopUps, nullptr);
  if (OSDManager* m = osdManagerPeek()) osdSuspendNotice(m);
}

void showPendingNotices() {
  GuiLockGuard lock;
  if (OSDManager* m = osdManagerPeek()) osdShowPendingNotices(m);
}

// One recording question at a time: the manager's timeshift-wait flag.
bool claimTimeshiftWait() {
  GuiLockGuard lock;
  OSDManager* m = osdManagerPeek();
  if (!m || m->timeshiftWait) return false;
  m->timeshiftWait = 1;
  return true;
}

void releaseTimeshiftWait() {
  GuiLockGuard lock;
  if (OSDManager* m = osdManagerPeek()) m->timeshiftWait = 0;
}

// --- what recording asks ---

int64_t nextTimerStart(int64_t after) {
  for (const TimerValues& t : timerListFuture(after))
    if (t.target != 0 && t.start > after) return t.start;
  return 0;
}

void recordingStarted(const Recording& r) {
  schedulerWake();
  GuiLockGuard lock;
  OSDManager* m = osdManagerPeek();
  if (!m) return;
  if (m->stateId == OSD_STATE_TV) osdSetState(m, OSD_STATE_DVR);
  if (r.kind == kTimerRecording) osdIndicate(m, kIndicateStartedFromList);
}

void recordingStopped(const Recording&, bool) {
  GuiLockGuard lock;
  OSDManager* m = osdManagerPeek();
  if (!m) return;
  if (m->stateId == OSD_STATE_DVR) osdLeaveToViewing(m);
  osdRecordingStopped(m);
}

}  // namespace

void pvrHooks_register() {
  OsdRecordingQueries queries;
  queries.recordingRuns = recordingIsRunning;
  queries.playbackRuns = playerIsPlaying;
  queries.playbackIsTimeshift = playbackIsTimeshift;
  queries.secondsToNextTimer = secondsToNextTimer;
  queries.resumeScheduler = schedulerWake;
  queries.recordingError = [](intptr_t device) { recordingError(static_cast<int32_t>(device)); };
  queries.recordingTimeOver = recordingTimeOver;
  queries.playbackEnded = [] { playbackEnd(osdManagerPeek()); };
  osd_setRecordingQueries(queries);

  TimerRecorder recorder;
  recorder.start = startForTimer;
  recorder.running = runningRecordings;
  recorder.playing = playerIsPlaying;
  recorder.stopAll = stopEverything;
  recorder.refresh = recordingRefreshRunning;
  timersSetRecorder(recorder);

  TimerUi ui = timersUi();
  ui.osdState = osdStateNow;
  ui.closePopups = closePopups;
  ui.showPendingNotices = showPendingNotices;
  ui.claimTimeshiftWait = claimTimeshiftWait;
  ui.releaseTimeshiftWait = releaseTimeshiftWait;
  timersSetUi(ui);

  RecordingHooks hooks = recordingHooks();
  hooks.nextTimerStart = nextTimerStart;
  hooks.started = recordingStarted;
  hooks.stopped = recordingStopped;
  recordingSetHooks(hooks);
  // At shutdown the recordings are finished in order (their files written out) while the tuners still
  // feed them and the screens still run; nothing records into a program that has gone.
  services_add("recordings", nullptr, stopEverything);
}
