#pragma once
// Moving test cards for the MPEG-2 and H.264 video of TV services: ffmpeg draws a test pattern with the
// service's name and a running clock and encodes it (I and P pictures, 25 Hz, 352 x 288 MPEG-2, or
// 1280 x 720 H.264 for the HD services) for one loop
// of the file; each picture goes out as its own PES packet, sent 35 ms after the last and
// presented 40 ms after it, the first 0.7 s after it is sent. Encoded cards are kept in a folder between runs (ffmpeg's
// output is the same for the same input), so a rebuild does not encode them again.
#include <string>
#include <vector>

#include "fixture.h"
#include "mux.h"

namespace streamgen {

// Where the encoded cards are kept; empty (the default) leaves the still grey pictures in place.
void setTestCardFolder(const std::string& folder);
bool testCardsOn();
const std::string& testCardFolder();

// The rate of each card in the transport, or 0 when the cards would take over 40 % of the multiplex
// (its MPEG-2 video then stays a grey still), so the tables and the other payload keep their room.
unsigned testCardKbps(const Transport& t);

// The picture PES units of the service's video stream `e` over the transport's loop, at
// `kbps` kbit/s; empty when ffmpeg cannot make the card (the reason is printed).
std::vector<PesUnit> testCardUnits(const Service& s, const ElementaryStream& e, const Transport& t, unsigned kbps);

// The elementary stream cut into pictures: each piece starts with the headers before its picture.
std::vector<Bytes> splitPictures(const Bytes& es);
// An H.264 stream cut at its access unit delimiters.
std::vector<Bytes> splitAccessUnits(const Bytes& es);

}  // namespace streamgen
