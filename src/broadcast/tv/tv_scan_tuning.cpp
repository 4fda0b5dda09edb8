// The scanner's way to the tuner while TV control exists: its transports are tuned on the main path
// through TV control's own requests (LNB, voltage/tone code, positioner), and SI acquisition restarts
// on that input.
#include "broadcast/scan/scanner.h"
#include "broadcast/tv/tv_internal.h"
#include "store/channels/channel_db.h"

namespace {

bool tuneForScan(const Transport* transport, void*) {
  TvControl* tv = tvInstance();
  if (!tv || !transport) return false;
  int input = tv->mainInput;
  RecordRef<Transport> stored = transportById(transport->serial);
  // A transport that is not filed has no record TV control could tune to.
  if (stored.get() != transport) return scanTuneStreamFile(transport, input);
  tvLocked(*tv, [&] { tv->paths[input].channelId = 0; });
  if (tvTunePath(*tv, input, transport->serial, true) != 0) return false;
  tvDevices()->siStart(input);
  return true;
}

void pauseForScan(int ms, void*) { tvSleep(ms); }

ScanTuning tvScanTuning() {
  ScanTuning t;
  t.tune = tuneForScan;
  t.pause = pauseForScan;
  TvControl* tv = tvInstance();
  t.input = tv ? tv->mainInput.load() : 0;
  return t;
}

}  // namespace

void tvRegisterScanTuning(bool on) { scanSetDefaultTuning(on ? tvScanTuning : nullptr); }
