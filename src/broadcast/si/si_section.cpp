/*
 * Checks raw sections before they are stored, gives each kept table's sections the name they are
 * filed under, and reads the first event's start from EIT sections, which the store uses to order
 * them.
 */
#include "broadcast/si/si_section.h"

#include <cstdio>

#include "devices/demux/section_crc.h"
#include "runtime/time/mjd.h"

namespace {

int bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }

}  // namespace

bool si_sectionValid(const uint8_t* s, int length) {
  if (!s || length < 3 || si_sectionTotal(s) != length) return false;
  // The TDT carries no CRC; its 8 bytes are the 3-byte header and the 5-byte UTC time.
  if (si_tableId(s) == 0x70) return length >= 8;
  // 12 is the 8-byte long header plus the 4-byte CRC.
  return length >= 12 && section_crcOk(s, static_cast<size_t>(length));
}

bool si_entryName(const uint8_t* s, char* name, size_t size) {
  int table = si_tableId(s), number = si_sectionNumber(s), ext = si_extension(s);
  int n;
  if (table == 0x00)
    n = std::snprintf(name, size, "PAT%d", number);
  else if (table == 0x01)
    n = std::snprintf(name, size, "CAT");
  else if (table == 0x02)
    n = std::snprintf(name, size, "PMT_%04x_%d", ext, number);
  else if (table == 0x40)
    n = std::snprintf(name, size, "NIT%02x", number);
  else if (table == 0x42)
    n = std::snprintf(name, size, "SDT%02x", number);
  else if (table == 0x4E)
    n = std::snprintf(name, size, "EITPF_0000_0000_%04X_%d", ext, number);
  else if (table == 0x4F)
    n = std::snprintf(name, size, "EITPF_%04X_%04X_%04X_%d", (s[10] << 8) | s[11], (s[8] << 8) | s[9], ext, number);
  else if (table >= 0x50 && table <= 0x6F)
    n = std::snprintf(name, size, "EIT_SCHED_%02x_%04x_%02x", table, ext, number);
  else
    return false;
  // A truncated name counts as failure rather than a shorter key.
  return n > 0 && static_cast<size_t>(n) < size;
}

int64_t si_firstEventStart(const uint8_t* s) {
  int table = si_tableId(s);
  if (table < 0x4E || table > 0x6F || si_sectionTotal(s) - 3 <= 15 || si_sectionTotal(s) < 25) return -1;
  // The first event's start time lies at bytes 16 to 20, after the 14 header bytes and the 2-byte
  // event id.
  const uint8_t* t = s + 16;
  int mjd = (t[0] << 8) | t[1];
  return static_cast<int64_t>(mjd - kMjdUnixEpoch) * 86400 + bcd(t[2]) * 3600 + bcd(t[3]) * 60 + bcd(t[4]);
}
