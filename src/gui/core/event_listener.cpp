/*
 * Keeps each subject's listeners in a map keyed by listener serial, so walks go in ascending
 * serial order, and links each listener back to its one subject. Attach and detach keep both sides
 * of that link in step; destroying a listener detaches it, and destroying a subject clears its
 * listeners' back-links. Notify and tick first copy the serials, then look each one up again
 * through the live registry before calling a handler. A handler may therefore detach or destroy
 * listeners, or destroy the subject itself, in the middle of a walk.
 */
#include "gui/core/event_listener.h"

#include <vector>

#include "gui/core/gui_lock.h"
#include "gui/core/live_objects.h"
#include "store/containers/map.h"

namespace {

// Null when the subject or its map is missing or the listener's serial is not a key there; the key
// is the address of the listener's own serial field.
MapNode* nodeOf(EventSubject* subject, EventListener* listener) {
  return subject && subject->listeners ? mapFind(subject->listeners, &listener->serial) : nullptr;
}

// A snapshot in map order: the walks iterate this copy, because handlers may insert into or remove
// from the map under them.
std::vector<uint32_t> serialsOf(EventSubject* subject) {
  std::vector<uint32_t> serials;
  if (!subject || !subject->listeners) return serials;
  for (MapNode* n = mapFirst(subject->listeners); n; n = mapNext(subject->listeners, n))
    serials.push_back(static_cast<EventListener*>(n->value)->serial);
  return serials;
}

// The listener with that serial when it is still live and registered with the subject, which must
// itself still be live.
EventListener* stillRegistered(EventSubject* subject, uint32_t subjectSerial, uint32_t serial) {
  // Checked first: once the subject is gone, nodeOf would read its deleted map. Comparing the
  // pointer found under the saved serial makes sure it is this very subject.
  if (live_find(subjectSerial) != subject) return nullptr;
  auto* listener = live_findAs<EventListener>(serial);
  // Both links must hold: a listener moved to another subject is still live, but it fails the
  // back-link test or the map lookup.
  return listener && listener->subject == subject && nodeOf(subject, listener) ? listener : nullptr;
}

}  // namespace

int EventListener::classInit(Object* self, void* argument) {
  // A failed base init returns 0 before anything is registered.
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* listener = static_cast<EventListener*>(self);
  // The handler is copied out of the pointed-to HandleEvent; without an argument it stays null and
  // listenerHandle returns 0 for this listener.
  if (argument) listener->handleEvent = *static_cast<HandleEvent*>(argument);
  live_add(listener);
  return 1;
}

void EventListener::classDestroy(Object* self) {
  auto* listener = static_cast<EventListener*>(self);
  // A listener never attached has a null subject; subjectDetach then finds no node and returns 0,
  // so only the registry entry goes.
  subjectDetach(listener->subject, listener);
  live_remove(listener);
}

int EventSubject::classInit(Object* self, void*) {
  if (!object_initAsParent(self, nullptr, kClassId)) return 0;
  auto* subject = static_cast<EventSubject*>(self);
  // Keys are pointers to the listeners' serials, so the walks see listeners in ascending serial
  // order.
  subject->listeners = mapNew(mapCompareInt);
  if (!subject->listeners) return 0;
  live_add(subject);
  return 1;
}

void EventSubject::classDestroy(Object* self) {
  auto* subject = static_cast<EventSubject*>(self);
  // Unregistered first, so stillRegistered fails for any walk over this subject that is still
  // under way.
  live_remove(subject);
  if (!subject->listeners) return;
  // The back-links are cleared so that a later destroy or attach of these listeners never reaches
  // the deleted map.
  for (MapNode* n = mapFirst(subject->listeners); n; n = mapNext(subject->listeners, n))
    static_cast<EventListener*>(n->value)->subject = nullptr;
  object_delete(subject->listeners);
  subject->listeners = nullptr;
}

EventListener* eventListenerNew(HandleEvent handler) {
  // The address of the local copy is only valid during this call; a null handler passes no
  // argument.
  return object_create<EventListener>(handler ? &handler : nullptr);
}

EventSubject* eventSubjectNew() { return object_create<EventSubject>(); }

int listenerHandle(EventListener* listener, const UiEvent* event) {
  return listener && listener->handleEvent ? listener->handleEvent(listener, event) : 0;
}

int subjectAttach(EventSubject* subject, EventListener* listener) {
  // A repeat attach to the same subject returns 0. The insert comes before leaving the old
  // subject, so a failed insert leaves the listener where it was.
  if (!subject || !listener || !subject->listeners || nodeOf(subject, listener)) return 0;
  if (mapInsert(subject->listeners, &listener->serial, listener) != 0) return 0;
  // Leaving the previous subject keeps the rule of at most one subject per listener.
  if (listener->subject && listener->subject != subject) subjectDetach(listener->subject, listener);
  listener->subject = subject;
  return 1;
}

int subjectDetach(EventSubject* subject, EventListener* listener) {
  // The node is looked up under the given subject, so detaching from a subject the listener is not
  // in returns 0 and changes nothing.
  MapNode* node = listener ? nodeOf(subject, listener) : nullptr;
  if (!node) return 0;
  mapRemove(subject->listeners, node);
  if (listener->subject == subject) listener->subject = nullptr;
  return 1;
}

int subjectCount(EventSubject* subject) { return subject && subject->listeners ? mapCount(subject->listeners) : 0; }

void subjectNotify(EventSubject* subject, const UiEvent* event) {
  if (!subject || !event) return;
  GuiLockGuard lock;
  // Saved because a handler may destroy the subject; stillRegistered then returns null for every
  // remaining serial.
  uint32_t self = subject->serial;
  for (uint32_t serial : serialsOf(subject))
    if (EventListener* listener = stillRegistered(subject, self, serial)) listenerHandle(listener, event);
}

void subjectTick(EventSubject* subject, const UiEvent* tick, int32_t elapsed) {
  if (!subject || !tick) return;
  GuiLockGuard lock;
  uint32_t self = subject->serial;
  // One snapshot serves both passes, so listeners attached by a handler during this tick are
  // neither counted down nor fired.
  std::vector<uint32_t> serials = serialsOf(subject);
  for (uint32_t serial : serials)
    if (EventListener* listener = stillRegistered(subject, self, serial)) listener->tickCountdown -= elapsed;
  // Example: period 300 and elapsed 100 give countdowns of 200, 100, then 0, which fires and
  // resets to 300. A countdown pushed to -50 also resets to the full 300, so the overshoot is not
  // carried.
  for (uint32_t serial : serials) {
    // Looked up again, because a handler earlier in this pass may have detached or destroyed it.
    EventListener* listener = stillRegistered(subject, self, serial);
    if (!listener || listener->tickCountdown > 0) continue;
    // Reset first: the handler may choose a new period, or destroy the listener.
    listener->tickCountdown = listener->tickPeriod;
    listenerHandle(listener, tick);
  }
}
