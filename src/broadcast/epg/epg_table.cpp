/*
 * Holds the events of EIT sections per service. epgTable_addSection reads the header for the
 * service triple, table, section number and version, skips a (table, section) already taken at
 * that version, and otherwise converts each event through eventOf, which decodes its descriptors.
 * Present/following sections fill two fixed slots; schedule sections replace the events their
 * (table, section) gave before, and new events are inserted in (start, eventId) order so that
 * lookups can binary-search. Queries merge both sources and prefer the present/following copy of
 * an event id. Containers allocate from POOL_SIMAN_EPG, and a bad_alloc during a section makes it
 * return -1.
 */
#include "broadcast/epg/epg_table.h"

#include <algorithm>
#include <map>
#include <new>
#include <vector>

#include "broadcast/epg/dvb_event.h"
#include "broadcast/epg/eit_events.h"
#include "broadcast/epg/event_descriptors.h"
#include "broadcast/si/si_section.h"
#include "runtime/text/wstr.h"

namespace {

// Vectors whose storage comes from POOL_SIMAN_EPG.
template <class T>
using PoolVector = std::vector<T, PoolAllocator<T, POOL_SIMAN_EPG>>;

struct Segment {
  uint8_t table, section, version;
};

// segments holds one record per (table, section) with the last version taken, which newVersion
// checks.
struct ServiceEvents {
  PoolVector<EpgEvent> schedule;  // start order
  EpgEvent pf[2];
  bool hasPf[2] = {false, false};
  PoolVector<Segment> segments;  // the version each (table, section) was taken at
};

bool isPf(int table) { return table == 0x4E || table == 0x4F; }

EpgText textOf(const char16_t* s) { return s ? EpgText(s) : EpgText(); }

// Copies the fixed fields, then decodes the descriptors into a temporary DVBEventLong and copies
// its texts into pool strings before deleting it. If eventLongNew fails, the event keeps its
// defaults: language "qaa" and empty texts.
EpgEvent eventOf(EpgService service, const EitEvent& e, int table, int section) {
  EpgEvent out;
  out.service = service;
  out.eventId = e.eventId;
  out.start = e.start;
  out.duration = e.duration;
  out.running = e.running;
  out.freeCa = e.freeCa;
  out.table = static_cast<uint8_t>(table);
  out.section = static_cast<uint8_t>(section);
  if (DVBEventLong* d = eventLongNew()) {
    eventLongFromDescriptors(d, e.descriptors, e.descriptorsLength, nullptr);
    // Copies four chars, so the terminator comes along with the three-letter code.
    std::copy(d->language, d->language + 4, out.language);
    out.genre = d->genre;
    out.minimumAge = d->minimumAge;
    out.rawRating = d->rawRating;
    out.title = textOf(d->title);
    out.text = textOf(d->shortText);
    // eventExtendedText returns a string this code owns; it is freed once copied into the event.
    char16_t* extended = eventExtendedText(d);
    out.extended = textOf(extended);
    wstr_free(extended);
    eventDelete(d);
  }
  return out;
}

// Schedule ordering: by start time, with ties broken by event id.
bool startsBefore(const EpgEvent& a, const EpgEvent& b) {
  return a.start != b.start ? a.start < b.start : a.eventId < b.eventId;
}

// False when the section was taken at this version already; otherwise notes the version.
bool newVersion(ServiceEvents& events, int table, int section, int version) {
  for (Segment& seg : events.segments)
    if (seg.table == table && seg.section == section) {
      if (seg.version == version) return false;
      seg.version = static_cast<uint8_t>(version);
      return true;
    }
  // The first sighting of a (table, section) is always new.
  events.segments.push_back({uint8_t(table), uint8_t(section), uint8_t(version)});
  return true;
}

}  // namespace

struct EpgTable {
  std::map<EpgService, ServiceEvents, std::less<EpgService>,
           PoolAllocator<std::pair<const EpgService, ServiceEvents>, POOL_SIMAN_EPG>>
      services;
};

