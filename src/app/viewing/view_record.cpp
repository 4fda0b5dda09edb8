#include "app/viewing/view_record.h"

#include <algorithm>
#include <string>

#include "app/osd/osd_hooks.h"
#include "app/osd/osd_jobs.h"
#include "app/osd/osd_manager.h"
#include "app/osd/osd_screens.h"
#include "app/viewing/dvr_state.h"
#include "app/viewing/record_selectors.h"
#include "app/viewing/view_actions.h"
#include "broadcast/tv/tv_control.h"
#include "broadcast/tv/tv_slots.h"
#include "devices/dvr/dvr.h"
#include "devices/storage/storage.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/gui_lock.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/colours.h"
#include "gui/theme/draw.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/theme/theme.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "pvr/recordings/dvr_player.h"
#include "pvr/recordings/playback_dialogs.h"
#include "pvr/recordings/recording_catalogue.h"
#include "pvr/recordings/recording_control.h"
#include "pvr/recordings/recording_files.h"
#include "pvr/timers/timer_makers.h"
#include "pvr/timers/timer_store.h"
#include "runtime/time/clock.h"
#include "store/config/config.h"
#include "store/config/configuration.h"

namespace {

constexpr ClassId kRecordTypeSelectorClass = 190, kRecordTimeSelectorClass = 205;
constexpr int32_t kSecondsPerMinute = 60;

DVROSDState* dvr(OSDManager* m) { return m ? object_as<DVROSDState>(m->states[OSD_STATE_DVR]) : nullptr; }

// The live picture of the channel on air comes back after the player stopped.
void backToLive(OSDManager* m) {
  osdLeaveToViewing(m);
  if (osd_playbackRuns()) return;
  tvResume(false);
  if (RecordRef<Channel> c = tvCurrentChannel()) viewTune(m, c.get());
}

void stopPlayback(OSDManager* m) {
  if (!playerIsPlaying() && playerView().mode == kPlayerStopped) return;
  playerStop();
  backToLive(m);
}

void stepAfter(OSDManager* m, intptr_t key) {
  if (key == kKeyChUp || key == kKeyUp) viewStep(m, 1, false);
  if (key == kKeyChDown || key == kKeyDown) viewStep(m, -1, false);
  if (key == kKeyGroupUp) viewStep(m, 1, true);
  if (key == kKeyGroupDown) viewStep(m, -1, true);
}

// Stopping the timeshift's recording waits for the recorder and the tuner: on the jobs' task, the live
// picture and the step the key asked for follow.
void stopTimeshift(intptr_t key) {
  playerStop();
  osdJobRun([key] {
    if (TvRecordingRef t = tvRecordingOfTimeshift()) recordingStop(catalogueFind(t->id), false, false);
    GuiLockGuard lock;
    if (OSDManager* m = osdManagerPeek()) {
      backToLive(m);
      stepAfter(m, key);
    }
  });
}

// Yes is button 0 of the yes/no prompt; the key that asked rides along as the user data.
// The question last asked: a key that asks it again while it shows brings that prompt back to the
// front instead of stacking another copy over it.
uint32_t g_question = 0;
int32_t g_questionText = 0;

void askYesNo(int32_t text, PromptCallback callback, intptr_t key) {
  if (auto* open = live_findAs<Prompt>(g_question); open && g_questionText == text && widgetVisibleFlag(open)) {
    desktopShowAndFocus(desktopGet(), open);
    return;
  }
  Prompt* p = promptYesNo(resBundleString(text), callback, reinterpret_cast<void*>(key));
  if (!p) return;
  g_question = p->serial;
  g_questionText = text;
  desktopShowAndFocus(desktopGet(), p);
}

void timeshiftConfirmed(MessagePrompt*, int32_t answer, void* key) {
  if (answer == 0) stopTimeshift(reinterpret_cast<intptr_t>(key));
}

// Yes asks once more (the buffer is lost); no goes back to the timeshift's window.
void timeshiftAsked(MessagePrompt*, int32_t answer, void* key) {
  if (answer == 0) return askYesNo(STR_TIMESHIFT_LOST, timeshiftConfirmed, reinterpret_cast<intptr_t>(key));
  if (OSDManager* m = osdManagerPeek(); m && osd_playbackRuns() && osd_playbackIsTimeshift()) viewTimeshiftWindow(m);
}

void timeshiftWindowAnswered(MessagePrompt* prompt, int32_t answer, void*) {
  OSDManager* m = osdManagerPeek();
  if (!m) return;
  if (DVROSDState* s = dvr(m)) s->timeshiftWindow = 0;
  if (answer == kTimeshiftResume) {
    if (viewPlayerPaused() && playerResume()) osdIndicate(m, kIndicatePlay);
  } else if (answer != kTimeshiftClose && answer >= 0 && size_t(answer) < prompt->buttons.size()) {
    viewZapCheck(m, prompt->buttons[size_t(answer)].key);  // a channel key rides on a hidden button
  }
}

void playbackAsked(MessagePrompt*, int32_t answer, void* key) {
  if (answer != 0) return;
  OSDManager* m = osdManagerPeek();
  stopPlayback(m);
  stepAfter(m, reinterpret_cast<intptr_t>(key));
}

// The record key's earlier timers go before it makes a new one.
void removeInstantTimers() {
  bool removed = false;
  for (const TimerValues& t : timerListFuture(0))
    if (t.origin == kTimerOriginRecordKey)
      if (RecordRef<Timer> stored = timerGet(t.id)) removed = timerRemove(stored.get()) || removed;
  if (removed) timerSave();
}

// The PIN's answer; the target rides along as the argument.
int instantGranted(void*, int32_t granted, void* target) {
  if (!granted) return 0;
  RecordRef<Channel> c = tvCurrentChannel();
  if (!c) return 0;
  removeInstantTimers();
  return timerMakeInstant(c->serial, c->radio, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(target))) != 0;
}

