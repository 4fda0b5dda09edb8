#pragma once
// The event manager: ticks for the listeners that asked for them, and the queue of events posted for
// the user interface, both handled by the task "appEventManagerTick". The task runs only while there
// is work: posting or starting ticks starts it, and it ends itself when the queue is empty and nothing
// ticks.
#include <cstdint>

#include "gui/core/event_listener.h"

class WidgetContainer;

class EventManager : public Object {
 public:
  ORB_CLASS(EventManager, 39, Object)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);

  EventSubject* tickSubject = nullptr;
  struct Private;
  Private* priv = nullptr;
};

constexpr int32_t kTickCycleMs = 100;
constexpr int kPostsPerCycle = 5;

// The singleton, created on first use (and with it the key hook on the input listener chain).
EventManager* eventManagerGet();
// Ends the tick task (waiting for it; never call it under the toolkit lock), removes the key hook and destroys the
// singleton.
void eventManagerShutdown();

int ticksStart(EventListener* listener);
int ticksStartEvery(EventListener* listener, int32_t period);
int ticksStop(EventListener* listener);

// Queues the event for the tick task (null target: the Desktop); an older queued event for the same
// target and kind whose first payload word is the same is dropped. Always 1.
int eventPost(WidgetContainer* target, int32_t kind, const EventPayload* payload);
// Events still queued.
int eventQueueLength();
// The kinds of the first queued events (at most max of them); returns how many were written.
int eventQueueKinds(int32_t* kinds, int max);

// One cycle of the task without its sleep: the tick (elapsed 100), then up to five queued events.
void eventManagerRunCycle();
// Tests drive the cycles themselves: while held, no task is started (events stay queued).
void eventManagerHoldTask(bool hold);
// The task runs.
bool eventManagerTaskRunning();
