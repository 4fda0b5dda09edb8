#include "app/update/ota_progress.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/update/ota_job.h"
#include "broadcast/scan/scanner.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/label.h"
#include "gui/widgets/progress_bar.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/windows_text.h"
#include "runtime/input/input.h"
#include "store/config/config.h"
#include "store/packages/package_files.h"
#include "store/thread.h"

namespace {

constexpr int32_t kWidth = 440, kLineHeight = 32, kBarHeight = 28, kTickMs = 100, kMessageSeconds = 5;

// The received package waiting for the user's answer: owned here, so a question that goes away
// unanswered leaves nothing behind beyond the next one.
OtaJob* g_offered = nullptr;  // event task only; not freed at exit (the pools may be gone by then)

void tell(int32_t textId) {
  PromptRecord r;
  r.text = resString(textId);
  r.type = kPromptOk;
  if (MessagePrompt* p = promptCreate(&r, 0)) {
    promptSetTimeout(p, kMessageSeconds, 0);
    desktopShowAndFocus(desktopGet(), p);
  }
}

void ask(int32_t textId, PromptCallback answered) {
  if (Prompt* p = promptYesNo(resString(textId), answered, nullptr)) desktopShowAndFocus(desktopGet(), p);
}

void installAnswered(MessagePrompt*, int32_t answer, void*) {
  std::unique_ptr<OtaJob> job(std::exchange(g_offered, nullptr));
  if (answer != 0 || !job) return;
  switch (packageInstall(&job->package)) {
    case kInstallDone:
      tvRefreshLists();
      tell(STR_UPDATE_INSTALLED);
      break;
    case kInstallNothing:
      tell(STR_UPDATE_NOTHING);
      break;
    case kInstallRefused:
      tell(STR_UPDATE_DAMAGED);
      break;
    case kInstallFailed:
      tell(STR_SAVE_FAILED);
      break;
  }
}

// Loading software from the update service is not part of this system: the offer is told so.
void updateAnswered(MessagePrompt*, int32_t answer, void*) {
  if (answer == 0) tell(STR_UPDATE_NO_SOFTWARE_LOAD);
}

// A request is interactive in the modes the user starts from the screens, and in the broadcast mode
// while the receiver is on; the others (a check in standby, the asking check) only log their outcome,
// except that the asking check asks about an update it found that was not offered before (so a "no"
// is not asked again on every start-up).
bool interactive(int32_t mode) { return mode == kOtaBroadcast ? power_isOn() : mode != kOtaBroadcastAsk; }

void tellOutcome(std::unique_ptr<OtaJob> job) {
  if (job->mode == kOtaBroadcastAsk && job->outcome == kOtaUpdateFound && !job->offerKnown) {
    ask(STR_UPDATE_AVAILABLE, updateAnswered);
    return;
  }
  if (!interactive(job->mode)) {
    printf("\n\t[UPDATE] check without questions ended with outcome %d\n", job->outcome);
    return;
  }
  switch (job->outcome) {
    case kOtaReceived:
      delete std::exchange(g_offered, job.release());
      ask(STR_UPDATE_INSTALL_QUESTION, installAnswered);
      break;
    case kOtaUpdateFound:
      ask(STR_UPDATE_AVAILABLE, updateAnswered);
      break;
    case kOtaSent:
      tell(STR_UPDATE_SENT);
      break;
    case kOtaSendFailed:
      tell(STR_UPDATE_SEND_FAILED);
      break;
    case kOtaNotReceived:
      tell(STR_UPDATE_NOT_RECEIVED);
      break;
    case kOtaDamaged:
      tell(STR_UPDATE_DAMAGED);
      break;
    case kOtaUnsupported:
      tell(STR_UPDATE_UNSUPPORTED);
      break;
    case kOtaNoUpdate:
      tell(STR_UPDATE_NONE);
      break;
    case kOtaModuleOffer:
      tell(STR_UPDATE_MODULE_OFFER);
      break;
    case kOtaCancelled:
      break;
  }
}

void cancel(OTAProgressDialog* d) {
  if (!d->job) return;
  d->job->cancel = true;
  if (d->job->scanner) scanStop(d->job->scanner);
}

// The broadcast check's scanner goes; the check tuned away from the channel on air, which comes back
// unless the receiver went into standby meanwhile.
void dropScanner(OtaJob* job) {
  if (!job->scanner) return;
  object_delete(job->scanner);
  job->scanner = nullptr;
  if (power_isOn()) tvResume(true);
}

// A job its dialog left to the task: freed there once the body ends.
void releaseLeftJob(OtaJob* job) {
  dropScanner(job);
  delete job;
}

// Waits for the task and takes the job from the dialog; null when the task never ends (the job is
// then left to it: a leak, never a use after free).
std::unique_ptr<OtaJob> takeJob(OTAProgressDialog* d) {
  const bool ended = !d->thread || threadJoin(d->thread, -1) == 0;
  object_delete(d->thread);
  d->thread = nullptr;
  OtaJob* job = std::exchange(d->job, nullptr);
  if (!job || !ended) return nullptr;
  dropScanner(job);
  return std::unique_ptr<OtaJob>(job);
}

void finish(OTAProgressDialog* d) {
  ticksStop(d);
  std::unique_ptr<OtaJob> job = takeJob(d);
  dialogClose(d, job && job->outcome != kOtaCancelled ? 1 : 0);
  if (job) tellOutcome(std::move(job));
}

int handleEvents(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<OTAProgressDialog*>(self);
  if (event->kind == kEventTick) {
    if (!d->job) return 1;
    if (barValue(d->bar) != d->job->percent && barSetValue(d->bar, d->job->percent)) widgetRedraw(d->bar);
    if (d->job->finished) finish(d);
    return 1;
  }
  if (event->kind == kEventKey && event->p[1] == kKeyPressed &&
      (event->p[0] == kKeyBack || event->p[0] == kKeyExit || event->p[0] == kKeyMenu)) {
    cancel(d);  // the next tick sees the task end
    return 1;
  }
  return event->kind == kEventKey ? 1 : dialogHandleEvent(self, event);
}

int32_t configuredMode() {
  RecordRef<Configuration> config = configGet();
  return config ? int32_t(config->update.mode) : kOtaBroadcast;
}

}  // namespace

