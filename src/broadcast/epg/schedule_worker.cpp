/*
 * Runs the guide worker: workerBody, the thread body set up by scheduleWorkerStart, runs one
 * scheduleWorkerPass and then sleeps 200 ms. On each pass where the grid is visible and not
 * changing channel, refresh takes a new copy of the schedule sections, at most once every 4 s.
 * handOn then matches each event section to a grid channel by network, transport and service ids,
 * and passes the events the grid does not hold yet to the callback through eventFromEit. The
 * `working` and `stopRequest` flags, always used under `lock`, let scheduleWorkerStop wait for a
 * running pass before it destroys the worker.
 */
#include "broadcast/epg/schedule_worker.h"

#include <chrono>

#include "broadcast/epg/epg_cache.h"
#include "broadcast/epg/event_descriptors.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "runtime/process.h"
#include "store/channels/records.h"
#include "store/thread.h"

namespace {

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The flag is read under the lock because scheduleWorkerStop sets it from another thread.
bool stopAsked(EITSchedule* w) {
  std::lock_guard lock(w->lock);
  return w->stopRequest;
}

// Also clears `fresh`, so a pass never hands on sections that were already freed.
void dropSections(EITSchedule* w) {
  siFreeTable(w->sections);
  w->sections = nullptr;
  w->fresh = false;
}

// Fills the network ids of a channel that has none from the stored SDT of the input.
void completeNetworkIds(Channel* c, int input) {
  // A channel that already has either id is left alone. Otherwise the first SDT section supplies
  // the ids: its table id extension gives the transport stream id and its bytes 8-9 the original
  // network id.
  if (c->originalNetworkId || c->originalTransportStreamId) return;
  SiTable* sdt = siGetSdt(input);
  if (const uint8_t* s = siTable_section(sdt, 0)) {
    c->originalTransportStreamId = static_cast<uint16_t>(si_extension(s));
    c->originalNetworkId = static_cast<uint16_t>((s[8] << 8) | s[9]);
  }
  siFreeTable(sdt);
}

Channel* channelFor(GuideGrid* grid, const uint8_t* s) {
  // In an event section, bytes 8-9 hold the transport stream id, bytes 10-11 the original network
  // id and the table id extension the service id. The first grid channel matching all three wins.
  int onid = (s[10] << 8) | s[11], tsid = (s[8] << 8) | s[9], sid = si_extension(s);
  for (int i = 0; i < grid->channelCount(); ++i) {
    Channel* c = grid->channelAt(i);
    if (!c) continue;
    // Channels without ids get them from the SDT before the comparison; this repeats for each
    // channel on each section for as long as both ids stay zero.
    completeNetworkIds(c, grid->input());
    if (c->serviceId == sid && c->originalNetworkId == onid && c->originalTransportStreamId == tsid) return c;
  }
  return nullptr;
}

bool shouldEnd(EITSchedule* w) { return w->grid->closed() || w->grid->channelChanging() || stopAsked(w); }

void refresh(EITSchedule* w) {
  // For 4000 ms after the last successful take, the old sections are kept; handOn has already
  // cleared `fresh`, so nothing is handed on again. A failed take leaves lastRefreshMs unchanged,
  // so the next pass tries again.
  if (w->lastRefreshMs >= 0 && nowMs() - w->lastRefreshMs < 4000) return;
  dropSections(w);
  // The start is the grid's first time rounded down to a half hour, less two hours: a first time
  // of 10000 gives 9000, and then 1800.
  int64_t from = static_cast<int64_t>(w->grid->firstTime() / 1800 * 1800) - 7200;
  // Up to 9 attempts 200 ms apart, abandoned as soon as a stop is asked for.
  for (int tries = 0; tries < 9 && !w->sections && !stopAsked(w); ++tries) {
    w->sections = siScheduleFrom(w->grid->input(), from);
    if (!w->sections) process_sleep(200);
  }
  if (w->sections) w->lastRefreshMs = nowMs(), w->fresh = true;
}

void handOn(EITSchedule* w) {
  GuideGrid* grid = w->grid;
  int input = grid->input();
  // The EPG lock and the paused filter hold for the whole walk; endUpdate, epgResume and epgUnlock
  // still run when shouldEnd cuts the walk short.
  epgLock();
  epgPause(input);
  grid->beginUpdate();
  for (int i = 0; i < siTable_count(w->sections) && !shouldEnd(w); ++i) {
    const uint8_t* s = siTable_section(w->sections, i);
    // Only sections with table id 0x4E to 0x5F, and with both bits under mask 0x30 of the second
    // byte set, are read.
    if (s[0] < 0x4E || s[0] > 0x5F || (s[1] & 0x30) != 0x30) continue;
    Channel* c = channelFor(grid, s);
    if (!c) continue;
    eit_forEachEvent(s, si_sectionTotal(s), [&](const EitEvent& e) {
      // Events the grid already holds for that channel serial are not built again.
      if (!grid->holdsEvent(c->serial, e.eventId)) eventFromEit(c->serial, e, w->callback, w->user);
    });
  }
  grid->endUpdate();
  epgResume(input);
  epgUnlock();
  w->fresh = false;
}

int workerBody(void* user) {
  auto* w = static_cast<EITSchedule*>(user);
  // Returns 0 once the pass reports a stop; otherwise sleeps 200 ms and returns 1.
  if (!scheduleWorkerPass(w)) return 0;
  process_sleep(200);
  return 1;
}

}  // namespace

