/*
 * Walks each event's descriptor loop in a first present/following section and gathers the linked
 * services into the caller's array. eitLinkedServices checks the table and the section number and
 * cuts each loop to the section. It passes the running count to fromLoop, which appends new
 * services until max is reached.
 */
#include "broadcast/epg/eit_linkage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kHeader = 14, kEventHeader = 12, kCrc = 4;

int u16(const uint8_t* p) { return p[0] << 8 | p[1]; }

bool sameIds(const LinkedService& a, const LinkedService& b) {
  return a.originalNetworkId == b.originalNetworkId && a.transportStreamId == b.transportStreamId &&
         a.serviceId == b.serviceId;
}

// The linkages of one event's descriptor loop; the private data specifier holds until the next one.
int fromLoop(const uint8_t* loop, int length, LinkedService* out, int n, int max) {
  bool specified = false;
  for (int at = 0; at + 2 <= length && n < max;) {
    const int tag = loop[at], size = loop[at + 1];
    const uint8_t* body = loop + at + 2;
    if (at + 2 + size > length) break;
    if (tag == 0x5F) {
      // Any private data specifier resets the state: one of another size or value turns later
      // linkages off until the next specifier.
      specified = size == 4 && (uint32_t(body[0]) << 24 | uint32_t(body[1]) << 16 | uint32_t(body[2]) << 8 |
                                uint32_t(body[3])) == kLinkagePrivateSpecifier;
    } else if (tag == 0x4A && specified && size >= 7 && body[6] == kLinkageTypeService) {
      LinkedService s;
      s.transportStreamId = uint16_t(u16(body));
      s.originalNetworkId = uint16_t(u16(body + 2));
      s.serviceId = uint16_t(u16(body + 4));
      // The bytes after the seven fixed ones are private data, kept up to 32, so a 40-byte body
      // keeps 32.
      s.privateLength = uint8_t(std::min(size - 7, kLinkagePrivateMax));
      std::memcpy(s.privateData, body + 7, s.privateLength);
      // The repeat check covers every service found so far, including those from earlier events.
      if (std::none_of(out, out + n, [&](const LinkedService& o) { return sameIds(o, s); })) out[n++] = s;
    }
    at += 2 + size;
  }
  return n;
}

}  // namespace

int eitLinkedServices(const uint8_t* section, int length, LinkedService* out, int max) {
  if (!section || !out || max <= 0 || length < kHeader + kCrc) return 0;
  // Byte 6 is the section number; only section 0 of table 0x4E is read.
  if (section[0] != 0x4E || section[6] != 0) return 0;
  const int end = std::min(length, 3 + (u16(section + 1) & 0x0FFF)) - kCrc;
  int n = 0;
  for (int at = kHeader; at + kEventHeader <= end && n < max;) {
    const int loopLength = u16(section + at + 10) & 0x0FFF;
    // The last loop is cut at the section's end, while the step below uses the header's length, so
    // the walk stops once it passes end.
    const int loopEnd = std::min(end, at + kEventHeader + loopLength);
    n = fromLoop(section + at + kEventHeader, loopEnd - at - kEventHeader, out, n, max);
    at += kEventHeader + loopLength;
  }
  return n;
}