EpgTable* epgTable_new() {
  void* memory = pool_alloc(POOL_SIMAN_EPG, sizeof(EpgTable));
  return memory ? new (memory) EpgTable : nullptr;
}

void epgTable_delete(EpgTable* table) {
  if (!table) return;
  table->~EpgTable();
  pool_free(POOL_SIMAN_EPG, table, sizeof(EpgTable));
}

void epgTable_clear(EpgTable* table) {
  if (table) table->services.clear();
}

int epgTable_addSection(EpgTable* table, const uint8_t* s, int length) {
  // Needs at least 14 bytes and a table id from 0x4E to 0x6F; anything else gives -1.
  if (!table || !s || length < 14 || s[0] < 0x4E || s[0] > 0x6F) return -1;
  // The section number is byte 6 and the version is bits 1-5 of byte 5. Example: byte 5 = 0xC3
  // gives (0xC3 >> 1) & 0x1F = 1.
  int tableId = s[0], section = s[6], version = (s[5] >> 1) & 0x1F;
  // The service id is read from bytes 3-4, the tsid from 8-9 and the onid from 10-11, then placed
  // in EpgService order (onid, tsid, sid).
  EpgService service{uint16_t((s[10] << 8) | s[11]), uint16_t((s[8] << 8) | s[9]), uint16_t((s[3] << 8) | s[4])};
  try {
    // operator[] creates an empty entry for a service not seen before; epgTable_forEachService
    // passes over entries with no events.
    ServiceEvents& events = table->services[service];
    if (!newVersion(events, tableId, section, version)) return 0;
    if (isPf(tableId)) {
      // Only present/following sections 0 and 1 have slots; other section numbers are recorded in
      // segments but give no events.
      if (section > 1) return 0;
      // The slot is cleared first, so an updated section with no events leaves it empty, and only
      // the section's first event fills it.
      events.hasPf[section] = false;
      return eit_forEachEvent(s, length, [&](const EitEvent& e) {
        if (events.hasPf[section]) return;  // one event per present/following section
        events.pf[section] = eventOf(service, e, tableId, section);
        events.hasPf[section] = true;
      });
    }
    auto& schedule = events.schedule;
    // Removes every event this (table, section) gave before, so the new version replaces it
    // wholesale.
    std::erase_if(schedule, [&](const EpgEvent& e) { return e.table == tableId && e.section == section; });
    return eit_forEachEvent(s, length, [&](const EitEvent& e) {
      // The same event id elsewhere in the service's schedule is removed, so an event that moves
      // between sections is held once.
      std::erase_if(schedule, [&](const EpgEvent& old) { return old.eventId == e.eventId; });
      EpgEvent event = eventOf(service, e, tableId, section);
      // upper_bound keeps the vector sorted and places an equal key after the existing ones.
      schedule.insert(std::upper_bound(schedule.begin(), schedule.end(), event, startsBefore), std::move(event));
    });
  } catch (const std::bad_alloc&) {
    return -1;  // the pools are full: the section is left out
  }
}

int epgTable_addSections(EpgTable* table, const SiTable* sections) {
  int taken = 0;
  for (int i = 0; i < siTable_count(sections); ++i) {
    const uint8_t* s = siTable_section(sections, i);
    int n = epgTable_addSection(table, s, si_sectionTotal(s));
    // Results of -1 and 0 are passed over; only positive counts add up.
    if (n > 0) taken += n;
  }
  return taken;
}

namespace {

const ServiceEvents* find(const EpgTable* table, EpgService service) {
  if (!table) return nullptr;
  auto it = table->services.find(service);
  return it == table->services.end() ? nullptr : &it->second;
}

}  // namespace

const EpgEvent* epgTable_presentFollowing(const EpgTable* table, EpgService service, int which) {
  const ServiceEvents* events = find(table, service);
  return events && (which == 0 || which == 1) && events->hasPf[which] ? &events->pf[which] : nullptr;
}

