/*
 * Builds the timers that other parts ask for. The sleep timer and the record-key instant recording
 * are stored under the store lock and saved, and the scheduler is woken only after unlocking. A
 * guide event's timer is only built and handed to the caller.
 */
#include "pvr/timers/timer_makers.h"

#include <algorithm>

#include "broadcast/epg/dvb_event.h"
#include "devices/storage/storage.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "pvr/timers/scheduler.h"
#include "pvr/timers/timer_store.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"

// The old sleep timer goes first because timerAdd refuses an id that is already stored. For
// example, 30 minutes gives start = now + 1800.
int timerSetSleep(int minutes) {
  storeLock();
  if (RecordRef<Timer> old = timerGet(kSleepTimerId)) timerRemove(old.get());
  int done = 1;
  if (minutes > 0) {
    auto* t = recordNew<Timer>(kSleepTimerId);
    if (t) {
      t->kind = kTimerStandby;
      t->origin = kTimerOriginOther;
      t->start = timersNow() + int64_t{minutes} * 60;
    }
    // The unstored record is deleted here and 0 is returned; the save below still runs because a
    // removal may already have happened.
    if (!t || !timerAdd(t)) {
      object_delete(t);
      done = 0;
    }
  }
  timerSave();
  storeUnlock();
  schedulerWake();
  return done;
}

uint32_t timerMakeInstant(uint32_t channelId, bool radio, uint16_t target) {
  storeLock();
  // The new timer's id is the serial this record gets.
  Timer* t = Records<Timer>::create();
  uint32_t id = 0;
  if (t) {
    t->kind = kTimerRecordOrSwitch;
    t->origin = kTimerOriginRecordKey;
    t->mediaVariant = radio ? 1 : 0;
    t->channelId = channelId;
    t->start = timersNow();
    if (target == kTimerToDisk || target == kTimerToUsb)
      t->target = target;
    else
      t->target = storage_isMounted("hdd") > 0 ? kTimerToDisk : kTimerToUsb;
    if (const char16_t* name = resBundleString(STR_INSTANT_RECORDING)) t->name = name;
    id = t->serial;
    if (!timerAdd(t)) {
      object_delete(t);
      id = 0;
    }
  }
  if (id) timerSave();
  storeUnlock();
  if (id) schedulerWake();
  return id;
}

Timer* timerFromEvent(const DVBEvent* event, int type) {
  if (!event) return nullptr;
  auto* t = recordNew<Timer>(0);
  if (!t) return nullptr;
  t->kind = kTimerRecordOrSwitch;
  t->origin = kTimerOriginUser;
  t->channelId = event->channel;
  t->eventId = event->eventId;
  if (RecordRef<Channel> c = channelById(event->channel)) t->mediaVariant = c->radio ? 1 : 0;
  if (event->title) t->name = event->title;
  int64_t start = event->start, duration = event->duration;
  // Margins apply only to record types 1 and 2. For example, a 20:00 event of 5400 s with margins
  // of 5 and 10 minutes starts at 19:55 and lasts 5400 + 300 + 600 = 6300 s.
  if (type == 1 || type == 2) {
    RecordRef<Configuration> c = configGet();
    int64_t before = c ? int64_t{c->marginBefore} * 60 : 0, after = c ? int64_t{c->marginAfter} * 60 : 0;
    start -= before;
    duration += before + after;
  }
  t->start = start;
  // The field is 16 bits, so a 72000 s event becomes 65535 and a negative duration becomes 0.
  t->duration = static_cast<uint16_t>(std::clamp<int64_t>(duration, 0, 65535));
  // A type outside 0..2 falls back to 0, a switch timer.
  t->target = static_cast<uint16_t>(type >= 0 && type <= 2 ? type : 0);
  return t;
}
