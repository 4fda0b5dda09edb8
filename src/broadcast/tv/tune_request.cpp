/*
 * Builds tuning requests from stored transport and LNB records and turns them into device
 * parameters. The code functions map record values to small codes. tuneSatellite, tuneTerrestrial
 * and tuneCable fill the request's word array, scaling frequency and symbol rate by 1000.
 * tuneToParams reads the words back, dividing the symbol rate by 1000 again. Satellite requests
 * use the SatWord indices; terrestrial and cable use fixed positions 0..7 and 0..3.
 */
#include "broadcast/tv/tune_request.h"

#include "devices/tuner/tuner.h"
#include "store/channels/records.h"

// Single-bit values 1..64 map in order to codes 2..8 and 0 stays 0, e.g. 8 gives 5; any other
// value, combined bits included, gives 1.
int tuneFecCode(uint16_t fec) {
  switch (fec) {
    case 0:
      return 0;
    case 1:
      return 2;
    case 2:
      return 3;
    case 4:
      return 4;
    case 8:
      return 5;
    case 16:
      return 6;
    case 32:
      return 7;
    case 64:
      return 8;
    default:
      return 1;  // automatic
  }
}

int tuneLnbCode(const LNB& lnb, uint8_t polarisation) {
  // With band switching only the high oscillator matters (10600 gives 9, any other 10); without
  // it, the listed low oscillators give 2..6 and any other gives 0.
  if (lnb.type == 1) {
    if (lnb.bandSwitch) return lnb.highOscillator == 10600 ? 9 : 10;
    switch (lnb.lowOscillator) {
      case 9750:
        return 2;
      case 10600:
        return 3;
      case 10750:
        return 4;
      case 11300:
        return 5;
      case 11475:
        return 6;
      default:
        return 0;
    }
  }
  if (lnb.type == 0) {
    // Byte 382 of the record switches C-band polarisation.
    if (lnb.inputUserBand[2] != 0) return polarisation == 0 ? 1 : 0;
    return lnb.lowOscillator == 5750 ? 1 : 0;
  }
  return 0;
}

int tuneVoltageToneCode(const LNB* lnb, uint8_t polarisation) {
  // A missing LNB gives 6, the same code as an unpowered LNB with tone off.
  if (!lnb) return 6;
  int p = polarisation == 0 ? 0 : 1;
  bool powered = lnb->voltage0 != 0 || lnb->voltage1 != 0;
  // Any tone besides 0 and 22 counts as automatic.
  int tone = lnb->tone == 0 ? 0 : lnb->tone == 22 ? 1 : 2;  // off, on, automatic
  // Powered LNBs give 0..5, two codes per tone for the two polarisations; unpowered ones give 6..8
  // whatever the polarisation. E.g. tone 22, polarisation 1, powered: 2*1+1 = 3.
  return powered ? 2 * tone + p : 6 + tone;
}

int tuneConstellationCode(uint16_t value, bool cable) {
  // Values 1 and 2 give 1 for cable and 0 otherwise; an unlisted value gives 1.
  switch (value) {
    case 0:
      return 0;
    case 1:
    case 2:
      return cable ? 1 : 0;
    case 4:
      return 6;
    case 8:
      return 7;
    case 16:
      return 8;
    case 31:
      return 12;
    case 32:
      return 9;
    case 64:
      return 10;
    case 128:
      return 11;
    default:
      return 1;
  }
}

