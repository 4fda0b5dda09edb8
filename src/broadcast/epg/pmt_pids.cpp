/*
 * Finds elementary stream PIDs in a PMT section. forEachStream walks the stream loop that follows
 * the program info and hands each stream's type, PID and descriptor loop to a callback, which can
 * stop the walk. One lookup returns the first video stream. The other returns the audio stream
 * whose language descriptor matches, falling back to the first audio stream.
 */
#include "broadcast/epg/pmt_pids.h"

#include <cstring>

#include "broadcast/epg/eit_events.h"

namespace {

// Calls fn(type, pid, descriptors, length) per elementary stream until fn returns true.
template <class Fn>
void forEachStream(const uint8_t* s, int length, Fn fn) {
  if (!s || length < 16) return;
  // The section's end comes from section_length, is clipped to the bytes held, and drops the 4
  // trailing CRC bytes.
  int end = 3 + (((s[1] & 0x0F) << 8) | s[2]);
  if (end > length) end = length;
  end -= 4;
  // The stream loop starts after the 12-byte header and the program info.
  int at = 12 + (((s[10] & 0x0F) << 8) | s[11]);
  while (at + 5 <= end) {
    int loop = ((s[at + 3] & 0x0F) << 8) | s[at + 4];
    // The loop handed to fn is clipped, but at still advances by the declared length, so an
    // overlong length ends the walk.
    int n = loop < end - at - 5 ? loop : end - at - 5;
    if (fn(s[at], ((s[at + 1] & 0x1F) << 8) | s[at + 2], s + at + 5, n)) return;
    at += 5 + loop;
  }
}

}  // namespace

int firstVideoPid(const uint8_t* pmt, int length) {
  int found = kNoPid;
  forEachStream(pmt, length, [&](int type, int pid, const uint8_t*, int) {
    if (type == 1 || type == 2) found = pid;
    return found != kNoPid;
  });
  return found;
}

int audioPidForLanguage(const uint8_t* pmt, int length, const char* language) {
  int first = kNoPid, match = kNoPid;
  forEachStream(pmt, length, [&](int type, int pid, const uint8_t* loop, int n) {
    if (type != 3 && type != 4) return false;
    if (first == kNoPid) first = pid;
    eit_forEachDescriptor(loop, n, [&](int tag, const uint8_t* body, int size) {
      if (tag == 0x0A && size >= 3 && language && std::memcmp(body, language, 3) == 0 && match == kNoPid) match = pid;
    });
    return match != kNoPid;
  });
  // When no language matches, the first audio PID is returned, or kNoPid if there is no audio
  // stream.
  return match != kNoPid ? match : first;
}
