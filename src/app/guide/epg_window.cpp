/*
 * Builds the guide window from a title, the grid with its look, an event provider filling the
 * grid, and a tune thread started at the first tune request. epgEvents routes close, show, hide
 * and key events, and epgKey maps keys to grid moves, tuning, event information, timers, volume
 * and groups. Each grid access runs under the grid lock, with the repaint after the unlock. Tuning
 * hands a channel id to tuneBody through tuneLock and tuneWake. Destruction stops the ticks, the
 * tuner and the provider before the grid goes.
 */
#include "app/guide/epg_window.h"

#include <algorithm>
#include <chrono>

#include "app/guide/eit_epg_provider.h"
#include "app/guide/epg_grid.h"
#include "app/guide/epg_grid_look.h"
#include "app/guide/event_info_dialog.h"
#include "app/guide/guide_timer.h"
#include "broadcast/epg/dvb_event.h"
#include "broadcast/tv/tv_control.h"
#include "devices/storage/storage.h"
#include "gui/core/desktop.h"
#include "gui/core/event_delivery.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/theme/look_sources.h"
#include "gui/theme/resources.h"
#include "gui/theme/string_ids.h"
#include "gui/windows/message_prompt.h"
#include "gui/windows/pin.h"
#include "gui/windows/window_title.h"
#include "runtime/process.h"
#include "runtime/time/clock.h"
#include "store/channels/channel_db.h"
#include "store/channels/records.h"
#include "store/config/config.h"
#include "store/thread.h"

