#pragma once
// Tones for the MPEG audio tracks of the services: ffmpeg makes a sine of its own pitch per track
// (48 kHz stereo MPEG-1 layer II at 64 kbit/s) for one loop of the file; each frame goes out as its
// own PES packet, timed as the test cards are (sent a little faster than it plays, the first 0.7 s
// before it plays). Encoded tones are kept in the test-card folder between runs.
#include <vector>

#include "fixture.h"
#include "mux.h"

namespace streamgen {

// The frame PES units of the audio stream `e` over the transport's loop; empty when the tones would
// crowd the multiplex, when test cards are off, or when ffmpeg cannot make the tone (said on stderr).
std::vector<PesUnit> toneUnits(const Service& s, const ElementaryStream& e, const Transport& t);

// The MPEG audio elementary stream cut into its frames by their headers; a damaged header ends it.
std::vector<Bytes> splitAudioFrames(const Bytes& es);

}  // namespace streamgen
