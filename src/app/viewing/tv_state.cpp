/*
 * Handles key presses in the TV state. Each press first brings the manager's state in line with
 * the player, then goes to another current state if one is set, then to the digit bar, and last
 * through tvKeyAction to viewRun. The digit bar is held by serial and made on first use.
 */
#include "app/viewing/tv_state.h"

#include "app/osd/osd_hooks.h"
#include "app/osd/osd_manager.h"
#include "app/viewing/view_actions.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/windows/digit_bar.h"

int TVOSDState::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  static_cast<TVOSDState*>(self)->value = 1000;
  return 1;
}

void TVOSDState::classDestroy(Object* self) {
  auto* s = static_cast<TVOSDState*>(self);
  // A bar already destroyed elsewhere is not found by its serial, so nothing is destroyed twice;
  // the serial is cleared either way.
  if (auto* bar = live_findAs<DigitBar>(s->digitBar)) widgetDestroy(bar);
  s->digitBar = 0;
}

DigitBar* viewDigitBar(OSDManager* m) {
  auto* tv = m ? object_as<TVOSDState>(m->states[OSD_STATE_TV]) : nullptr;
  if (!tv) return nullptr;
  if (auto* bar = live_findAs<DigitBar>(tv->digitBar)) return bar;
  DigitBar* bar = digitBarNew();
  tv->digitBar = bar ? bar->serial : 0;
  return bar;
}

int viewDigitKey(OSDManager* m, const UiEvent* event) {
  DigitBar* bar = viewDigitBar(m);
  // A non-digit key goes to the bar only while it holds digits, so Ok with an empty bar falls
  // through to the key table.
  if (!bar || (!isDigitKey(event->p[0]) && bar->digits.empty())) return 0;
  return digitBarHandleEvent(bar, event);
}

void viewFollowPlayer(OSDManager* m) {
  const bool runs = osd_somethingRecordsOrPlays();
  if (runs && m->stateId == OSD_STATE_TV) osdSetState(m, OSD_STATE_DVR);
  if (!runs && m->stateId == OSD_STATE_DVR) osdSetState(m, OSD_STATE_TV);
}

int TVOSDState::handleKey(OSDManager* m, const UiEvent* event) {
  if (!event || event->kind != kEventKey || event->p[1] != kKeyPressed) return 0;
  viewFollowPlayer(m);
  // After a switch to the recording state this state is no longer current, and the key goes to
  // that state's handler.
  if (m->current != this && m->current) return m->current->handleKey(m, event);
  if (viewDigitKey(m, event)) return 1;
  const intptr_t key = event->p[0];
  return viewRun(m, tvKeyAction(key, viewFacts(m)), key);
}

int TVOSDState::tune(OSDManager* m, const Channel* channel) { return viewTune(m, channel); }

int osdTvTune(const Channel* channel) { return viewTune(appGetOSDManager(), channel); }