namespace {

// Key caps: 71 OK, 94 info, 98 record, 74 the third colour key, 76 digit 0.
const HelpItem kGuideItems[] = {{kHelpIcon, 71, 4}, {kHelpText, STR_GUIDE_HELP_TUNE, 10},
                                {kHelpIcon, 94, 4}, {kHelpText, STR_GUIDE_HELP_INFO, 7},
                                {kHelpIcon, 98, 4}, {kHelpText, STR_GUIDE_HELP_RECORD, 17},
                                {kHelpIcon, 74, 4}, {kHelpText, STR_GUIDE_HELP_SWITCH, 12},
                                {kHelpIcon, 76, 4}, {kHelpText, STR_GUIDE_HELP_GROUP, 12},
                                {kHelpEnd, 0, 0}};
// One row of the ten items before the end marker.
const HelpRow kGuideRows[] = {{kGuideItems, 10}};
const HelpDescription kGuideHelp = {kGuideRows, 1};

void notice(int32_t textId) {
  PromptRecord r;
  r.text = resString(textId);
  r.type = kPromptOk;
  // Nothing is shown when the prompt cannot be created.
  if (MessagePrompt* p = promptCreate(&r, 0)) desktopShowAndFocus(desktopGet(), p);
}

void closeGuide(EPG* epg) {
  widgetHide(epg);
  widgetDestroy(epg);
}

// The time line lands on its next pixel.
void restartTicks(EPGGrid* grid) {
  ticksStop(grid);
  // The period is recomputed from the clock each time, as every tick re-arms the ticks here.
  ticksStartEvery(grid, gridTickPeriodMs(grid, clock_now()));
}

// After a move: the selected event's timer, then the repaint.
void moved(EPGGrid* grid, int32_t code) {
  // Codes at or below kRepaintNone, -1 included, leave the timer id and screen as they are.
  if (code <= kRepaintNone) return;
  gridLock(grid);
  grid->timerId = guideTimerOf(gridSelectedEvent(grid));
  gridUnlock(grid);
  gridRepaint(grid, code);
}

int gridEvents(EventListener* self, const UiEvent* event) {
  auto* grid = static_cast<EPGGrid*>(self);
  // Returning 0 for other events leaves them to the default handling.
  if (event->kind == kEventTick) {
    gridTick(grid);
    restartTicks(grid);
    return 1;
  }
  // Posted to the window's children by the collector once new events are in.
  if (event->kind == kGuideEventsArrived && event->p[0] == kGuideEventsWord) {
    gridLock(grid);
    // A row without a selection may get one from the new events.
    if (grid->selected < 0) gridSelectAtCursorTime(grid);
    gridUnlock(grid);
    moved(grid, kRepaintEvents);
    return 1;
  }
  // The time line runs while the grid has the focus (not under the event text, say).
  if (event->kind == kEventFocus) {
    if (event->p[0] == kFocusGained)
      restartTicks(grid);
    else if (event->p[0] == kFocusLost)
      ticksStop(grid);
  }
  return 0;
}

// Waits up to 5 s for a request; a timeout returns 1 having done nothing, a stop request returns
// 0. An id of 0 tunes the channel on air at opening.
int tuneBody(void* user) {
  auto* epg = static_cast<EPG*>(user);
  uint32_t id = 0;
  {
    std::unique_lock lock(epg->tuneLock);
    epg->tuneWake.wait_for(lock, std::chrono::milliseconds(5000), [epg] { return epg->tunePending || epg->tuneStop; });
    if (epg->tuneStop) return 0;
    if (!epg->tunePending) return 1;
    epg->tunePending = false;
    id = epg->tuneChannel;
  }
  if (!id) id = epg->grid->onAirId;
  RecordRef<Channel> c = channelById(id);
  if (!c) return 1;
  // Collection pauses while the channel changes and resumes afterwards.
  providerSetCollecting(epg->provider, false);
  // The change goes on by itself: the guide waits for its end only while it stays open, so closing
  // it never waits for a tuning.
  tvSelectChannel(c.get(), kTvMain, c->radio ? 1 : 0, false);
  bool stopped = false;
  {
    std::unique_lock lock(epg->tuneLock);
    while (tvChanging() && !epg->tuneStop) epg->tuneWake.wait_for(lock, std::chrono::milliseconds(20));
    stopped = epg->tuneStop;
    // Counts the tunes that finished waiting.
    ++epg->tunes;
  }
  // The provider is told without the tune lock held.
  providerSetCollecting(epg->provider, true);
  return stopped ? 0 : 1;
}

// Nothing happens when the cursor's channel is already on air. The thread starts at the first
// request; if it cannot be created or started the request is dropped. A new request overwrites
// tuneChannel, so only the latest pending id is tuned.
void requestTune(EPG* epg) {
  gridLock(epg->grid);
  GridRow* row = gridCursorRow(epg->grid);
  const uint32_t id = row && row->channel ? row->channel->serial : 0;
  gridUnlock(epg->grid);
  RecordRef<Channel> onAir = tvCurrentChannel();
  if (onAir && onAir->serial == id) return;
  if (!epg->tuner) {
    epg->tuner = threadNew(tuneBody);
    if (!epg->tuner || threadStart(epg->tuner, "appEPGTuneChannel", epg) != 0) {
      object_delete(epg->tuner);
      epg->tuner = nullptr;
      return;
    }
  }
  std::lock_guard lock(epg->tuneLock);
  epg->tuneChannel = id;
  epg->tunePending = true;
  epg->tuneWake.notify_all();
}

void stopTuner(EPG* epg) {
  if (!epg->tuner) return;
  {
    std::lock_guard lock(epg->tuneLock);
    // Setting the stop flag under the lock and notifying wakes both waits in tuneBody before the
    // thread is stopped and joined.
    epg->tuneStop = true;
    epg->tuneWake.notify_all();
  }
  threadStop(epg->tuner);
  threadJoin(epg->tuner, -1);
  object_delete(epg->tuner);
  epg->tuner = nullptr;
}

// The selected event is copied under the lock and the timer is made from the copy with the lock
// released; a refusal shows its notice and leaves timerId unchanged.
void makeTimer(EPG* epg, int target) {
  DVBEvent* copy = nullptr;
  gridLock(epg->grid);
  if (DVBEvent* e = gridSelectedEvent(epg->grid)) {
    if ((copy = eventNew())) eventCopy(e, copy);
  }
  gridUnlock(epg->grid);
  if (!copy) return;
  const GuideTimerResult result = guideTimerForEvent(copy, target);
  const uint32_t timer = guideTimerOf(copy);
  eventDelete(copy);
  if (const int32_t text = guideTimerRefusalText(result)) return notice(text);
  gridLock(epg->grid);
  epg->grid->timerId = timer;
  const int32_t row = epg->grid->cursorRow;
  gridUnlock(epg->grid);
  // kRepaintRow redraws the cursor row and the information line.
  gridRepaint(epg->grid, kRepaintRow, row);
}

// The argument packs the guide's serial above two target bits: serial 5, target 2 gives 22, read
// back as 22 >> 2 = 5 and 22 & 3 = 2. A guide no longer alive is not found and gets no timer.
int pinAnswered(void*, int32_t granted, void* argument) {
  const auto word = reinterpret_cast<uintptr_t>(argument);
  if (!granted) return 0;
  if (auto* epg = live_findAs<EPG>(static_cast<uint32_t>(word >> 2))) makeTimer(epg, static_cast<int>(word & 3));
  return 1;
}

int epgEvents(EventListener* self, const UiEvent* event) {
  auto* epg = static_cast<EPG*>(self);
  switch (event->kind) {
    case kEventClosePopUps:
      return closeGuide(epg), 1;
    case kEventShown:
    case kEventHidden:
      // Collecting follows the window being shown or hidden.
      providerSetCollecting(epg->provider, event->kind == kEventShown);
      break;
    case kEventKey:
      // Only key presses are handled here; other events and unhandled keys go to the container.
      if (event->p[1] == kKeyPressed && epgKey(epg, event->p[0])) return 1;
      break;
    default:
      break;
  }
  return containerHandleEvent(self, event);
}

}  // namespace

