/*
 * Sets up and tears down the recording and playback state and routes its key presses: a press goes
 * to another current state if there is one, else to the jump window, the digit keys, then the
 * state's key action, redrawing the channel bar after a taken key.
 */
#include "app/viewing/dvr_state.h"

#include "app/osd/osd_manager.h"
#include "app/viewing/tv_state.h"
#include "app/viewing/view_actions.h"
#include "app/viewing/view_record.h"
#include "gui/core/event_manager.h"
#include "gui/core/keys.h"
#include "gui/core/live_objects.h"
#include "gui/windows/message_prompt.h"

int DVROSDState::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* s = static_cast<DVROSDState*>(self);
  s->value = 1000;
  // Its first tick stops its own ticks before ending the wrap, so it acts once for each start of
  // its ticks.
  s->windWrap = eventListenerNew([](EventListener* listener, const UiEvent* event) {
    if (event->kind != kEventTick) return 0;
    ticksStop(listener);
    viewWindWrapOver(osdManagerPeek());
    return 1;
  });
  return s->windWrap ? 1 : 0;
}

void DVROSDState::classDestroy(Object* self) {
  auto* s = static_cast<DVROSDState*>(self);
  // The jump window is held by serial, so a window already gone is skipped rather than destroyed
  // twice.
  if (auto* w = live_findAs<MessagePrompt>(s->jumpWindow)) widgetDestroy(w);
  s->jumpWindow = 0;
  ticksStop(s->windWrap);
  object_delete(s->windWrap);
  s->windWrap = nullptr;
}

int DVROSDState::handleKey(OSDManager* m, const UiEvent* event) {
  if (!event || event->kind != kEventKey || event->p[1] != kKeyPressed) return 0;
  viewFollowPlayer(m);
  // Checked after viewFollowPlayer, which can change the current state: the key then goes to that
  // state instead.
  if (m->current != this && m->current) return m->current->handleKey(m, event);
  const intptr_t key = event->p[0];
  // The jump window gets the keys first while it shows.
  if (viewJumpShown(m) && viewJumpKey(m, key)) return 1;
  if (viewDigitKey(m, event)) return 1;
  const int taken = viewRun(m, dvrKeyAction(key, viewFacts(m)), key);
  if (taken && viewBarShown(m)) osdShowChannelBar(m, 1, 0);
  return taken;
}
