/*
 * Checks whether a multiplex offers a software update. updateCheckRun tunes the configured update
 * transport, or else a default one for the product variant. findService then walks the PAT's
 * programs and their PMTs, and updateStreamOf picks the stream announcing a system software
 * update. A stop set during a tune or wait ends the check; findService reports it as
 * kUpdateCancelled, and a default transport that carries the service is saved as the update
 * location.
 */
#include "broadcast/scan/update_check.h"

#include "broadcast/scan/scan_internal.h"
#include "broadcast/scan/si_loops.h"
#include "broadcast/si/si_manager.h"
#include "broadcast/si/si_section.h"
#include "store/channels/channel_db.h"
#include "store/config/config.h"
#include "store/containers/linked_list.h"

namespace {

constexpr int kStreamTypeDsmccB = 0x0B, kDataBroadcastIdTag = 0x66, kSystemSoftwareUpdate = 0x000A;

bool stopped(DVBScanner* scanner) {
  std::lock_guard guard(scanner->lock);
  return scanner->stop;
}

// Tunes with a second attempt when the first fails.
bool tuneTwice(DVBScanner* scanner, const Transport* transport) {
  // No second attempt is made once the scan has been stopped.
  return scan_tune(scanner, transport) || (!stopped(scanner) && scan_tune(scanner, transport));
}

// The update stream of the tuned multiplex: kUpdateFound with the offer filled, kUpdateNone, or
// kUpdateCancelled.
UpdateCheck findService(DVBScanner* scanner, UpdateOffer* offer) {
  // The PAT key is unused, and each PMT wait gets its own kUpdateWaitSteps.
  SiTable* pat = scan_await(scanner, kUpdateWaitSteps, scan_pat, 0, true);
  if (!pat) return stopped(scanner) ? kUpdateCancelled : kUpdateNone;
  UpdateCheck result = kUpdateNone;
  // The loops end at the first update stream or at a cancellation. A PMT that does not come
  // without a stop is skipped.
  for (int s = 0; s < siTable_count(pat) && result == kUpdateNone; s++) {
    const SiBytes programs = si_payload(siTable_section(pat, s));
    for (const uint8_t* p = programs.at; p + 4 <= programs.end && result == kUpdateNone; p += 4) {
      const int program = si_u16(p);
      if (program == 0) continue;
      SiTable* pmt = scan_await(scanner, kUpdateWaitSteps, scan_pmt, program, true);
      if (!pmt && stopped(scanner)) result = kUpdateCancelled;
      for (int i = 0; i < siTable_count(pmt) && result == kUpdateNone; i++) {
        const int pid = updateStreamOf(siTable_section(pmt, i));
        if (pid < 0) continue;
        offer->program = uint16_t(program);
        offer->pid = uint16_t(pid);
        offer->version = kSoftwareSecondVersion + 1;
        result = kUpdateFound;
      }
      siFreeTable(pmt);
    }
  }
  siFreeTable(pat);
  return result;
}

// The first transport of the product's delivery system (the lowest id).
RecordRef<Transport> defaultTransport() {
  // 0 means no filter, so variants not listed accept a transport of any delivery system.
  uint32_t satellite = 0;  // any
  switch (productVariant()) {
    case 2:
    case 6:
      satellite = kSatelliteTerrestrial;
      break;
    case 3:
    case 7:
      satellite = kSatelliteCable;
      break;
    case 4:
    case 8:
      satellite = kSatelliteIp;
      break;
    default:
      break;
  }
  List* all = Records<Transport>::list();
  RecordRef<Transport> found;
  for (ListPos p = firstPos(all); p && !found; p = nextPos(all, p)) {
    ListValue v = nullptr;
    valueAt(all, p, &v);
    const Transport* t = object_as<Transport>(recordOf(v));
    // Takes the first matching record in list order, through transportById rather than the list
    // entry, because the list is destroyed below.
    if (t && (!satellite || t->satelliteId == satellite)) found = transportById(t->serial);
  }
  clearAndDestroy(all);
  object_delete(all);
  return found;
}

// Works on a copy of the configuration and stores it whole; nothing is saved when no copy can be
// made.
void storeLocation(const Transport* transport) {
  Configuration* config = configCopy();
  if (!config) return;
  config->update.satelliteId = int32_t(transport->satelliteId);
  config->update.transportId = transport->serial;
  configStore(config);
  object_delete(config);
}

}  // namespace

// After the PCR PID and the program info loop, each stream is a type byte, a PID and an ES info
// loop. Returns the PID of the first DSM-CC B stream whose data broadcast id descriptor names
// system software update, else -1. A tail under 5 bytes ends the walk.
int updateStreamOf(const uint8_t* section) {
  if (!section || si_tableId(section) != 0x02) return -1;
  const SiBytes body = si_payload(section);
  if (body.size() < 4) return -1;
  const uint8_t* at = body.at + 2;  // past the PCR PID
  si_takeLoop(at, body.end);        // the program info
  while (at + 5 <= body.end) {
    const int type = at[0];
    const int pid = si_pidAt(at + 1);
    at += 3;
    DescriptorWalk walk(si_takeLoop(at, body.end));
    if (type != kStreamTypeDsmccB) continue;
    Descriptor d;
    while (walk.next(d))
      if (d.tag == kDataBroadcastIdTag && d.body.size() >= 2 && si_u16(d.body.at) == kSystemSoftwareUpdate) return pid;
  }
  return -1;
}

// offer is zeroed first, and findService fills it only together with kUpdateFound. For a
// configured transport, a failed tune gives kUpdateTuneFailed. For the default transport, a failed
// tune or a missing service gives kUpdateNoTransport, and only a found service stores the
// location.
UpdateCheck updateCheckRun(DVBScanner* scanner, UpdateOffer* offer) {
  if (!scanner || !offer) return kUpdateNoTransport;
  *offer = {};
  scan_begin(scanner);
  RecordRef<Configuration> config = configGet();
  RecordRef<Transport> transport = transportById(config ? config->update.transportId : 0);
  if (!transport) {
    // No update transport: the first of the delivery system becomes it when it carries the service.
    transport = defaultTransport();
    if (!transport || !tuneTwice(scanner, transport.get())) return kUpdateNoTransport;
    const UpdateCheck found = findService(scanner, offer);
    if (found == kUpdateCancelled) return found;
    if (found != kUpdateFound) return kUpdateNoTransport;
    storeLocation(transport.get());
    offer->transportId = transport->serial;
    return kUpdateFound;
  }
  if (!tuneTwice(scanner, transport.get())) return stopped(scanner) ? kUpdateCancelled : kUpdateTuneFailed;
  const UpdateCheck found = findService(scanner, offer);
  if (found == kUpdateFound) offer->transportId = transport->serial;
  return found;
}