TuneRequest tuneSatellite(const Transport& transport, const LNB* lnb, const Satellite* satellite, int16_t longitude,
                          int16_t latitude) {
  TuneRequest r;
  r.delivery = TuneDelivery::satellite;
  int32_t* w = r.words;
  // Frequency is multiplied before the cast and symbol rate after it; tuneToParams divides the
  // symbol rate back by 1000.
  w[kSatFrequency] = static_cast<int32_t>(transport.frequency * 1000);
  w[kSatSymbolRate] = static_cast<int32_t>(transport.symbolRate) * 1000;
  w[kSatFec] = tuneFecCode(transport.fec);
  w[kSatSelector] = tuneVoltageToneCode(lnb, transport.polarisation);
  // The last word is -1 whether or not an LNB follows.
  w[kSatLast] = -1;
  if (!lnb) return r;
  w[kSatLnbCode] = tuneLnbCode(*lnb, transport.polarisation);
  // Switch parameters go in reverse: parameter 2 into kSatSwitch3 down to parameter 0 into
  // kSatSwitch1.
  w[kSatSwitch3] = static_cast<int32_t>(lnb->switchParameter[2]);
  w[kSatSwitch2] = static_cast<int32_t>(lnb->switchParameter[1]);
  w[kSatSwitch1] = static_cast<int32_t>(lnb->switchParameter[0]);
  if (lnb->positioner == 2 && satellite) {
    w[kSatPositioner] = 1;
    w[kSatPositioner1] = 5;
    int stored = 0;
    // The satellite's slot among the LNB's 64 stored positions is sent one-based; when no slot
    // matches, stored stays 0 and 1 is sent.
    for (int i = 0; i < 64; ++i)
      if (lnb->positions[i] == satellite->serial) {
        stored = i;
        break;
      }
    w[kSatPositioner2] = stored + 1;
    w[kSatPositioner3] = lnb->usalsOffset;
    w[kSatPositioner4] = lnb->positionerSetting;
  } else if (lnb->positioner == 3 && satellite) {
    // Any other positioner type, or no satellite, leaves the positioner words 0.
    w[kSatPositioner] = 2;
    w[kSatPositioner1] = satellite->position;
    w[kSatPositioner2] = longitude;
    w[kSatPositioner3] = latitude;
    w[kSatPositioner4] = lnb->usalsOffset;
  }
  return r;
}

TuneRequest tuneTerrestrial(const Transport& transport, int antennaSupply) {
  TuneRequest r;
  r.delivery = TuneDelivery::terrestrial;
  // The transport's symbolRate, fec and polarisation fields carry the bandwidth, constellation and
  // hierarchy here.
  r.words[0] = static_cast<int32_t>(transport.frequency * 1000);
  r.words[1] = transport.symbolRate;  // the bandwidth code
  r.words[2] = tuneConstellationCode(transport.fec, false);
  r.words[3] = transport.polarisation & 3;  // the hierarchy
  r.words[4] = transport.code;
  r.words[5] = 1;
  r.words[6] = 5;
  r.words[7] = antennaSupply;
  return r;
}

TuneRequest tuneCable(const Transport& transport) {
  TuneRequest r;
  r.delivery = TuneDelivery::cable;
  r.words[0] = static_cast<int32_t>(transport.frequency * 1000);
  r.words[1] = static_cast<int32_t>(transport.symbolRate) * 1000;
  r.words[2] = tuneConstellationCode(transport.fec, true);
  r.words[3] = 2;
  return r;
}

void tuneToParams(const TuneRequest& request, uint8_t polarisation, TuneParams* params) {
  *params = TuneParams{};
  // Word 0 holds the frequency for every delivery, kSatFrequency included.
  params->frequency = static_cast<uint32_t>(request.words[0]);
  params->polarisation = polarisation;
  if (request.delivery == TuneDelivery::satellite) {
    params->symbolRate = static_cast<uint32_t>(request.words[kSatSymbolRate]) / 1000;
    params->fec = static_cast<uint32_t>(request.words[kSatFec]);
    params->selector = static_cast<uint32_t>(request.words[kSatSelector]);
    params->deliverySystem = 1;
  } else if (request.delivery == TuneDelivery::cable) {
    params->symbolRate = static_cast<uint32_t>(request.words[1]) / 1000;
    params->modulation = static_cast<uint32_t>(request.words[2]);
    params->deliverySystem = 2;
  } else {
    params->modulation = static_cast<uint32_t>(request.words[2]);
    params->deliverySystem = 4;
  }
}
