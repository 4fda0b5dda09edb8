#pragma once
// Tunes one stream through the tuner, demultiplexer and SI manager and gathers what the manager
// collected, as the JSON of the reference dump.
#include <cstdint>
#include <string>

struct DumpRequest {
  std::string root;  // receiver root for a frequency, or empty
  std::string file;  // a stream file read directly (not in the stream table), or empty
  uint32_t frequency = 0;
  uint32_t selector = 0;
  int frontEnd = 1;
  int seconds = 20;      // upper limit of the wait for the tables to settle
  bool events = false;   // also the programme events assembled from the event sections
  std::string charsets;  // folder of the character tables that event texts decode through
};

// The JSON document, or empty with a message on standard error when the stream cannot be tuned.
std::string si_dumpStream(const DumpRequest& request);
