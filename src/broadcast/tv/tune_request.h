#pragma once
// The tuning requests TV control builds from a transport and the LNB of the tuner input: fourteen
// words for a satellite transport, eight for terrestrial, four for cable.
#include <cstdint>

class Transport;
class LNB;
class Satellite;
struct TuneParams;

enum class TuneDelivery { satellite, terrestrial, cable, ip };

struct TuneRequest {
  TuneDelivery delivery = TuneDelivery::satellite;
  int32_t words[14] = {};
};

// Word indices of a satellite request.
enum SatWord {
  kSatFrequency,
  kSatLnbCode,
  kSatSymbolRate,
  kSatFec,
  kSatSelector,  // the voltage/tone code
  kSatSwitch3,
  kSatSwitch2,
  kSatSwitch1,
  kSatPositioner,
  kSatPositioner1,
  kSatPositioner2,
  kSatPositioner3,
  kSatPositioner4,
  kSatLast
};

int tuneFecCode(uint16_t fec);
int tuneLnbCode(const LNB& lnb, uint8_t polarisation);
int tuneVoltageToneCode(const LNB* lnb, uint8_t polarisation);
int tuneConstellationCode(uint16_t value, bool cable);

// Satellite request; without an LNB only the first four words, code 6, and -1 at the end. The
// positioner words need the satellite and the site (longitude, latitude).
TuneRequest tuneSatellite(const Transport& transport, const LNB* lnb, const Satellite* satellite, int16_t longitude,
                          int16_t latitude);
TuneRequest tuneTerrestrial(const Transport& transport, int antennaSupply);
TuneRequest tuneCable(const Transport& transport);

// The device layer's form of a request (frequency, selector, symbol rate, FEC, polarisation).
void tuneToParams(const TuneRequest& request, uint8_t polarisation, TuneParams* params);
