/*
 * Reads the UTC of time sections that lie whole in one packet. Before the first onWrap, packets
 * only feed the tdt and tot tallies. That call turns the tallies into loopSeconds, and after it
 * each time section is rewritten as its own time plus loops times loopSeconds.
 */
#include "devices/demux/loop_clock.h"

#include "devices/demux/section_crc.h"

namespace {

int bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }
uint8_t toBcd(int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }

// The TDT or TOT a packet of PID 0x14 starts, when the whole section lies in the packet; else null.
uint8_t* timeSection(uint8_t* p) {
  if ((((p[1] & 0x1F) << 8) | p[2]) != 0x14 || !(p[1] & 0x40) || !(p[3] & 0x10)) return nullptr;
  // The payload follows the 4-byte header, or follows the adaptation field and its length byte
  // when one is flagged.
  int at = (p[3] & 0x20) ? 5 + p[4] : 4;
  if (at >= 188) return nullptr;
  at += 1 + p[at];  // the pointer field
  if (at + 8 > 188 || (p[at] != 0x70 && p[at] != 0x73)) return nullptr;
  int total = 3 + (((p[at + 1] & 0x0F) << 8) | p[at + 2]);
  return at + total <= 188 && total >= 8 ? p + at : nullptr;
}

int64_t utcOf(const uint8_t* s) {
  return static_cast<int64_t>((s[3] << 8) | s[4]) * 86400 + bcd(s[5]) * 3600 + bcd(s[6]) * 60 + bcd(s[7]);
}

void setUtc(uint8_t* s, int64_t t) {
  // E.g. t = 5 * 86400 + 3723 gives MJD 5 and 01:02:03, written as BCD.
  int64_t mjd = t / 86400, second = t % 86400;
  s[3] = static_cast<uint8_t>(mjd >> 8), s[4] = static_cast<uint8_t>(mjd);
  s[5] = toBcd(static_cast<int>(second / 3600)), s[6] = toBcd(static_cast<int>(second / 60 % 60));
  s[7] = toBcd(static_cast<int>(second % 60));
  if (s[0] != 0x73) return;
  // A TOT's CRC must be redone over the changed time bytes.
  size_t body = 3 + (((s[1] & 0x0F) << 8) | s[2]) - 4;  // a TOT carries a CRC_32
  uint32_t crc = section_crc32(s, body);
  for (int i = 0; i < 4; ++i) s[body + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

}  // namespace

void LoopClock::onPacket(uint8_t* packet) {
  uint8_t* s = timeSection(packet);
  if (!s) return;
  if (loops == 0) {
    Seen& seen = s[0] == 0x70 ? tdt : tot;
    int64_t t = utcOf(s);
    if (seen.first < 0) seen.first = t;
    seen.last = t, ++seen.count;
    return;
  }
  setUtc(s, utcOf(s) + loops * loopSeconds);
}

void LoopClock::onWrap() {
  if (loops++ > 0) return;
  const Seen& seen = tdt.count > 0 ? tdt : tot;
  int64_t span = seen.last - seen.first;
  // E.g. six TDTs at 100, 130 and so on to 250 give a span of 150 plus a spacing of 30, so
  // loopSeconds is 180.
  loopSeconds = seen.count > 1 ? span + span / (seen.count - 1) : 1;
  if (loopSeconds <= 0) loopSeconds = 1;
}
