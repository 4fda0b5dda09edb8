// The record-or-switch handler waits for the tuner, may ask the user, then records through the
// recorder hooks or hands a switch timer to TV control. When a recording already runs, the task
// "appTuneTimerHandlerRecordingPrompt" waits for it (up to two minutes) and asks whether to stop it.
#include "pvr/timers/timer_handlers.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_held_timer.h"
#include "gui/core/app_events.h"
#include "gui/core/ui_event.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_hooks.h"
#include "runtime/process.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

namespace {

// The second button's index; only this, or the prompt task's time-out answer, declines.
constexpr int kAnswerNo = 1;
constexpr int kTimeoutAnswerNo = 10;  // the prompt task's time-out keeps the running recording
// Gives at most 300 × 100 ms = 30 s for a channel change to finish.
constexpr int kTunerWaitSteps = 300;  // 100 ms each
// One-second steps, used by the prompt task only.
constexpr int kRunningWaitSteps = 120;
// A fixed 60 s, unlike askTimeout, which follows the OSD time.
constexpr int kStandbyAskSeconds = 60;

// Set by recordNowOrLater's exchange and cleared by releasePromptTask, so only one prompt task
// waits at a time.
std::atomic<bool> g_promptTask{false};

// Twice the configured OSD time; with no configuration this is 3 × 2 = 6 s.
int askTimeout() {
  RecordRef<Configuration> c = configGet();
  return (c ? c->osdTime : 3) * 2;
}

// Returns as soon as no channel change runs, or silently after 30 s.
void waitTuner() {
  for (int i = 0; i < kTunerWaitSteps && tvChanging(); ++i) process_sleep(100);
}

// Copies the hooks under their lock through timersUi and calls the hook after that copy; an unset
// hook does nothing.
template <class F>
void callUi(F TimerUi::*hook) {
  if (auto fn = timersUi().*hook) fn();
}

void frontPanel(int mode) {
  if (auto fn = timersUi().frontPanel) fn(mode);
}

void showPendingNotices() { callUi(&TimerUi::showPendingNotices); }

// The running recordings that are not a timeshift.
int runningRecordings(TimerRunningRecording* out, int max) {
  auto running = timersRecorder().running;
  if (!running) return 0;
  TimerRunningRecording all[8];
  int n = std::min(running(all, 8), 8), kept = 0;
  for (int i = 0; i < n; ++i)
    if (!all[i].finished && all[i].kind >= kTimerRecording && kept < max) out[kept++] = all[i];
  return kept;
}

// Unlike runningRecordings, this counts every reported entry, timeshift included.
bool anyRunning() {
  auto running = timersRecorder().running;
  TimerRunningRecording all[8];
  return running && running(all, 8) > 0;
}

int startRecording(const TimerValues& t) {
  auto start = timersRecorder().start;
  if (!start) {
    printf("\n\t[TIMER] timer %u: recording is not available in this build; nothing recorded\n", t.id);
    return -1;
  }
  // Pop-ups close, the front panel wakes in standby, and the source is left before the recorder
  // takes the tuner.
  callUi(&TimerUi::closePopups);
  if (!timersPowerOn()) frontPanel(1);
  callUi(&TimerUi::leaveSource);
  // A record-key timer records as kind 4, any other timer as kind 3.
  int kind = t.origin == kTimerOriginRecordKey ? kInstantRecording : kTimerRecording;
  if (start(t, kind, timerPvrFolder(t.target)) != 0) {
    printf("\n\t[TIMER] timer %u: the recording did not start\n", t.id);
    return -1;
  }
  return 0;
}

std::u16string channelLine(uint32_t channelId) {
  RecordRef<Channel> c = channelById(channelId);
  if (!c) return u"";
  char number[8];
  // Four zero-padded digits of the number modulo 10000: 7 gives "0007" and 12345 gives "2345".
  snprintf(number, sizeof number, "%04u", static_cast<unsigned>(c->number % 10000));
  // Each char is widened on its own to char16_t.
  std::u16string line(number, number + 4);
  return line + u" " + std::u16string(c->name.begin(), c->name.end());
}

void releasePromptTask() {
  // The manager's flag is released before the slot is cleared, so the next claimant that wins the
  // exchange finds both clear.
  callUi(&TimerUi::releaseTimeshiftWait);
  g_promptTask = false;
}

// The task "appTuneTimerHandlerRecordingPrompt"; owns the copy it is given.
void recordingPromptTask(void* argument) {
  // Takes the heap copy made by recordNowOrLater and frees it once it is copied onto this task's
  // stack.
  TimerValues* owned = static_cast<TimerValues*>(argument);
  TimerValues t = *owned;
  delete owned;
  TimerRunningRecording running[8];
  // Polls once a second, for up to two minutes, so a recording that ends by itself lets the timer
  // record without a question.
  for (int i = 0; i < kRunningWaitSteps && runningRecordings(running, 8) > 0; ++i) process_sleep(1000);
  int n = runningRecordings(running, 8);
  // The question is asked only when the receiver is on.
  if (n > 0 && timersPowerOn()) {
    auto playing = timersRecorder().playing;
    std::u16string text = resBundleString(playing && playing() ? STR_TIMER_PLAYBACK_RUNS : STR_TIMER_RECORDING_RUNS);
    text += u"\n" + channelLine(running[0].channelId) + u"\n" + resBundleString(STR_TIMER_ASK_STOP_RUNNING);
    int answer = timersAsk(text.c_str(), askTimeout());
    if (answer == kAnswerNo || answer == kTimeoutAnswerNo) {
      showPendingNotices();
      releasePromptTask();
      process_exit();
      return;
    }
    // Yes stops the timeshift, the playback and every recording before this timer records.
    if (auto stop = timersRecorder().stopAll) stop();
  }
  // In standby, a recording still running after the wait makes this timer give up without asking.
  if (!timersPowerOn() && runningRecordings(running, 8) > 0) {
    releasePromptTask();
    process_exit();
    return;
  }
  waitTuner();
  startRecording(t);
  schedulerWake();
  releasePromptTask();
  process_exit();
}

// Records now, or leaves it to the prompt task when a recording runs. 0, or -1 when dropped.
int recordNowOrLater(const TimerValues& t) {
  TimerRunningRecording running[8];
  int n = runningRecordings(running, 8);
  // With nothing running, it records on the calling task; the scheduler is woken only when the
  // recording started.
  if (n == 0) {
    int r = startRecording(t);
    if (r == 0) schedulerWake();
    return r == 0 ? 0 : -1;
  }
  // A record-key press while an instant recording runs is dropped without a question.
  if (t.origin == kTimerOriginRecordKey && running[0].kind == kInstantRecording) return -1;
  // The atomic exchange lets only one caller take the slot; a timer that arrives while a prompt
  // waits is dropped.
  bool claimed = !g_promptTask.exchange(true);
  if (claimed) {
    auto claim = timersUi().claimTimeshiftWait;
    // The manager may refuse through its timeshift-wait flag; the slot is then given back.
    if (claim && !claim()) {
      g_promptTask = false;
      claimed = false;
    }
  }
  if (!claimed) {
    printf("\n\t[TIMER] timer %u: another timer recording is waiting already; this one is dropped\n", t.id);
    return -1;
  }
  // A heap copy, because the task outlives the caller's reference; if the task cannot be created,
  // the copy is freed here and the claim is released.
  auto* copy = new TimerValues(t);
  if (process_create(recordingPromptTask, copy, 0, 8192, "appTuneTimerHandlerRecordingPrompt") < 0) {
    delete copy;
    releasePromptTask();
    return -1;
  }
  return 0;
}

}  // namespace

