#pragma once
// DVB subtitle display sets for the subtitle PIDs: for each composition page of the stream one display
// set with a line of text, the track's language name written in a small built-in capital font, white
// on a black box at the foot of the picture, as 2-bit pixels with a CLUT of its own and a page
// time-out of a few seconds (the set is sent again every loop, so it stays while the stream plays).
#include <string>
#include <vector>

#include "bytes.h"
#include "fixture.h"

namespace streamgen {

constexpr unsigned kSubtitleTimeoutSeconds = 5;

// The text a track shows: its language's name in capitals ("ENGLISH"), else its code in capitals.
std::string subtitleText(const std::string& language);

// The PES payload: data identifier 0x20, stream id 0, the segments of every page, end marker 0xFF.
Bytes subtitleDisplaySets(const std::vector<SubtitleEntry>& entries);

}  // namespace streamgen
