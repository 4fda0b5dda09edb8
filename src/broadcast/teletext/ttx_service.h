#pragma once
// The teletext service: the decoder running on the teletext PID of a tuner or of a played recording, fed
// by the demultiplexer's teletext tap, with the page the viewer asked for. Started and stopped by the
// decoder control; the teletext screen asks it for what to show.
//
// Locking: one mutex guards the decoder, its PES assembly and the request. The tap (on the
// demultiplexer's reader task) takes it per packet of the PID; the calls below take it from any task.
// Nothing is called out with it held but the decoder's own code. Stop removes the tap first, which waits
// for a running tap call, so no packet reaches a freed decoder.
#include <cstdint>

#include "broadcast/teletext/ttx_page.h"

// Requests besides a page number: the displayed page's colour links (red .. blue; kept clear of the
// page numbers 252..255, which stay reachable by their digits) and the relative requests.
constexpr int32_t kTtxLinkBlue = 1252, kTtxLinkRed = 1255;
enum TtxRelative : int32_t {
  kTtxNextPage = -1,      // the next page received
  kTtxPreviousPage = -2,  // the previous page received
  kTtxIndexPage = -3,     // the page's index link, else 100
  kTtxBack = -4,          // the page asked for before
};

// Starts decoding `pid` of tuner `tuner`, or of the DVR source (kDemuxDvrSource: a recording being
// played), (the cache starts empty) and asks for `page`; false for a bad
// tuner, PID or page, or without memory. A running decoder is stopped first.
bool teletextStart(int tuner, int pid, int32_t page);
// Stops decoding and gives the memory back.
void teletextStop();
bool teletextRunning();
// Asks for a page 100..899, a colour link or a relative request; returns the page now asked for
// (unchanged when the request leads nowhere, 0 when not running).
int32_t teletextRequest(int32_t request);
// The page asked for; 0 when not running.
int32_t teletextRequested();

// What the screen shows: the page asked for, and whether it was received (else `page` is blank with
// that number); the rolling header; counters that change when something new arrived.
struct TtxView {
  bool running = false;
  int32_t requested = 0;
  bool found = false;
  TtxPageData page;
  TtxPageData rolling;  // number 0 before the first header
  uint32_t pagesStored = 0;
};
TtxView teletextView();

// The header row as shown: the page's header text (or, while the page is searched, the rolling
// header's), the broadcaster's clock (the last eight places) from the rolling header, and `label` (up
// to seven characters: the page number or the digits being typed) from the second address place.
void ttxComposeHeader(TtxPageData& shown, bool found, const TtxPageData& rolling, const char* label);