// The internal disk and USB folders; any other target gives null.
const char* timerPvrFolder(uint16_t target) {
  switch (target) {
    case kTimerToDisk:
      return "/pqn/kelvo/app/KELVO/FLASH/hdd/PVR/";
    case kTimerToUsb:
      return "/pqn/kelvo/app/KELVO/FLASH/usb/PVR/";
    default:
      return nullptr;
  }
}

bool timerPromptTaskRunning() { return g_promptTask.load(); }

int timerHandleRecordOrSwitch(const TimerValues& t) {
  RecordRef<Channel> channel = channelById(t.channelId);
  if (!channel) {
    printf("\n\t[TIMER] timer %u: its channel %u no longer exists; dropped\n", t.id, t.channelId);
    return -1;
  }
  bool on = timersPowerOn();
  bool record = t.target != kTimerSwitchOnly;
  // Recordings in standby, or from the record key, go straight to recordNowOrLater and skip the
  // question here.
  if (record && (!on || t.origin == kTimerOriginRecordKey)) return recordNowOrLater(t);
  if (!record && !on) frontPanel(2);
  // In standby nobody sees a question: the timer goes ahead.
  if (on) {
    waitTuner();
    int state = -1;
    if (auto osdState = timersUi().osdState) state = osdState();
    // A recording while nothing runs and the manager shows an application or installation screen
    // closes the pop-ups instead of asking; an unknown state (-1) asks.
    bool quiet = record && !anyRunning() && (state == OSD_STATE_APPLICATION || state == OSD_STATE_INSTALLATION);
    if (quiet) {
      callUi(&TimerUi::closePopups);
    } else {
      int answer = timersAsk(resBundleString(record ? STR_TIMER_ASK_RECORD : STR_TIMER_ASK_SWITCH), askTimeout());
      // Only the answer 1 declines; every other answer goes ahead.
      if (answer == kAnswerNo) {
        showPendingNotices();
        return 0;
      }
    }
  }
  // For standby paths this is the only wait for the tuner.
  waitTuner();
  // The record path returns recordNowOrLater's 0 or -1, never 1.
  if (record) return recordNowOrLater(t);
  tvHoldTimer({t.id, t.channelId, t.start, t.duration});
  // A non-zero return from TV control drops the timer.
  if (tvStartHeldTimer() != 0) {
    printf("\n\t[TIMER] timer %u: TV control did not take channel %u\n", t.id, t.channelId);
    return -1;
  }
  schedulerWake();
  return 1;
}

// In standby the timer does nothing and returns 0; when on, No returns -1 and otherwise the
// standby event is posted.
int timerHandleStandby(const TimerValues&) {
  if (!timersPowerOn()) return 0;
  if (timersAsk(resBundleString(STR_TIMER_ASK_STANDBY), kStandbyAskSeconds) == kAnswerNo) {
    showPendingNotices();
    return -1;
  }
  timersPost(kEventStandbyEntered, 0);
  return 1;
}

int timerHandleSoftwareCheck(const TimerValues&) {
  auto check = timersUi().softwareCheck;
  // The question is asked only when the receiver is on; a missing check hook still returns -1
  // after a yes.
  if (timersPowerOn() && timersAsk(resBundleString(STR_TIMER_ASK_SOFTWARE_CHECK), askTimeout()) == kAnswerNo) {
    showPendingNotices();
    return 0;
  }
  if (!check) {
    printf("\n\t[TIMER] no software-update check is available in this build\n");
    return -1;
  }
  check();
  return 1;
}
