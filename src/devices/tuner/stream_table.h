#pragma once
// The dish of the simulator: which recorded transport-stream file a tuning request receives.
#include <cstdint>

constexpr int kFrontEndSatellite = 1, kFrontEndCable = 2, kFrontEndTerrestrial = 4;

// The receiver path of the stream file for a frequency (kHz for satellite, Hz for cable and
// terrestrial), refined by the front-end type or the selector where rows share a frequency; null
// when no row matches.
const char* tuner_streamFile(uint32_t frequency, int frontEndType, uint32_t selector);
