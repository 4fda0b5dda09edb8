#pragma once
// The event loop of an EIT section, read within bounds: every event, descriptor loop and descriptor
// is cut at the end of whatever encloses it (descriptor, loop, section), so broken lengths never
// lead a reader past the bytes it was given.
#include <cstdint>

// Receiver time (seconds since 1970, 32-bit) of a 40-bit MJD + BCD hh:mm:ss start time.
uint32_t eit_startTime(const uint8_t* utc);
// Seconds of a 24-bit BCD hh:mm:ss duration.
uint32_t eit_duration(const uint8_t* bcd);

struct EitEvent {
  uint16_t eventId = 0;
  uint32_t start = 0;
  uint32_t duration = 0;
  uint8_t running = 0;  // running_status
  bool freeCa = false;
  const uint8_t* descriptors = nullptr;  // the descriptor loop, cut to the section
  int descriptorsLength = 0;
};

// Calls fn for every whole event header of the section (length: the bytes held, which may be fewer
// than the header says). The event data starts at byte 14 and ends before the CRC. Returns the number
// of events seen.
template <class Fn>
int eit_forEachEvent(const uint8_t* s, int length, Fn fn);

// Calls fn(tag, body, bodyLength) for every descriptor that lies wholly inside the loop; a descriptor
// whose length runs past the loop ends the walk.
template <class Fn>
void eit_forEachDescriptor(const uint8_t* loop, int length, Fn fn) {
  for (int at = 0; loop && at + 2 <= length && at + 2 + loop[at + 1] <= length; at += 2 + loop[at + 1])
    fn(loop[at], loop + at + 2, static_cast<int>(loop[at + 1]));
}

// The bytes of an EIT section that may hold events: [14, end) where end is the smaller of the held
// length and the header's length, less the CRC. 0 when the section is too short to have any.
int eit_eventsEnd(const uint8_t* s, int length);

template <class Fn>
int eit_forEachEvent(const uint8_t* s, int length, Fn fn) {
  int end = eit_eventsEnd(s, length), count = 0;
  for (int at = 14; at + 12 <= end; ++count) {
    const uint8_t* e = s + at;
    int loop = ((e[10] & 0x0F) << 8) | e[11];
    EitEvent ev;
    ev.eventId = static_cast<uint16_t>((e[0] << 8) | e[1]);
    ev.start = eit_startTime(e + 2);
    ev.duration = eit_duration(e + 7);
    ev.running = static_cast<uint8_t>(e[10] >> 5);
    ev.freeCa = (e[10] & 0x10) != 0;
    ev.descriptors = e + 12;
    ev.descriptorsLength = loop < end - at - 12 ? loop : end - at - 12;
    fn(ev);
    at += 12 + loop;
  }
  return count;
}
