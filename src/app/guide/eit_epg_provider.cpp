#include "app/guide/eit_epg_provider.h"

#include "app/guide/epg_grid.h"
#include "broadcast/epg/schedule_worker.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/tv/tv_control.h"
#include "gui/core/event_manager.h"
#include "gui/core/widget_container.h"
#include "store/channels/records.h"

int GuideGridLink::input() { return tvMainInput(); }
bool GuideGridLink::visible() { return p_->collecting.load(); }
bool GuideGridLink::closed() { return p_->grid->closing.load(); }
bool GuideGridLink::channelChanging() { return tvChanging(); }
uint32_t GuideGridLink::firstTime() {
  std::lock_guard lock(p_->grid->lock);
  return static_cast<uint32_t>(p_->grid->windowStart);
}
// The worker asks for channels and events only between beginUpdate and endUpdate (lock held).
int GuideGridLink::channelCount() { return static_cast<int>(p_->grid->rows.size()); }
Channel* GuideGridLink::channelAt(int index) {
  GridRows& rows = p_->grid->rows;
  return index >= 0 && static_cast<size_t>(index) < rows.size() ? rows[static_cast<size_t>(index)].channel.get()
                                                                : nullptr;
}
bool GuideGridLink::holdsEvent(uint32_t channel, uint16_t eventId) {
  return gridHoldsEvent(p_->grid, channel, eventId);
}
void GuideGridLink::beginUpdate() {
  gridLock(p_->grid);
  before_ = p_->handed.load();
}
// The window hears of new events once the lock is given back.
void GuideGridLink::endUpdate() {
  const bool arrived = p_->handed.load() != before_;
  gridUnlock(p_->grid);
  if (!arrived) return;
  EventPayload payload;
  payload.word[0] = kGuideEventsWord;
  if (p_->window) eventPost(p_->window, kGuideEventsArrived, &payload);
}

namespace {
void onEvent(DVBEvent* event, void* user) {
  auto* p = static_cast<EITEPGProvider*>(user);
  if (gridInsert(p->grid, event)) p->handed.fetch_add(1);
}
}  // namespace

void EITEPGProvider::classDestroy(Object* self) {
  auto* p = static_cast<EITEPGProvider*>(self);
  providerSetCollecting(p, false);
  scheduleWorkerStop(p->schedule);
  p->schedule = nullptr;
}

EITEPGProvider* providerNew(EPGGrid* grid, WidgetContainer* window) {
  if (!grid) return nullptr;
  auto* p = object_create<EITEPGProvider>();
  if (!p) return nullptr;
  p->grid = grid;
  p->window = window;
  return p;
}

int providerStart(EITEPGProvider* p) {
  if (!p || p->schedule) return p ? 0 : -1;
  p->schedule = scheduleWorkerStart(&p->link, onEvent, p);
  return p->schedule ? 0 : -1;
}

void providerSetCollecting(EITEPGProvider* p, bool on) {
  if (!p || p->collecting.load() == on) return;
  // With a disk the EPG cache owns the schedule filter: the guide starts it all the same (forced)
  // and leaves it running, as the cache would, when it goes.
  siSetScheduleWanted(on, tvMainInput(), on);
  p->collecting.store(on);
}
