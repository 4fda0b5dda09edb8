/*
 * Turns satellites, favourite groups, calendar entries and the network settings to and from their
 * file images. Each reader checks the image header and the id, creates the record with that id,
 * reads the fields in file order and hands the record to recordFinish. Each writer emits the same
 * fields in the same order, writing zeros where the reader skips, so a field added on one side
 * must go in at the same place on the other.
 */
#include "store/channels/codecs.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

Object* satelliteRead(RecordIn& in) {
  uint32_t id;
  if (!readImageHeader(in, Satellite::kClassId, id) || id == 0) return nullptr;
  auto* s = recordNew<Satellite>(id);
  if (!s) return nullptr;
  // The word after the header is not kept; satelliteWrite puts a zero there.
  in.skip(4);
  in.i32(s->position);
  in.i32(s->motorAngle);
  in.i32(s->setting20);
  in.i32(s->setting24);
  in.i32(s->lnbId[0]);
  in.i32(s->lnbId[1]);
  in.u16(s->setting36);
  // Two padding bytes after the 16-bit setting, mirrored by out.u16(0) in the writer.
  in.skip(2);
  in.i32(s->inUse);
  in.text(s->name);
  // Western positions were once stored as 360 degrees minus the position. Any stored value is
  // brought into one turn first, so a damaged one cannot drift further at every load.
  s->position %= 36000;
  // Positions are hundredths of a degree, 36000 a full turn. Example: 34500 stays 34500 after the
  // modulo and becomes -1500; 72100 becomes 100. The modulo keeps the sign, so -20000 stays -20000
  // and then becomes 16000.
  if (s->position > 18000) s->position -= 36000;
  if (s->position < -18000) s->position += 36000;
  return recordFinish(in, s);
}

int satelliteWrite(RecordOut& out, const Object* record) {
  auto* s = static_cast<const Satellite*>(record);
  // The serial goes in the header's id, which satelliteRead reads back as the new record's id.
  writeImageHeader(out, Satellite::kClassId, kSatelliteImage, s->serial);
  out.u32(0);
  out.i32(s->position);
  out.i32(s->motorAngle);
  out.i32(s->setting20);
  out.i32(s->setting24);
  out.i32(s->lnbId[0]);
  out.i32(s->lnbId[1]);
  out.u16(s->setting36);
  out.u16(0);
  out.i32(s->inUse);
  return out.text(s->name);
}

Object* favouriteRead(RecordIn& in) {
  uint32_t id;
  // The eight groups have ids 1 to 8.
  if (!readImageHeader(in, Favourite::kClassId, id) || id < 1 || id > 8) return nullptr;
  auto* f = recordNew<Favourite>(id);
  if (!f) return nullptr;
  in.skip(4);
  in.text(f->name);
  return recordFinish(in, f);
}

int favouriteWrite(RecordOut& out, const Object* record) {
  auto* f = static_cast<const Favourite*>(record);
  writeImageHeader(out, Favourite::kClassId, kFavouriteImage, f->serial);
  out.u32(0);
  return out.text(f->name);
}

Object* calendarEntryRead(RecordIn& in) {
  uint32_t id;
  if (!readImageHeader(in, CalendarEntry::kClassId, id) || id == 0) return nullptr;
  auto* c = recordNew<CalendarEntry>(id);
  if (!c) return nullptr;
  in.skip(4);
  in.u32(c->value);
  in.u32(c->dayKey);
  in.u32(c->value2);
  in.text(c->text);
  return recordFinish(in, c);
}

int calendarEntryWrite(RecordOut& out, const Object* record) {
  auto* c = static_cast<const CalendarEntry*>(record);
  writeImageHeader(out, CalendarEntry::kClassId, kCalendarEntryImage, c->serial);
  out.u32(0);
  out.u32(c->value);
  out.u32(c->dayKey);
  out.u32(c->value2);
  return out.text(c->text);
}

Object* networkRead(RecordIn& in) {
  uint32_t id;
  // The IP settings are one record with id 1.
  if (!readImageHeader(in, Network::kClassId, id) || id != 1) return nullptr;
  auto* n = recordNew<Network>(id);
  if (!n) return nullptr;
  for (uint32_t* v : {&n->address, &n->netmask, &n->gateway, &n->dns1, &n->dns2, &n->value28, &n->value32, &n->value36})
    in.u32(*v);
  in.bytes(n->hardwareAddress, 8);
  in.u32(n->mode);
  for (uint32_t& w : n->words) in.u32(w);
  // The four trailing bytes are not kept; networkWrite writes a zero there.
  in.skip(4);
  return recordFinish(in, n);
}

int networkWrite(RecordOut& out, const Object* record) {
  auto* n = static_cast<const Network*>(record);
  writeImageHeader(out, Network::kClassId, kNetworkImage, n->serial);
  for (uint32_t v : {n->address, n->netmask, n->gateway, n->dns1, n->dns2, n->value28, n->value32, n->value36})
    out.u32(v);
  out.bytes(n->hardwareAddress, 8);
  out.u32(n->mode);
  for (uint32_t w : n->words) out.u32(w);
  out.u32(0);
  return 1;
}