// Shows and focuses the window and composes its area onto the screen.
void showJump(MessagePrompt* w) {
  desktopShowAndFocus(desktopGet(), w);
  desktopCompose(desktopGet(), w, nullptr);
}

// Beside the picture at its own size (a new text lays the box out at the prompts' width again): hidden,
// placed and shown again, so that the area it leaves is composed anew.
void placeJump(MessagePrompt* w) {
  const bool shown = widgetIsShown(w);
  if (shown) widgetHide(w);
  widgetSetBounds(w, kJumpX, kJumpY, kJumpWidth, std::max(kJumpHeight, widgetRect(w).height));
  if (shown) showJump(w);
}

void setJumpText(DVROSDState* s) {
  static const int32_t kItems[kJumpItems] = {STR_JUMP_MARK, STR_JUMP_SKIP_BACK, STR_JUMP_SKIP_FORWARD, STR_JUMP_TIME};
  const char16_t* item = resBundleString(kItems[s->jumpItem]);
  s->jumpText = item ? item : u"";
  // The last item asks for the minute to go to.
  if (s->jumpItem == kJumpTime && s->jumpMinutes >= 0) {
    const char16_t* label = resBundleString(STR_GO_TO_MINUTE);
    s->jumpText = std::u16string(label ? label : u"") + u" ";
    for (char ch : std::to_string(s->jumpMinutes)) s->jumpText += char16_t(ch);
    s->jumpText += u"_";
  }
  if (auto* w = live_findAs<MessagePrompt>(s->jumpWindow)) {
    promptSetText(w, s->jumpText.c_str());
    placeJump(w);
  }
}

// The jump window has the focus while it shows; it hands every key to the recording state, which gives
// it back those it takes (view_record's viewJumpKey).
int jumpWindowKeys(EventListener* self, const UiEvent* event) {
  OSDManager* m = osdManagerPeek();
  if (event->kind == kEventKey && osdJobKey(event)) return 1;
  if (event->kind == kEventKey && m && m->current) return m->current->handleKey(m, event);
  return promptHandleEvent(self, event);
}

void indicateWind(OSDManager* m, bool forward, int step) {
  if (forward)
    osdIndicate(m, step >= kForwardWrap ? kIndicateForwardWrap : kIndicateForward2 + (step - DVR_FF_2x));
  else
    osdIndicate(m, step >= kRewindWrap ? kIndicateRewindWrap : kIndicateRewind2 + (step - DVR_RW_2x));
}

}  // namespace

bool viewPlayerPaused() { return playerView().mode == kPlayerPaused; }

