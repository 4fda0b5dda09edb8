#pragma once
// The monkey: seeded random remote keys played over the whole receiver. Key number i of a seed is
// the same on every run, so that a run cut short (the program left, say) goes on in a new process
// from where it stopped, and a failure is replayed from its seed.
#include <cstdint>
#include <string>

struct MonkeyKey {
  uint16_t code;
  bool powerCycle;  // POWER into standby, then POWER again to wake
};

// Key number `index` of the seed's sequence.
MonkeyKey monkey_keyAt(uint64_t seed, uint64_t index);

struct MonkeyRun {
  uint64_t seed = 1;
  uint64_t first = 0;  // the first key to play
  uint64_t end = 0;    // one past the last
  std::string report;  // the segment's figures are written here
  // A key not answered within this time is a hang. Keys answered in over a second are counted apart.
  int answerLimitMs = 1000;
};

// Plays the keys on the calling thread while the receiver runs. Each key must be answered (the input
// task has handled it and the events it posted were delivered) within the run's limit. When the keys are
// done the receiver is brought back to TV and its pools are compared with those at the start, and
// every record file is read back with its reader.
// Returns 0 when all is well, 1 on a failure (said on standard output), 3 when the program left
// before the keys were done (the report names the next key).
int monkey_play(const MonkeyRun& run);
