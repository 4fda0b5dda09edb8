/*
 * Builds, frees, copies and compares programme events, keeping their strings in the
 * POOL_FTA_APPLICATION_ARRAY pool. Each event owns its title, and a DVBEventLong also owns its
 * short text and its array of extendedSlots texts; the class destroy hooks free them all.
 * eventCopy and eventExtendedText hand out new strings that the caller then owns.
 */
#include "broadcast/epg/dvb_event.h"

#include <cstring>

#include "runtime/pool.h"
#include "runtime/text/wstr.h"

namespace {

// Null gives null, and so does a failed allocation. The size holds one more char16_t for the
// terminator.
char16_t* duplicate(const char16_t* s) {
  if (!s) return nullptr;
  int32_t n = wstr_length(s);
  auto* copy = static_cast<char16_t*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, (n + 1) * 2));
  return copy ? wstr_copy(copy, s) : nullptr;
}

}  // namespace

// A failed parent init returns 0 and leaves the fields untouched. The four bytes copied include
// the terminator.
int DVBEvent::classInit(Object* self, void* argument) {
  if (!object_initAsParent(self, argument, kClassId)) return 0;
  auto* e = static_cast<DVBEvent*>(self);
  std::memcpy(e->language, "qaa", 4);
  return 1;
}

void DVBEvent::classDestroy(Object* self) {
  auto* e = static_cast<DVBEvent*>(self);
  wstr_free(e->title);
  e->title = nullptr;
}

void DVBEventLong::classDestroy(Object* self) {
  auto* e = static_cast<DVBEventLong*>(self);
  wstr_free(e->shortText);
  e->shortText = nullptr;
  for (int i = 0; i < e->extendedSlots; ++i) wstr_free(e->extended[i]);
  // The pool gets back the same size the array was taken with, so extendedSlots must still be the
  // slot count here.
  if (e->extended) pool_free(POOL_FTA_APPLICATION_ARRAY, e->extended, e->extendedSlots * int32_t(sizeof(char16_t*)));
  e->extended = nullptr;
  e->extendedSlots = 0;
}

DVBEvent* eventNew() { return object_create<DVBEvent>(); }
DVBEventLong* eventLongNew() { return object_create<DVBEventLong>(); }
void eventDelete(DVBEvent* event) {
  if (event) object_delete(event);
}

void eventCopy(const DVBEvent* from, DVBEvent* to) {
  // Copying onto itself returns early, because the title would otherwise be freed before it is
  // duplicated.
  if (!from || !to || from == to) return;
  wstr_free(to->title);
  to->channel = from->channel;
  to->eventId = from->eventId;
  to->untimed = from->untimed;
  std::memcpy(to->language, from->language, sizeof to->language);
  to->flags = from->flags;
  to->title = duplicate(from->title);
  to->start = from->start;
  to->duration = from->duration;
}

bool eventContains(const DVBEvent* event, uint32_t time) {
  // The subtraction comes after the start check, so it cannot wrap. With start 100 and duration
  // 50, the event contains 100 through 149 but not 150; a zero duration contains nothing.
  return event && !event->untimed && event->start <= time && time - event->start < event->duration;
}

uint32_t eventEnd(const DVBEvent* event) { return event ? event->start + event->duration : 0; }

void setEventEnd(DVBEvent* event, uint32_t time) {
  if (event) event->duration = time - event->start;
}

int eventCompare(const DVBEvent* a, const DVBEvent* b) {
  // Both null compare equal.
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  if (a->channel != b->channel) return a->channel < b->channel ? -1 : 1;
  if (a->eventId != b->eventId) return a->eventId < b->eventId ? -1 : 1;
  return 0;
}

char16_t* eventExtendedText(const DVBEventLong* event) {
  if (!event) return nullptr;
  int32_t total = 0;
  for (int i = 0; i < event->extendedSlots; ++i) total += wstr_length(event->extended[i]);
  // Slots that add up to no characters give null, not an empty string.
  if (total == 0) return nullptr;
  auto* text = static_cast<char16_t*>(pool_alloc(POOL_FTA_APPLICATION_ARRAY, (total + 1) * 2));
  if (!text) return nullptr;
  // Starting from an empty string lets each append add to the end, in slot order.
  text[0] = 0;
  for (int i = 0; i < event->extendedSlots; ++i) wstr_append(text, event->extended[i]);
  return text;
}
