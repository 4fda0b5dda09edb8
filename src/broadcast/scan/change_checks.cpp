// The two checks that tell whether a new search is worth proposing: has the NIT of the
// software-update transport changed, has the PAT of a transport changed.
#include "broadcast/scan/scan_internal.h"
#include "broadcast/si/si_section.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"

bool nitChanged(DVBScanner* scanner) {
  if (!scanner) return false;
  RecordRef<Configuration> config = configGet();
  // Uses the transport named in the configuration's update location; without one, the profile's
  // update satellite and frequency are resolved to a transport.
  RecordRef<Transport> transport = transportById(config ? config->update.transportId : 0);
  if (!transport) {
    const ConfigProfile& profile = configProfile();
    transport = transportById(resolveUpdateLocation(profile.updateSatellite, profile.updateFrequency).transportId);
  }
  // Any failure to find the transport, tune to it or read its NIT reports no change.
  if (!transport || !scan_tune(scanner, transport.get())) return false;
  // Waits up to kNitTries steps and does not end early when the scanner is stopped.
  SiTable* nit = scan_await(scanner, kNitTries, scan_nit, 0, false);
  if (!nit) return false;
  int version = si_version(siTable_section(nit, 0));
  uint32_t sum = scan_crcSum(nit);
  siFreeTable(nit);
  // Reports a change when there is no configuration, no version stored yet (negative), or a
  // different version or CRC sum. Nothing is stored here.
  return !config || config->nitVersion < 0 || config->nitVersion != version || config->nitCrcSum != sum;
}

bool patChanged(DVBScanner* scanner, const Transport* transport, bool store) {
  if (!scanner || !transport) return false;
  // Reads the PAT of whatever the scanner is tuned to, so the caller must already be tuned to
  // `transport`.
  SiTable* pat = scan_await(scanner, kPatTries, scan_pat, 0, false);
  if (!pat) return false;
  uint32_t sum = scan_crcSum(pat);
  siFreeTable(pat);
  Configuration* config = configCopy();
  if (!config) return false;
  PatCheck* entry = nullptr;
  // If several entries carry this transport serial, the last one wins.
  for (PatCheck& check : config->patChecks)
    if (check.transportId == transport->serial) entry = &check;
  bool changed = !entry || entry->crcSum != sum;
  // A missing entry counts as a change. With `store`, the sum is written to a copy of the
  // configuration; an allocation failure skips the store but still reports the change.
  if (store && changed) {
    try {
      if (entry)
        entry->crcSum = sum;
      else
        config->patChecks.push_back({transport->serial, sum});
      configStore(config);
    } catch (const std::bad_alloc&) {
    }
  }
  object_delete(config);
  return changed;
}
