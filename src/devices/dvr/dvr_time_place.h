#pragma once
// Where a time lies in a recording that has no index entries (radio, or an index lost or damaged): the
// file is searched by its clock reference. The recording may be damaged or still growing: the search
// reads only through the reader, stays within what it returns and always ends.
#include <cstdint>

// The PIDs of the recorded service the search needs: its clock reference, and its video (-1 none) of
// stream type `videoType`.
struct DvrTimeSearch {
  int pcrPid = -1, videoPid = -1;
  uint8_t videoType = 0;
};

struct DvrTimePlace {
  uint32_t packet = 0;  // where playback goes on
  int64_t ms = 0;       // the time of the clock reference found, from the file's first one
};

// Reads up to `count` whole 188-byte packets from packet number `packet` on into `buf`; how many it
// read, 0 at the end of the file.
using DvrPacketReader = int (*)(void* context, uint32_t packet, uint8_t* buf, int count);

// The place of `ms` from the start of a file of `packets` packets: the last clock reference at or
// before it, found by halving the file, then, with video, the next start picture from there. False
// when the file has no clock reference near its start.
bool dvr_placeAtTime(DvrPacketReader read, void* context, uint32_t packets, const DvrTimeSearch& q, int64_t ms,
                     DvrTimePlace* out);