void viewStartTimeshift(OSDManager*) {
  RecordRef<Configuration> config = configGet();
  RecordRef<Channel> c = tvCurrentChannel();
  if (!c || (config && config->timeshiftOff) || osd_playbackRuns() || tvAnyTimeshift()) return;
  RecordingTimer timer;
  timer.channelId = c->serial;
  timer.start = clock_now();
  const int media = c->radio ? 1 : 0;
  // Starting the recording waits for the tuner (its table watch): it runs on the jobs' task, and the
  // state follows when it has started.
  osdJobRun([timer, media] {
    RecordingRef made;
    if (!recordingStartAt(timer, kRecTimeshift, media, "", timer.start, &made) || !made) return;
    const bool paused = playerStartTimeshift(made) != 0;
    GuiLockGuard lock;
    OSDManager* m = osdManagerPeek();
    if (!m) return;
    if (paused) osdIndicate(m, kIndicatePause);
    osdSetState(m, OSD_STATE_DVR);
    if (DVROSDState* s = dvr(m)) s->timeshiftStartMs = clock_nowMs();
    viewTimeshiftWindow(m);
  });
}

void viewTimeshiftWindow(OSDManager* m) {
  DVROSDState* s = dvr(m);
  if (!s || live_findAs<TimeShiftingDialog>(s->timeshiftWindow)) return;
  RecordingRef played = playerRecording();
  const int32_t longest = played ? std::max(played->plannedDuration, played->duration) : 0;
  if (!s->timeshiftStartMs && played) s->timeshiftStartMs = int64_t{played->start} * 1000;
  TimeShiftingDialog* d = timeShiftingDialogOpen(s->timeshiftStartMs, longest, timeshiftWindowAnswered, nullptr);
  s->timeshiftWindow = d ? d->serial : 0;
}

void viewRecordInstant(OSDManager* m) {
  if (m->stateId == OSD_STATE_FREEZE) return viewStartTimeshift(m);
  if (!tvCurrentChannel()) return;
  if (storage_isMounted("hdd") <= 0 && storage_isMounted("usb") <= 0)
    return osdShowNotice(m, kNoticeNoStore, 0, nullptr, 0, nullptr, 0);
  // Without the choice in this build the recording goes to the default store at once.
  if (!class_constructor(kRecordTypeSelectorClass)) return viewMakeInstant(0);
  viewBeforeScreen(m);
  osdOpenScreen(kRecordTypeSelectorClass);
}

void viewMakeInstant(uint16_t target) {
  void* argument = reinterpret_cast<void*>(uintptr_t{target});
  RecordRef<Configuration> config = configGet();
  if (config && config->lockRecording)
    pinRequest(instantGranted, argument, 1, 1, nullptr);
  else
    instantGranted(nullptr, 1, argument);
}

void viewRecordTime(OSDManager* m) {
  if (!class_constructor(kRecordTimeSelectorClass) || !recordingOfChannelOnAir()) return;
  viewBeforeScreen(m);
  osdOpenScreen(kRecordTimeSelectorClass);
}

void viewStopTimeshiftPrompt(OSDManager*, intptr_t key) { askYesNo(STR_STOP_TIMESHIFT, timeshiftAsked, key); }

void viewZapCheck(OSDManager* m, intptr_t key) {
  const bool timeshift = osd_playbackRuns() && osd_playbackIsTimeshift();
  if (tvAnyRecording() && !timeshift) {
    stopPlayback(m);
    return stepAfter(m, key);
  }
  if (!osd_playbackRuns()) return stepAfter(m, key);
  if (timeshift) return viewStopTimeshiftPrompt(m, key);
  askYesNo(STR_STOP_PLAYBACK, playbackAsked, key);
}

void viewWind(OSDManager* m, bool forward) {
  const int step = forward ? playerForward(0) : playerRewind(0);
  if (step == 0) return;
  indicateWind(m, forward, step);
  // After the wrap's jump the fastest speed goes on once its indicator has been seen.
  DVROSDState* s = dvr(m);
  if (s && step >= (forward ? kForwardWrap : kRewindWrap)) {
    s->windWrapForward = forward;
    ticksStartEvery(s->windWrap, kWindWrapMs);
  }
}

void viewWindWrapOver(OSDManager* m) {
  DVROSDState* s = dvr(m);
  if (!s) return;
  const bool forward = s->windWrapForward != 0;
  const int step = forward ? playerForward(kForwardWrap - 1) : playerRewind(kRewindWrap - 1);
  if (step) indicateWind(m, forward, step);
}

void viewPauseResume(OSDManager* m) {
  if (viewPlayerPaused()) {
    if (playerResume()) osdIndicate(m, viewPlaysFromTimeshift() ? kIndicatePlayTimeshift : kIndicatePlay);
  } else if (playerPause()) {
    osdIndicate(m, kIndicatePause);
    // The bar's status box says what is paused, and stays while it is.
    if (!viewBarShown(m)) osdShowChannelBar(m, 0, 0);
  }
}

