/*
 * Decodes the time fields of EIT sections and finds where a section's event bytes end.
 */
#include "broadcast/epg/eit_events.h"

#include "runtime/time/mjd.h"

namespace {

// 0x59 gives 59.
uint32_t bcd(uint8_t v) { return (v >> 4) * 10u + (v & 15u); }

}  // namespace

uint32_t eit_startTime(const uint8_t* utc) {
  // (MJD - 40587) * 86400 in 32-bit arithmetic, as the receiver's time is.
  return static_cast<uint32_t>(time_fromMjd((utc[0] << 8) | utc[1])) + eit_duration(utc + 2);
}

uint32_t eit_duration(const uint8_t* d) { return bcd(d[0]) * 3600 + bcd(d[1]) * 60 + bcd(d[2]); }

int eit_eventsEnd(const uint8_t* s, int length) {
  if (!s || length < 3) return 0;
  int total = 3 + (((s[1] & 0x0F) << 8) | s[2]);
  if (total > length) total = length;
  // The section length plus three header bytes, capped at the bytes held, less the 4-byte CRC. A
  // length of 0x20 gives 35, so the events end at 31.
  return total - 4 > 14 ? total - 4 : 0;
}
