// Timer records in "data/Timer.dat": a 56-byte image (48 in version 0, without the repeat limit,
// count and interval), then the name. The name pointer word is written as 0 and skipped on reading.
#include "pvr/timers/timer.h"
#include "store/records/record_kind.h"

namespace {

// Returns null when the header does not match Timer's class id or when the record cannot be made.
// Fields are read in exactly the order timerWrite emits them.
Object* readImage(RecordIn& in, bool withRepeatLimit) {
  uint32_t id = 0;
  if (!readImageHeader(in, Timer::kClassId, id)) return nullptr;
  auto* t = recordNew<Timer>(id);
  if (!t) return nullptr;
  uint32_t start[2] = {};
  in.skip(4);
  in.u32(t->kind);
  in.u32(t->origin);
  in.u32(t->mediaVariant);
  in.u32(t->channelId);
  // This skips the zero word that timerWrite emits after channelId.
  in.skip(4);
  in.u32(start[0]);
  in.u32(start[1]);
  // The start is stored as the low word, then the high word. Example: 0x100000005 is stored as 5,
  // then 1. It is recombined unsigned, so negative starts round-trip.
  t->start = static_cast<int64_t>(uint64_t(start[1]) << 32 | start[0]);
  in.u16(t->duration);
  in.u16(t->repeat);
  in.u16(t->target);
  in.u16(t->eventId);
  // Version-0 images are 8 bytes shorter. The repeat limit, count and interval then keep their
  // default of 0.
  if (withRepeatLimit) {
    in.u8(t->repeatLimit);
    in.u8(t->repeatCount);
    in.u16(t->repeatInterval);
    in.skip(4);
  }
  in.text(t->name);
  return recordFinish(in, t);
}

// Version 1 is tried before version 0, and the null reader ends the table.
const RecordVersion kVersions[] = {{1, timerRead}, {0, timerReadV0}, {0, nullptr}};

}  // namespace

Object* timerRead(RecordIn& in) { return readImage(in, true); }
Object* timerReadV0(RecordIn& in) { return readImage(in, false); }

int timerWrite(RecordOut& out, const Object* record) {
  auto* t = static_cast<const Timer*>(record);
  // Every record is written with the 56-byte version-1 image, so a timer read from a version-0
  // image is saved in the new layout.
  writeImageHeader(out, Timer::kClassId, kTimerImage, t->serial);
  out.u32(0);
  out.u32(t->kind);
  out.u32(t->origin);
  out.u32(t->mediaVariant);
  out.u32(t->channelId);
  out.u32(0);
  out.u32(static_cast<uint32_t>(uint64_t(t->start)));
  out.u32(static_cast<uint32_t>(uint64_t(t->start) >> 32));
  out.u16(t->duration);
  out.u16(t->repeat);
  out.u16(t->target);
  out.u16(t->eventId);
  out.u8(t->repeatLimit);
  out.u8(t->repeatCount);
  out.u16(t->repeatInterval);
  out.u32(0);
  return out.text(t->name);
}

const RecordVersion* timerVersions() { return kVersions; }

// The id comes from the serial. timerAssign leaves the serial alone, so the id round-trips only
// through the record itself.
TimerValues timerValues(const Timer& t) {
  TimerValues v;
  v.id = t.serial;
  v.name = t.name;
  v.kind = t.kind;
  v.origin = t.origin;
  v.mediaVariant = t.mediaVariant;
  v.channelId = t.channelId;
  v.start = t.start;
  v.duration = t.duration;
  v.repeat = t.repeat;
  v.target = t.target;
  v.eventId = t.eventId;
  v.repeatLimit = t.repeatLimit;
  v.repeatCount = t.repeatCount;
  v.repeatInterval = t.repeatInterval;
  return v;
}

void timerAssign(Timer& t, const TimerValues& v) {
  t.name = v.name;
  t.kind = v.kind;
  t.origin = v.origin;
  t.mediaVariant = v.mediaVariant;
  t.channelId = v.channelId;
  t.start = v.start;
  t.duration = v.duration;
  t.repeat = v.repeat;
  t.target = v.target;
  t.eventId = v.eventId;
  t.repeatLimit = v.repeatLimit;
  t.repeatCount = v.repeatCount;
  t.repeatInterval = v.repeatInterval;
}