void viewStopPlayer(OSDManager* m) {
  viewJumpClose(m);
  if (osd_playbackRuns() || playerView().mode != kPlayerStopped) return stopPlayback(m);
  // Stopping waits for the recorder and the tuner: on the jobs' task, the state follows.
  osdJobRun([] {
    recordingStop(nullptr, false, true);
    GuiLockGuard lock;
    if (OSDManager* m = osdManagerPeek()) osdLeaveToViewing(m);
  });
}

void viewSkip(OSDManager* m, bool forward) {
  if (playerStep(forward ? 1 : 0)) osdIndicate(m, forward ? kIndicateSkipForward : kIndicateSkipBack);
}

void viewTimeshiftPlayToggle(OSDManager* m) {
  RecordingRef played = playerRecording();
  if (!played) return;
  const uint32_t flag = played->playFromTimeshift ? 0 : 1;
  played->playFromTimeshift = flag;
  // The stored recording keeps the choice too (its metadata holds the flag).
  if (RecordingRef stored = catalogueFind(played->id); stored && stored != played) {
    stored->playFromTimeshift = flag;
    recordingWriteMetadata(stored);
  }
  osdIndicate(m, flag ? kIndicatePlayTimeshift : kIndicatePlay);
}

bool viewPlaysFromTimeshift() {
  RecordingRef played = playerRecording();
  return played && played->playFromTimeshift;
}

int viewRestartAtEnd(OSDManager* m) {
  RecordingRef played = playerRecording();
  if (!played || recordingIsTimeshift(*played) || !played->playFromTimeshift) return 0;
  if (!playerJump(0) && !playerPlay(nullptr)) return 0;
  if (viewPlayerPaused()) playerResume();
  osdIndicate(m, kIndicatePlayTimeshift);
  return 1;
}

bool viewJumpShown(OSDManager* m) {
  DVROSDState* s = dvr(m);
  MessagePrompt* w = s ? live_findAs<MessagePrompt>(s->jumpWindow) : nullptr;
  return w && widgetIsShown(w);
}

void viewJumpOpen(OSDManager* m) {
  DVROSDState* s = dvr(m);
  if (!s || !osd_playbackRuns()) return;
  s->jumpItem = kJumpMark;
  s->jumpMinutes = -1;
  setJumpText(s);
  // A message box without buttons beside the picture.
  auto* w = live_findAs<MessagePrompt>(s->jumpWindow);
  if (!w) {
    PromptRecord r;
    r.text = s->jumpText.c_str();
    r.width = kJumpWidth;
    if (!(w = promptCreate(&r, 0))) return;
    w->handleEvent = jumpWindowKeys;
    s->jumpWindow = w->serial;
  }
  s->jumpPaused = !viewPlayerPaused() && playerPause();
  placeJump(w);
  showJump(w);
}

void viewJumpClose(OSDManager* m) {
  DVROSDState* s = dvr(m);
  auto* w = s ? live_findAs<MessagePrompt>(s->jumpWindow) : nullptr;
  if (!w || !widgetIsShown(w)) return;
  widgetHide(w);
  if (s->jumpPaused && playerResume()) osdIndicate(m, kIndicatePlay);
  s->jumpPaused = 0;
}

int viewJumpKey(OSDManager* m, intptr_t key) {
  DVROSDState* s = dvr(m);
  if (!s) return 0;
  if (isUpKey(key) || isDownKey(key)) {
    s->jumpItem = (s->jumpItem + (isDownKey(key) ? 1 : kJumpItems - 1)) % kJumpItems;
    s->jumpMinutes = -1;
    setJumpText(s);
    return 1;
  }
  if (isDigitKey(key) && s->jumpItem == kJumpTime) {
    if (s->jumpMinutes < 1000) s->jumpMinutes = (s->jumpMinutes < 0 ? 0 : s->jumpMinutes * 10) + int32_t(key - '0');
    setJumpText(s);
    return 1;
  }
  if (key == kKeyOk) {
    switch (s->jumpItem) {
      case kJumpMark:
        osdIndicate(m, kIndicateMark);
        return 1;
      case kJumpSkipBack:
      case kJumpSkipForward:
        viewSkip(m, s->jumpItem == kJumpSkipForward);
        return 1;
      default:
        if (s->jumpMinutes >= 0) playerJump(s->jumpMinutes * kSecondsPerMinute);
        viewJumpClose(m);
        return 1;
    }
  }
  if (key == kKeyBack || key == kKeyExit || key == kKeyMenu || key == kKeyJump) {
    viewJumpClose(m);
    return 1;
  }
  return 0;
}