const EpgEvent* epgTable_eventAt(const EpgTable* table, EpgService service, uint32_t time) {
  const ServiceEvents* events = find(table, service);
  if (!events) return nullptr;
  // The present/following slots are checked before the schedule.
  for (int i = 0; i < 2; ++i)
    if (events->hasPf[i] && events->pf[i].contains(time)) return &events->pf[i];
  const auto& schedule = events->schedule;
  // The last event starting at or before the time, and the few before it that may still run.
  auto it = std::upper_bound(schedule.begin(), schedule.end(), time,
                             [](uint32_t t, const EpgEvent& e) { return t < e.start; });
  while (it != schedule.begin()) {
    --it;
    if (it->contains(time)) return &*it;
    // Here it->start is at most time, so the unsigned difference does not wrap; the walk stops at
    // the first event that started a day or more earlier.
    if (time - it->start >= 86400) break;  // nothing lasts a day in a guide
  }
  return nullptr;
}

const EpgEvent* epgTable_nextFrom(const EpgTable* table, EpgService service, uint32_t time) {
  const ServiceEvents* events = find(table, service);
  if (!events) return nullptr;
  // Compares on start only, so among equal starts the lowest event id comes first.
  auto it = std::lower_bound(events->schedule.begin(), events->schedule.end(), time,
                             [](const EpgEvent& e, uint32_t t) { return e.start < t; });
  return it == events->schedule.end() ? nullptr : &*it;
}

int epgTable_between(const EpgTable* table, EpgService service, uint32_t from, uint32_t to, EpgVisit fn, void* user) {
  const ServiceEvents* events = find(table, service);
  if (!events) return 0;
  // Holds pointers into the table, so fn must not change the table while it is being called.
  std::vector<const EpgEvent*> hits;
  // Half-open overlap. Example: an event starting at 100 with duration 50 overlaps [149, 200) but
  // not [150, 200).
  auto overlaps = [&](const EpgEvent& e) { return e.start < to && e.end() > from; };
  for (const EpgEvent& e : events->schedule)
    if (overlaps(e)) hits.push_back(&e);
  for (int i = 0; i < 2; ++i) {
    const EpgEvent& e = events->pf[i];
    if (!events->hasPf[i] || !overlaps(e)) continue;
    // A present/following event whose id is already among the hits replaces the schedule copy
    // instead of being added twice.
    auto same = std::find_if(hits.begin(), hits.end(), [&](const EpgEvent* h) { return h->eventId == e.eventId; });
    if (same == hits.end())
      hits.push_back(&e);
    else
      *same = &e;  // present/following is the fresher word on an event
  }
  std::sort(hits.begin(), hits.end(), [](const EpgEvent* a, const EpgEvent* b) { return startsBefore(*a, *b); });
  if (fn)
    for (const EpgEvent* e : hits) fn(e, user);
  return static_cast<int>(hits.size());
}

void epgTable_forEachService(const EpgTable* table, void (*fn)(EpgService, void*), void* user) {
  if (!table || !fn) return;
  for (const auto& [service, events] : table->services)
    if (!events.schedule.empty() || events.hasPf[0] || events.hasPf[1]) fn(service, user);
}

int epgTable_eventCount(const EpgTable* table) {
  if (!table) return 0;
  int count = 0;
  for (const auto& [service, events] : table->services) {
    count += static_cast<int>(events.schedule.size());
    for (int i = 0; i < 2; ++i) {
      if (!events.hasPf[i]) continue;
      uint16_t id = events.pf[i].eventId;
      // A present/following event that is also in the schedule is counted once.
      bool inSchedule = std::any_of(events.schedule.begin(), events.schedule.end(),
                                    [&](const EpgEvent& e) { return e.eventId == id; });
      if (!inSchedule) ++count;
    }
  }
  return count;
}
