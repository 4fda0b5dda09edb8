#pragma once
// Tones for the audio tracks of the services: ffmpeg makes a sine of its own pitch per track for one
// loop of the file, coded as the track says (48 kHz MPEG-1 layer II, AC-3, E-AC-3, AAC in ADTS or in
// LATM/LOAS); each frame goes out as its own PES packet, timed as the test cards are (sent a little
// faster than it plays, the first 0.7 s before it plays). Encoded tones are kept in the test-card
// folder between runs.
#include <vector>

#include "fixture.h"
#include "mux.h"

namespace streamgen {

// The frame PES units of the audio stream `e` over the transport's loop; empty when the tones would
// crowd the multiplex, when test cards are off, or when ffmpeg cannot make the tone (said on stderr).
std::vector<PesUnit> toneUnits(const Service& s, const ElementaryStream& e, const Transport& t);

struct AudioFrame {
  Bytes bytes;
  unsigned samples;  // per channel
};
// The audio elementary stream of the kind cut into its frames by their headers; a damaged header ends it.
std::vector<AudioFrame> splitAudioFrames(EsKind kind, const Bytes& es);

}  // namespace streamgen
