/*
 * Runs the copy of one recording on a task of its own and follows it from the event task's ticks.
 * classInit builds the dialog with a centred progress bar, fills a FileCopyJob that the task and
 * the dialog share, starts the task on copyBody and then ticks every kTickMs. Each tick copies the
 * job's percent into the bar, and once the task has set `finished`, finish stops the ticks, closes
 * the dialog, shows the outcome and calls the owner's callback. EXIT only raises the job's cancel
 * flag, and classDestroy cancels, joins the task and frees the job only when the join succeeded.
 */
#include "app/managers/file_copy_dialog.h"

#include <atomic>

#include "app/managers/recording_ops.h"
#include "gui/core/desktop.h"
#include "gui/core/event_manager.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/widgets/progress_bar.h"
#include "gui/windows/message_prompt.h"
#include "store/thread.h"

// Shared by the dialog and the copy task: the task writes `result` and then `finished`.
struct FileCopyJob {
  RecordingRef source;
  std::string folder;
  CopyControl control;
  std::atomic<int32_t> result{kCopyFailed};
  // The task stores `result` before `finished`, and finish reads `result` only after a tick has
  // seen `finished`, so it gets the task's value and not the initial failure.
  std::atomic<bool> finished{false};
};

namespace {

constexpr int32_t kBarWidth = 300, kBarHeight = 32, kTickMs = 200, kMessageSeconds = 3;

// A null source fails without calling recordingCopyTo. The copy gets the job's control so that it
// can read `cancel` and publish `percent`; the outcome travels through the job, not through the
// return value.
int copyBody(void* user) {
  auto* job = static_cast<FileCopyJob*>(user);
  job->result = job->source ? recordingCopyTo(*job->source, job->folder, &job->control) : kCopyFailed;
  job->finished = true;
  return 0;
}

// Any result other than kCopyDone, a cancelled copy included, shows the failure text. When no
// prompt can be created, nothing is shown.
void tellResult(int32_t result) {
  PromptRecord r;
  r.text = resString(result == kCopyDone ? STR_MGR_COPY_DONE : STR_MGR_COPY_FAILED);
  r.type = kPromptOk;
  if (MessagePrompt* p = promptCreate(&r, 0)) {
    promptSetTimeout(p, kMessageSeconds, 0);
    desktopShowAndFocus(desktopGet(), p);
  }
}

// Ticks stop first so that no later tick can run finish a second time. The callback and its data
// are taken into locals before dialogClose, so the callback does not need the dialog's fields
// after closing. The dialog closes with 1 only for kCopyDone.
void finish(FileCopyDialog* d) {
  ticksStop(d);
  const int32_t result = d->job->result;
  FileCopyDone done = d->done;
  void* data = d->doneData;
  dialogClose(d, result == kCopyDone ? 1 : 0);
  tellResult(result);
  if (done) done(result, data);
}

// Every key press other than EXIT is swallowed, so no key can close the dialog while the copy
// runs. Events that are not keys go on to the dialog.
int handleEvents(EventListener* self, const UiEvent* event) {
  auto* d = static_cast<FileCopyDialog*>(self);
  if (event->kind == kEventTick) {
    barSetValue(d->bar, d->job->control.percent);
    if (d->job->finished) finish(d);
    return 1;
  }
  if (event->kind == kEventKey && event->p[1] == kKeyPressed && event->p[0] == kKeyExit) {
    d->job->control.cancel = true;  // the next tick sees the copy end
    return 1;
  }
  return event->kind == kEventKey ? 1 : dialogHandleEvent(self, event);
}

}  // namespace

int FileCopyDialog::classInit(Object* self, void* argument) {
  if (!argument) return 0;
  const auto& rec = *static_cast<FileCopyRecord*>(argument);
  DialogRecord dialog;
  dialog.titleId = STR_MGR_COPYING;
  // The dialog is the bar's width plus a margin of 40.
  dialog.width = kBarWidth + 40;
  // With neither OK nor EXIT closing the dialog, it closes only through finish, and EXIT reaches
  // handleEvents to cancel the copy.
  dialog.okCloses = 0;
  dialog.exitCloses = 0;
  if (!object_initAsParent(self, &dialog, kClassId)) return 0;
  auto* d = static_cast<FileCopyDialog*>(self);
  d->handleEvent = handleEvents;
  d->done = rec.done;
  d->doneData = rec.userData;
  d->job = new FileCopyJob();
  d->job->source = rec.source;
  d->job->folder = rec.targetFolder;
  if (!(d->bar = progressBarNew()) || !(d->thread = threadNew(copyBody))) return 0;
  barSetRange(d->bar, 0, 100);
  widgetResize(d->bar, kBarWidth, kBarHeight);
  dialogFitContent(d, kBarWidth, kBarHeight);
  const Rect inner = dialogInnerRect(d);
  // This centres the bar across the inner area: an inner width of 320 puts it at inner.x + 10.
  containerAddChild(d, d->bar, inner.x + (inner.width - kBarWidth) / 2, inner.y);
  // The job is complete before the task starts, since copyBody reads the source and folder at
  // once.
  if (threadStart(d->thread, "appFileCopy", d->job) != 0) return 0;
  ticksStartEvery(d, kTickMs);
  return 1;
}

void FileCopyDialog::classDestroy(Object* self) {
  auto* d = static_cast<FileCopyDialog*>(self);
  ticksStop(d);
  if (d->job) d->job->control.cancel = true;
  // The cancelled copy ends within one piece; a task that never returns keeps its job (a leak, never a
  // use after free).
  const bool ended = !d->thread || threadJoin(d->thread, -1) == 0;
  object_delete(d->thread);
  if (ended) delete d->job;
  widgetDestroy(d->bar);
  d->thread = nullptr;
  d->job = nullptr;
  d->bar = nullptr;
}

// Shows the copy's progress as a number, e.g. "42%", and shows nothing when there is no job.
std::string FileCopyDialog::shownText() const {
  return job ? std::to_string(job->control.percent.load()) + "%" : std::string();
}

// object_create takes a non-const argument, but classInit only reads the record.
FileCopyDialog* fileCopyNew(const FileCopyRecord& record) {
  return object_create<FileCopyDialog>(const_cast<FileCopyRecord*>(&record));
}
