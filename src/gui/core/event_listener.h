#pragma once
// Listeners and subjects. A listener has a per-object handler (`handleEvent`, replaceable at run time),
// a tick period and countdown, and at most one subject. A subject notifies its listeners in ascending
// serial order, the order in which they were constructed.
#include <cstdint>

#include "gui/core/ui_event.h"
#include "runtime/object.h"

class EventListener;
class EventSubject;
class Map;

// Non-zero: consumed.
using HandleEvent = int (*)(EventListener* self, const UiEvent* event);

class EventListener : public Object {
 public:
  ORB_CLASS(EventListener, 38, Object)
  // The argument, when given, points to the HandleEvent to install.
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // detaches from the subject

  EventSubject* subject = nullptr;
  HandleEvent handleEvent = nullptr;
  int32_t tickPeriod = 0;     // ms, 0 = unset
  int32_t tickCountdown = 0;  // ms
};

class EventSubject : public Object {
 public:
  ORB_CLASS(EventSubject, 40, Object)
  static int classInit(Object* self, void* argument);
  static void classDestroy(Object* self);  // the listeners stay, their subject becomes null

  Map* listeners = nullptr;  // serial -> listener
};

EventListener* eventListenerNew(HandleEvent handler);
EventSubject* eventSubjectNew();

// Calls the listener's handler; 0 without listener or handler.
int listenerHandle(EventListener* listener, const UiEvent* event);

int subjectAttach(EventSubject* subject, EventListener* listener);
int subjectDetach(EventSubject* subject, EventListener* listener);
int subjectCount(EventSubject* subject);
// Under the toolkit lock, every listener's handler in serial order; a listener detached or destroyed
// by an earlier handler is skipped, and the walk ends if the subject itself goes.
void subjectNotify(EventSubject* subject, const UiEvent* event);
// Under the toolkit lock: every countdown falls by `elapsed`, then each listener at or below 0 is
// reset to its period and receives the tick.
void subjectTick(EventSubject* subject, const UiEvent* tick, int32_t elapsed);