int OTAProgressDialog::classInit(Object* self, void* argument) {
  const int32_t mode = argument ? *static_cast<int32_t*>(argument) : configuredMode();
  const char* taskName = otaTaskName(mode);
  if (!taskName) return 0;
  DialogRecord dialog;
  dialog.titleId = STR_MENU_UPDATE;
  dialog.okCloses = 0;
  dialog.exitCloses = 0;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<OTAProgressDialog*>(self);
  d->handleEvent = handleEvents;
  d->job = new OtaJob();
  d->job->mode = mode;
  d->job->release = releaseLeftJob;
  if (mode == kOtaModuleHeader) {
    if (!argument) return 0;  // a header must come with the request
    std::copy_n(static_cast<const OtaRequest*>(argument)->header, kModuleHeaderSize, d->job->header);
  }
  if ((mode == kOtaBroadcast || mode == kOtaBroadcastAsk) && !(d->job->scanner = scannerCreate())) return 0;
  if (!(d->status = labelNew(resString(STR_UPDATE_WORKING))) || !(d->bar = progressBarNew()) ||
      !(d->thread = threadNew(otaRun)))
    return 0;
  labelSetAlignment(d->status, 1, 1);
  widgetResize(d->status, kWidth, kLineHeight);
  barSetRange(d->bar, 0, 100);
  widgetResize(d->bar, kWidth, kBarHeight);
  dialogFitContent(d, kWidth + 40, kLineHeight + kBarHeight + 16);
  const Rect inner = dialogInnerRect(d);
  const int32_t x = inner.x + (inner.width - kWidth) / 2;
  containerAddChild(d, d->status, x, inner.y);
  containerAddChild(d, d->bar, x, inner.y + kLineHeight + 12);
  if (threadStart(d->thread, taskName, d->job) != 0) return 0;
  ticksStartEvery(d, kTickMs);
  return 1;
}

void OTAProgressDialog::classDestroy(Object* self) {
  auto* d = static_cast<OTAProgressDialog*>(self);
  ticksStop(d);
  cancel(d);
  // Closed under way (standby, a screen that opens): the task ends its tuning on its own and frees
  // the job; the dialog does not wait for it, but at shutdown (leaving refused) it does.
  if (d->job && d->thread && threadState(d->thread) != kThreadCreated && otaLeave(d->job)) {
    d->job = nullptr;
    object_delete(d->thread);
    d->thread = nullptr;
  }
  takeJob(d);
  widgetDestroy(d->status);
  widgetDestroy(d->bar);
  d->status = nullptr;
  d->bar = nullptr;
}

std::string OTAProgressDialog::shownText() const {
  return windowsUtf8(resString(STR_UPDATE_WORKING)) + " " +
         (job ? std::to_string(job->percent.load()) + "%" : std::string());
}
