// The scanner's own way to the tuner, for tools and tests that run without TV control: the request
// for the stream-file tuner built from the transport (and, for a satellite, the LNB of the input).
#include "broadcast/scan/scan_internal.h"
#include "broadcast/si/si_manager.h"
#include "devices/tuner/tuner.h"
#include "runtime/process.h"
#include "store/channels/channel_db.h"

namespace {

// The voltage/tone code that picks between satellites sharing a frequency: p for the polarisation
// (0 for 0, else 1); powered LNB: tone off p, on 2 + p, automatic 4 + p; unpowered 6, 7, 8; no LNB 6.
uint32_t voltageToneCode(const Transport* t, int input) {
  RecordRef<Satellite> satellite = satelliteOfTransport(t);
  RecordRef<LNB> lnb = satellite ? lnbForSatellite(satellite.get(), input) : RecordRef<LNB>();
  if (!lnb) return 6;
  uint32_t tone = lnb->tone == 0 ? 0 : lnb->tone == 22 ? 1 : 2;
  if (!lnb->voltage0 && !lnb->voltage1) return 6 + tone;
  return 2 * tone + (t->polarisation ? 1 : 0);
}

}  // namespace

bool scanTuneStreamFile(const Transport* t, int input) {
  TuneParams p;
  p.symbolRate = t->symbolRate;
  p.fec = t->fec;
  switch (deliveryOf(t->satelliteId)) {
    case DeliverySystem::satellite:
      p.frequency = t->frequency * 1000;  // kHz
      p.polarisation = t->polarisation;
      p.selector = voltageToneCode(t, input);
      break;
    case DeliverySystem::cable:
    case DeliverySystem::terrestrial:
      p.frequency = t->frequency * 1000;  // Hz
      p.modulation = t->fec;
      break;
    case DeliverySystem::ip:
      return false;
  }
  p.deliverySystem = static_cast<uint32_t>(deliveryOf(t->satelliteId));
  if (tuner_tune(input, &p) < 0 || tuner_status(input) != kTunerLocked) return false;
  siStartInput(input, true);
  return true;
}

bool scan_tune(DVBScanner* scanner, const Transport* transport) {
  if (!transport) return false;
  const ScanTuning& t = scanner->tuning;
  return t.tune ? t.tune(transport, t.user) : scanTuneStreamFile(transport, t.input);
}

void scan_pause(DVBScanner* scanner) {
  const ScanTuning& t = scanner->tuning;
  if (t.pause)
    t.pause(kScanStepMs, t.user);
  else
    process_sleep(kScanStepMs);
}
