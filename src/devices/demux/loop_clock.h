#pragma once
// Keeps the time of a looping stream file advancing: every loop of a file carries the same TDT/TOT
// seconds, so the reader moves the time sections of each later loop on by the loop's length. The
// length is learnt in the first loop from its TDTs (its TOTs when it has no TDT): the span from the
// first to the last plus their mean spacing (one second when the file carries only one). Used by one
// reader, under its stream's lock.
#include <cstdint>

struct LoopClock {
  struct Seen {
    int64_t first = -1, last = -1;  // UTC seconds of the first loop's first and last section
    int count = 0;
  } tdt, tot;
  int64_t loopSeconds = 0;
  int loops = 0;

  // A packet read from the file: learnt from in the first loop, shifted in later ones.
  void onPacket(uint8_t* packet);
  void onWrap();
};
