#pragma once
// The subtitle service: the DVB subtitle decoder running on the subtitle PID of a tuner or of a played
// recording, fed by the demultiplexer's subtitle tap, with the composition and ancillary pages of the
// chosen track. Started and stopped by the decoder control; the subtitle screen asks it for what to
// show. A display set is shown as soon as it is complete (not held back to its time stamp); it stays
// until the next one replaces it or its page time-out runs out, which clears the page.
//
// Locking: one mutex guards the decoder, its PES assembly and the display set shown. The tap (on the
// demultiplexer's reader task) takes it per packet of the PID; the calls below take it from any task.
// Nothing is called out with it held but the decoder's own code. Stop removes the tap first, which waits
// for a running tap call, so no packet reaches a freed decoder.
#include <cstdint>

#include "broadcast/subtitles/sub_display.h"

// Starts decoding `pid` of tuner `source`, or of the DVR source (kDemuxDvrSource: a recording being
// played), for the composition page and the ancillary page (pages 0..65535); false for a bad source,
// PID or page, or without memory. A running decoder is stopped first.
bool subtitleStart(int source, int pid, int compositionPage, int ancillaryPage);
// Stops decoding and gives the memory back.
void subtitleStop();
bool subtitleRunning();

// What the screen shows. `serial` changes whenever the page shown changes (a display set completed,
// the time-out cleared it); `set` is filled only when the serial differs from the one the caller
// already has.
struct SubtitleView {
  bool running = false;
  uint32_t serial = 0;
  uint32_t completed = 0;  // display sets completed since the start
  bool changed = false;    // `set` holds the page shown
  SubDisplaySet set;
};
SubtitleView subtitleView(uint32_t knownSerial);
