#pragma once
// The events of a multiplex's EIT sections, per service: present/following (tables 0x4E/0x4F,
// sections 0 and 1) and the schedule (0x50-0x6F) in start order, with lookups by service and time.
// A section of a (table, section number) seen before replaces the events it gave only when its
// version changed; an event id that moves to another section leaves its old place. Everything is
// held in pool POOL_SIMAN_EPG. Not locked: the owner guards a table.
#include <cstdint>
#include <string>

#include "broadcast/si/si_store.h"
#include "runtime/pool_allocator.h"

using EpgText = std::basic_string<char16_t, std::char_traits<char16_t>, PoolAllocator<char16_t, POOL_SIMAN_EPG>>;

struct EpgService {
  uint16_t onid = 0, tsid = 0, sid = 0;
  bool operator<(const EpgService& o) const {
    return onid != o.onid ? onid < o.onid : tsid != o.tsid ? tsid < o.tsid : sid < o.sid;
  }
  bool operator==(const EpgService& o) const { return onid == o.onid && tsid == o.tsid && sid == o.sid; }
};

struct EpgEvent {
  EpgService service;
  uint16_t eventId = 0;
  uint32_t start = 0, duration = 0;
  uint8_t running = 0;
  bool freeCa = false;
  uint8_t genre = 0, minimumAge = 0, rawRating = 0;
  uint8_t table = 0, section = 0;  // where it came from
  char language[4] = "qaa";
  EpgText title, text, extended;  // short description; extended text slots joined

  uint32_t end() const { return start + duration; }
  bool contains(uint32_t time) const { return start <= time && time - start < duration; }
};

struct EpgTable;

EpgTable* epgTable_new();  // null when the pool refuses
void epgTable_delete(EpgTable* table);
// Takes the events of one EIT section (table 0x4E-0x6F; length: the bytes held). The number of
// events taken; 0 for an unchanged or empty section; -1 for a section that is not an event table.
int epgTable_addSection(EpgTable* table, const uint8_t* section, int length);
int epgTable_addSections(EpgTable* table, const SiTable* sections);  // events taken over all
void epgTable_clear(EpgTable* table);

// Present (0) or following (1) event of a service from its present/following section; null if none.
const EpgEvent* epgTable_presentFollowing(const EpgTable* table, EpgService service, int which);
// The event running at the time: the present event when it covers the time, else the schedule's.
const EpgEvent* epgTable_eventAt(const EpgTable* table, EpgService service, uint32_t time);
// The first schedule event starting at or after the time.
const EpgEvent* epgTable_nextFrom(const EpgTable* table, EpgService service, uint32_t time);
// Calls fn for every event of the service that overlaps [from, to), in start order (schedule and
// present/following together, each event id once). Returns how many.
using EpgVisit = void (*)(const EpgEvent* event, void* user);
int epgTable_between(const EpgTable* table, EpgService service, uint32_t from, uint32_t to, EpgVisit fn, void* user);
// Calls fn for the services that have events, in (onid, tsid, sid) order.
void epgTable_forEachService(const EpgTable* table, void (*fn)(EpgService service, void* user), void* user);
int epgTable_eventCount(const EpgTable* table);  // schedule and present/following, each event once