void eventFromEit(uint32_t channel, const EitEvent& e, EventCallback callback, void* user) {
  DVBEvent* event = eventNew();
  if (!event) return;
  event->channel = channel;
  event->eventId = e.eventId;
  event->start = e.start;
  event->duration = e.duration;
  // The running status goes to bits 1 and up, and the free-CA flag to bit 0: running status 4 with
  // free CA set gives 9.
  event->flags = static_cast<uint8_t>(e.running << 1 | (e.freeCa ? 1 : 0));
  eventTitleFromDescriptors(event, e.descriptors, e.descriptorsLength);
  if (callback) callback(event, user);
  eventDelete(event);
}

bool scheduleWorkerPass(EITSchedule* w) {
  {
    // The stop check and the setting of `working` happen in one locked step. So once
    // scheduleWorkerStop has set the flag and then seen `working` false, no pass can begin its
    // work.
    std::lock_guard lock(w->lock);
    if (w->stopRequest) {
      dropSections(w);
      w->working = false;
      return false;
    }
    w->working = true;
  }
  // A hidden grid or a channel change skips the work, but the call still counts as a pass.
  if (w->grid->visible() && !w->grid->channelChanging()) {
    refresh(w);
    if (w->fresh) handOn(w);
  }
  std::lock_guard lock(w->lock);
  w->working = false;
  return true;
}

void EITSchedule::classDestroy(Object* self) {
  auto* w = static_cast<EITSchedule*>(self);
  if (w->thread) {
    threadStop(w->thread);
    threadJoin(w->thread, -1);
    object_delete(w->thread);
    w->thread = nullptr;
  }
  dropSections(w);
}

EITSchedule* scheduleWorkerStart(GuideGrid* grid, EventCallback callback, void* user) {
  if (!grid) return nullptr;
  auto* w = object_create<EITSchedule>();
  if (!w) return nullptr;
  w->grid = grid;
  w->callback = callback;
  w->user = user;
  w->thread = threadNew(workerBody);
  // If creating or starting the thread fails, the half-built worker is deleted and null is
  // returned.
  if (!w->thread || threadStart(w->thread, "appEITEPGProvider", w) != 0) {
    object_delete(w);
    return nullptr;
  }
  return w;
}

void scheduleWorkerStop(EITSchedule* w) {
  if (!w) return;
  {
    std::lock_guard lock(w->lock);
    w->stopRequest = true;
  }
  // Polls instead of joining, so a pass in progress finishes its hand-on before the worker is
  // deleted.
  for (;;) {
    {
      std::lock_guard lock(w->lock);
      if (!w->working) break;
    }
    process_sleep(200);
  }
  object_delete(w);
}