// Returns 1 for a handled key and 0 otherwise; the lambda wraps a move in the lock and reports it
// through moved.
int epgKey(EPG* epg, intptr_t key) {
  EPGGrid* grid = epg->grid;
  auto move = [grid](int32_t (*op)(EPGGrid*)) {
    gridLock(grid);
    const int32_t code = op(grid);
    gridUnlock(grid);
    moved(grid, code);
    return 1;
  };
  switch (key) {
    case kKeyPageUp:
    case kKeyPageDown: {
      gridLock(grid);
      const int32_t code = gridPage(grid, key == kKeyPageUp ? -1 : 1);
      gridUnlock(grid);
      moved(grid, code);
      return 1;
    }
    case kKeyLeft:
      return move(gridLeft);
    case kKeyRight:
      return move(gridRight);
    case kKeyUp:
    case kKeyChUp:
      return move(gridUp);
    case kKeyDown:
    case kKeyChDown:
      return move(gridDown);
    case kKeyBack:
    case kKeyExit:
    case kKeyEpg:
    case kKeyMenu:
      closeGuide(epg);
      return 1;
    case kKeyOk:
      requestTune(epg);
      return 1;
    case kKeyInfo: {
      DVBEvent* copy = nullptr;
      gridLock(grid);
      // Only an event with a non-zero id is copied for the information dialog.
      if (DVBEvent* e = gridSelectedEvent(grid); e && e->eventId && (copy = eventNew())) eventCopy(e, copy);
      gridUnlock(grid);
      if (copy) eventInfoOpen(copy);
      eventDelete(copy);
      return 1;
    }
    case kKeyRecord:
      // Records to disk when "hdd" is mounted, else to USB.
      epgTimerKey(epg, storage_isMounted("hdd") ? kGuideRecordDisk : kGuideRecordUsb);
      return 1;
    case kKeyColour3:
      epgTimerKey(epg, kGuideSwitch);
      return 1;
    case kKeyVolUp:
    case kKeyVolDown:
      tvSetVolume(tvVolume() + (key == kKeyVolUp ? 1 : -1) * tvVolumeStep());
      return 1;
    default:
      break;
  }
  // Keys '0'..'8' pick the group; an empty group gets a notice and -1, which moved ignores.
  if (key >= '0' && key <= '8') {
    gridLock(grid);
    const int32_t code = gridSetGroup(grid, static_cast<int32_t>(key - '0'));
    gridUnlock(grid);
    if (code < 0) notice(STR_GUIDE_EMPTY_GROUP);
    moved(grid, code);
    return 1;
  }
  return 0;
}

// With recording locked the PIN is asked first and the timer made in pinAnswered; target must fit
// the two low bits of the word.
void epgTimerKey(EPG* epg, int target) {
  RecordRef<Configuration> c = configGet();
  if (c && c->lockRecording) {
    const auto word = (static_cast<uintptr_t>(epg->serial) << 2) | static_cast<uintptr_t>(target);
    pinRequest(pinAnswered, reinterpret_cast<void*>(word), 1, 0, nullptr);
    return;
  }
  makeTimer(epg, target);
}

int EPG::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* epg = static_cast<EPG*>(self);
  epg->handleEvent = epgEvents;
  const int64_t now = argument ? *static_cast<const int64_t*>(argument) : clock_now();
  epg->title = titleNew(STR_GUIDE_TITLE);
  epg->grid = gridNew(now);
  epg->look = object_create<EPGGridLook>();
  // Fails when any part is missing or the grid got no channels.
  if (!epg->title || !epg->grid || !epg->look || epg->grid->rows.empty()) return 0;
  const Rect content = appContentRect(epg);
  const int32_t titleWidth = std::min(kGridWidth, content.width);
  epg->title->resize(titleWidth, -1);
  // The title is centred at most grid-wide at the top of the content; the grid goes 4 px below it
  // and takes the remaining height.
  containerAddChild(epg, epg->title, content.x + (content.width - titleWidth) / 2, content.y);
  const int32_t top = content.y + titleHeight(epg->title) + 4;
  epg->grid->handleEvent = gridEvents;
  widgetSetLook(epg->grid, epg->look);
  epg->grid->resize(kGridWidth, content.y + content.height - top);
  containerAddChild(epg, epg->grid, content.x + (content.width - kGridWidth) / 2, top);
  containerSetFocusChild(epg, epg->grid);
  widgetSetHelp(epg->grid, &kGuideHelp);
  // The provider is given the grid to fill and the window.
  if (!(epg->provider = providerNew(epg->grid, epg))) return 0;
  providerSetCollecting(epg->provider, true);
  providerStart(epg->provider);
  restartTicks(epg->grid);
  return 1;
}

void EPG::classDestroy(Object* self) {
  auto* epg = static_cast<EPG*>(self);
  if (epg->grid) {
    // Ticks stop first so no tick reaches the grid while it is torn down.
    epg->grid->closing.store(true);
    ticksStop(epg->grid);
  }
  // The tuner is stopped before the provider is deleted, as tuneBody calls providerSetCollecting;
  // the grid the provider fills is destroyed after it.
  stopTuner(epg);
  object_delete(epg->provider);
  epg->provider = nullptr;
  widgetDestroy(epg->grid);
  widgetDestroy(epg->title);
  object_delete(epg->look);
  epg->grid = nullptr;
  epg->title = nullptr;
  epg->look = nullptr;
}

// Prefixes the grid's text, or shows "guide" alone without a grid.
std::string EPG::shownText() const { return grid ? "guide: " + grid->shownText() : std::string("guide"); }
