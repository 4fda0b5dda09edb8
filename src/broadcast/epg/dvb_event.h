#pragma once
// Programme events as the guide, the channel bar and the timers know them: `DVBEvent` (the title and
// times of one event of one channel) and `DVBEventLong` (with short and extended descriptions, genre
// and rating), and their small operations.
#include <cstdint>

#include "runtime/object.h"

class DVBEvent : public Object {
 public:
  ORB_CLASS(DVBEvent, 17, Object)
  static int classInit(Object* self, void* argument);  // language "qaa", the rest zero
  static void classDestroy(Object* self);              // frees the title

  uint32_t channel = 0;  // the Channel record id
  uint16_t eventId = 0;
  uint16_t untimed = 0;  // non-zero: not a time range (contains no time)
  char language[4] = "qaa";
  uint8_t flags = 0;  // running_status << 1 | free_CA_mode
  char16_t* title = nullptr;
  uint32_t start = 0;
  uint32_t duration = 0;
};

class DVBEventLong : public DVBEvent {
 public:
  ORB_CLASS(DVBEventLong, 18, DVBEvent)
  static void classDestroy(Object* self);  // frees the descriptions

  char16_t* shortText = nullptr;
  char16_t** extended = nullptr;  // one text per extended_event_descriptor number
  int32_t extendedSlots = 0;
  uint8_t genre = 0;  // content nibble level 1
  uint8_t minimumAge = 0;
  uint8_t rawRating = 0;
};

DVBEvent* eventNew();
DVBEventLong* eventLongNew();
void eventDelete(DVBEvent* event);  // either kind; null does nothing

// Copies every DVBEvent field, the title duplicated (the old title of `to` is freed).
void eventCopy(const DVBEvent* from, DVBEvent* to);
bool eventContains(const DVBEvent* event, uint32_t time);  // start <= time < end, never when untimed
uint32_t eventEnd(const DVBEvent* event);
void setEventEnd(DVBEvent* event, uint32_t time);
// By channel id, then event id; a missing event sorts first. -1, 0 or 1.
int eventCompare(const DVBEvent* a, const DVBEvent* b);
// The extended text as one string (slots in order, empty ones left out), or null; free with wstr_free.
char16_t* eventExtendedText(const DVBEventLong* event);
