#include "app/guide/guide_timer.h"

#include "broadcast/epg/dvb_event.h"
#include "broadcast/tv/tv_slots.h"
#include "devices/flash/flash_store.h"
#include "gui/theme/string_ids.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_conflict.h"
#include "pvr/timers/timer_hooks.h"
#include "pvr/timers/timer_makers.h"
#include "pvr/timers/timer_store.h"
#include "store/config/config.h"
#include "store/records/repository.h"

namespace {

bool slotsRecordAt(int64_t start) {
  const int64_t now = timersNow();
  for (int slot = 0; slot < kTvSlots; ++slot) {
    const int kind = tvSlotKind(slot);
    if (kind != kRecTimer && kind != kRecInstant && kind != kRecUser) continue;
    TvRecordingRef r = tvSlotRecording(slot);
    if (!r || r->finished) continue;
    // An open-ended recording runs on; another ends after the rest of its planned time.
    if (r->plannedDuration <= 0 || start < now + (r->plannedDuration - r->duration)) return true;
  }
  return false;
}
GuideRecordingCheck g_recordingAt = slotsRecordAt;

// Saved timers reach the flash image and the scheduler looks again.
void committed() {
  auto flush = timersUi().flush;
  if (flush)
    flush(0);
  else
    flash_flush(0);
  schedulerWake();
}

TimerMargins configuredMargins() {
  RecordRef<Configuration> c = configGet();
  return c ? TimerMargins{c->marginBefore, c->marginAfter} : TimerMargins{};
}

// Steps of checking a timer made from an event (the store lock held): passed start, then conflicts
// with the stored timers (the timer's own id skipped), then a running recording.
GuideTimerResult check(const Timer* t) {
  if (t->start < timersNow()) return kGuideTimerStarted;
  List* all = timerList(nullptr);
  const int64_t offset = timersLocalOffset();
  GuideTimerResult result = kGuideTimerMade;
  if (timerConflicts(t, all, offset))
    result =
        timerConflictsWithMargins(t, all, configuredMargins(), offset) ? kGuideTimerMarginsOnly : kGuideTimerConflict;
  if (all) {
    clearAndDestroy(all);
    object_delete(all);
  }
  if (result == kGuideTimerMade && g_recordingAt(t->start)) result = kGuideTimerConflict;
  return result;
}

}  // namespace

void guideSetRecordingCheck(GuideRecordingCheck check) { g_recordingAt = check ? check : slotsRecordAt; }

int32_t guideTimerRefusalText(GuideTimerResult result) {
  switch (result) {
    case kGuideTimerStarted:
      return STR_GUIDE_STARTED;
    case kGuideTimerMarginsOnly:
      return STR_GUIDE_MARGINS_ONLY;
    case kGuideTimerConflict:
      return STR_GUIDE_CONFLICT;
    default:
      return 0;
  }
}

std::vector<GuideTimerMark> guideTimerMarks() {
  std::vector<GuideTimerMark> marks;
  for (const TimerValues& t : timerListFuture(timersNow()))
    if (t.eventId && t.kind == kTimerRecordOrSwitch) marks.push_back({t.id, t.channelId, t.eventId, t.target});
  return marks;
}

uint32_t guideTimerOf(const DVBEvent* event) {
  if (!event) return 0;
  for (const GuideTimerMark& m : guideTimerMarks())
    if (m.channelId == event->channel && m.eventId == event->eventId) return m.id;
  return 0;
}

GuideTimerResult guideTimerForEvent(const DVBEvent* event, int target) {
  if (!event || target < kGuideSwitch || target > kGuideRecordUsb) return kGuideTimerFailed;
  storeLock();
  timerOpen();
  TimerValues old;
  const uint32_t oldId = guideTimerOf(event);
  const bool has = oldId && timerCopy(oldId, &old);
  if (has && old.target == target) {
    RecordRef<Timer> stored = timerGet(oldId);
    const int removed = stored ? timerRemove(stored.get()) : 0;
    if (removed) timerSave();
    storeUnlock();
    if (!removed) return kGuideTimerFailed;
    committed();
    return kGuideTimerRemoved;
  }
  Timer* t = timerFromEvent(event, target);
  if (!t) {
    storeUnlock();
    return kGuideTimerFailed;
  }
  // A new target is a timer made anew in the old one's place: the margins follow the target, and
  // the conflicts are those of the new times.
  t->serial = has ? oldId : repositoryNextId(kindOf<Timer>().name);
  GuideTimerResult result = check(t);
  if (result == kGuideTimerMade && has) {
    TimerValues edited = timerValues(*t);
    result = timerUpdate(old, edited) ? kGuideTimerRetargeted : kGuideTimerFailed;
    object_delete(t);
  } else if (result == kGuideTimerMade) {
    if (timerAdd(t)) {
      timerSave();
    } else {
      object_delete(t);
      result = kGuideTimerFailed;
    }
  } else {
    object_delete(t);
  }
  storeUnlock();
  if (result == kGuideTimerMade || result == kGuideTimerRetargeted) committed();
  return result;
}
