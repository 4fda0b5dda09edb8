// The network scan: the NIT of a satellite, cable or terrestrial network gives the transports (filed in the
// channel database) and the services with their logical channel numbers; then every transport is
// tuned and its services read from its PMTs and SDT.
#include <new>
#include <vector>

#include "broadcast/scan/nit_reader.h"
#include "broadcast/scan/pmt_channel.h"
#include "broadcast/scan/scan_internal.h"
#include "broadcast/scan/sdt_step.h"
#include "broadcast/si/si_section.h"
#include "store/channels/channel_db.h"
#include "store/channels/filters.h"
#include "store/config/config.h"
#include "store/containers/list.h"

namespace {

// A stored transport of the satellite that the delivery ordering finds equal to the probe.
RecordRef<Transport> findStored(const Transport* probe, int (*compare)(ListValue, ListValue)) {
  // Only transports with the same satellite id are compared.
  Filter* filter = transportFilterSatellite(static_cast<int32_t>(probe->satelliteId));
  List* stored = Records<Transport>::list(filter);
  object_delete(filter);
  RecordRef<Transport> found;
  for (ListPos p = firstPos(stored); p && !found; p = nextPos(stored, p)) {
    ListValue v = nullptr;
    valueAt(stored, p, &v);
    // The first stored transport that the ordering finds equal wins. A new reference is taken so
    // that it outlives the list, which is destroyed together with its values below.
    if (compare(const_cast<Transport*>(probe), v) == 0)
      found = RecordRef<Transport>(reference_new(static_cast<Reference*>(v)));
  }
  if (stored) {
    clearAndDestroy(stored);
    object_delete(stored);
  }
  return found;
}

void setParams(Transport* t, const DeliveryParams& d) {
  t->satelliteId = d.satelliteId;
  t->frequency = d.frequency;
  t->symbolRate = d.symbolRate;
  t->fec = d.fec;
  t->polarisation = d.polarisation;
}

// The stored transport the delivery descriptor names. Terrestrial transports are looked for first as
// entered with automatic parameters, then with the decoded ones.
RecordRef<Transport> storedTransport(const DeliveryParams& d) {
  Transport* probe = object_create<Transport>();
  if (!probe) return {};
  setParams(probe, d);
  RecordRef<Transport> found;
  // The satellite id chooses the ordering: satellite transports use transportCompareNear, cable
  // uses transportCompareCable, and everything else is compared as terrestrial.
  if (deliveryOf(d.satelliteId) == DeliverySystem::satellite) {
    found = findStored(probe, transportCompareNear);
  } else if (d.satelliteId == kSatelliteCable) {
    found = findStored(probe, transportCompareCable);
  } else {
    // A terrestrial transport may be stored with automatic FEC and polarisation 0, so that form is
    // tried first.
    probe->fec = kFecAutomatic;
    probe->polarisation = 0;
    found = findStored(probe, transportCompareTerrestrial);
    // The decoded FEC and hierarchy are restored for the second lookup.
    setParams(probe, d);
    if (!found) found = findStored(probe, transportCompareTerrestrial);
  }
  object_delete(probe);
  return found;
}

// Holds the target of the last software-update linkage found in any loop of the NIT.
struct UpdateService {
  bool known = false;
  uint16_t networkId = 0, transportStreamId = 0;
  void note(const SiBytes& loop) {
    DescriptorWalk walk(loop);
    for (Descriptor d; walk.next(d);)
      if (updateLinkage(d, &networkId, &transportStreamId)) known = true;
  }
};

// A network scan in progress: the transports filed from the NIT (in first-seen order, without
// duplicates), the LCN table of the whole NIT and the update link it announces.
struct NetworkScan : ScanRun {
  using ScanRun::ScanRun;
  const Satellite* satellite = nullptr;
  std::vector<RecordRef<Transport>> transports;
  LcnTable lcn;
  UpdateService update;
  bool transportsChanged = false;

  // A satellite delivery descriptor files its transport on the satellite being scanned (none: it is
  // skipped); the others must name the scanned delivery system.
  bool onScannedSatellite(DeliveryParams& d) const {
    // A satellite descriptor arrives with id 0. When the scanned satellite uses satellite
    // delivery, the transport is filed there; with no satellite, or one of another delivery
    // system, the descriptor is skipped.
    if (d.satelliteId == 0) {
      if (!satellite || deliveryOf(satellite->serial) != DeliverySystem::satellite) return false;
      d.satelliteId = satellite->serial;
    }
    // Otherwise the descriptor's id must equal the scanned one: while scanning cable (3700), a
    // terrestrial descriptor (3600) is skipped. With no satellite given, any non-satellite
    // descriptor passes.
    return !satellite || satellite->serial == d.satelliteId;
  }

  // A service already collected with the same three ids is not created twice, even when several
  // sections or transports list it.
  bool known(uint16_t onid, uint16_t tsid, uint16_t sid) const {
    for (const Channel* c : collected)
      if (c->originalNetworkId == onid && c->originalTransportStreamId == tsid && c->serviceId == sid) return true;
    return false;
  }

  void services(const NitTransport& entry, const Descriptor& list) {
    // Service list entries are three bytes: the service id and the service type.
    for (const uint8_t* p = list.body.at; list.body.end - p >= 3; p += 3) {
      auto sid = static_cast<uint16_t>(si_u16(p));
      int type = p[2];
      // TV (MPEG-2, advanced-codec SD and HD, HEVC) and radio.
      bool hd = type == 0x11 || type == 0x19 || type == 0x1F;
      if (type != 0x01 && type != 0x02 && type != 0x16 && !hd) continue;
      if (known(entry.originalNetworkId, entry.transportStreamId, sid)) continue;
      auto* c = object_create<Channel>();
      if (!c) continue;
      c->serviceId = c->originalServiceId = sid;
      c->originalNetworkId = entry.originalNetworkId;
      c->originalTransportStreamId = entry.transportStreamId;
      // Only type 0x02 counts as radio; the other accepted types are TV.
      c->radio = type == 0x02;
      if (hd) c->serviceFlags |= kServiceHd;
      c->number = c->firstNumber = 0xFFFF;
      int n = lcnLookup(lcn, entry.transportStreamId, sid);
      // The number stays 0xFFFF (unassigned) unless the LCN option is on and the NIT gives one.
      // The LCN table is complete at this point because readNit builds it from all sections first.
      if (useLcn && n >= 0) c->number = c->firstNumber = static_cast<uint16_t>(n);
      collect(c);
    }
  }

  void transport(const NitTransport& entry, const DeliveryParams& d) {
    RecordRef<Transport> t = storedTransport(d);
    // A transport not yet stored is created, added and fetched again by serial. If adding fails,
    // it is deleted and no transport is filed for this entry.
    if (!t) {
      Transport* fresh = Records<Transport>::create();
      if (!fresh) return;
      setParams(fresh, d);
      if (!Records<Transport>::add(fresh)) {
        object_delete(fresh);
        return;
      }
      t = Records<Transport>::get(fresh->serial);
      transportsChanged = true;
    }
    // The stored transport takes the ids of the NIT entry; transportsChanged then makes
    // scanNetwork save the transports.
    if (t->networkId != entry.originalNetworkId || t->transportStreamId != entry.transportStreamId) {
      t->networkId = entry.originalNetworkId;
      t->transportStreamId = entry.transportStreamId;
      transportsChanged = true;
    }
    // A transport named twice is listed once, in its first position.
    for (const RecordRef<Transport>& met : transports)
      if (met->serial == t->serial) return;
    transports.push_back(std::move(t));
  }

  void readNit(const SiTable* nit) {
    // Built over all sections before any service is read.
    lcnTableBuild(lcn, nit);
    for (int i = 0; i < siTable_count(nit); ++i) {
      NitWalk walk(siTable_section(nit, i));
      // The update linkage may appear in the network loop or in any transport loop.
      update.note(walk.networkDescriptors());
      for (NitTransport entry; walk.next(entry);) {
        update.note(entry.descriptors);
        DescriptorWalk descriptors(entry.descriptors);
        for (Descriptor d; descriptors.next(d);) {
          DeliveryParams params;
          // Service lists (0x41) give candidate channels; a delivery descriptor on the scanned
          // system files the transport.
          if (d.tag == 0x41)
            services(entry, d);
          else if (deliveryParams(d, params) && onScannedSatellite(params))
            transport(entry, params);
        }
      }
    }
  }

  // The configuration keeps the NIT's version and checksum, and the update location when this
  // network carries the software-update service.
  void remember(const SiTable* nit) {
    Configuration* config = configCopy();
    if (!config) return;
    config->nitVersion = static_cast<int16_t>(si_version(siTable_section(nit, 0)));
    config->nitCrcSum = scan_crcSum(nit);
    // Only a transport whose ids match the update link becomes the update location; if several
    // match, the last one wins.
    for (const RecordRef<Transport>& t : transports)
      if (update.known && t->networkId == update.networkId && t->transportStreamId == update.transportStreamId) {
        config->update.satelliteId = static_cast<int32_t>(t->satelliteId);
        config->update.transportId = t->serial;
      }
    // The stored version and CRC sum are what nitChanged later compares against.
    configStore(config);
    object_delete(config);
  }

  // Each candidate takes the serial of the filed transport that has its network and transport
  // stream ids; candidates with no match keep their current transportId.
  void placeChannels() {
    for (Channel* c : collected)
      for (const RecordRef<Transport>& t : transports)
        if (t->networkId == c->originalNetworkId && t->transportStreamId == c->originalTransportStreamId)
          c->transportId = t->serial;
  }

  void scanMultiplex(Transport* t) {
    // Records this transport's PAT CRC sum in the configuration; whether it changed is not used
    // here.
    patChanged(scanner, t, true);
    for (Channel* c : collected) {
      if (c->transportId != t->serial) continue;
      // A missing PMT does not stop the scan; the channel is marked as having none.
      SiTable* pmt = await(kPmtTries, scan_pmt, c->serviceId);
      // On a stop, the remaining candidates of this transport are left unread.
      if (stopped()) {
        siFreeTable(pmt);
        return;
      }
      // An allocation failure while reading leaves the channel without tracks instead of ending
      // the scan.
      try {
        channelReadPmt(c, pmt);
      } catch (const std::bad_alloc&) {
        c->audio.clear();
        c->subtitles.clear();
      }
      if (!pmt) c->serviceFlags |= kServiceNoPmt | kServiceNotOffered;
      siFreeTable(pmt);
    }
    SiTable* sdt = await(kSdtTries, scan_sdt);
    // Each SDT service is matched to the first candidate on this transport with its service id. A
    // refusal by the result callback ends the walk.
    for (int i = 0; i < siTable_count(sdt) && !refused; ++i) {
      SdtWalk walk(siTable_section(sdt, i));
      for (SdtService s; walk.next(s) && !refused;)
        for (size_t k = 0; k < collected.size(); ++k) {
          Channel* c = collected[k];
          if (c->transportId != t->serial || c->serviceId != s.serviceId) continue;
          // The candidate leaves `collected` before sdtApply decides whether it is handed out or
          // deleted, and the loop breaks because `k` no longer points to it.
          scan_forget(collected, k);
          if (sdtApply(c, s, walk.originalNetworkId(), walk.transportStreamId())) {
            // An accepted service gives the transport the ids its SDT announces.
            scan_learnIds(t, walk.originalNetworkId(), walk.transportStreamId());
            handOut(c);
          } else {
            object_delete(c);
          }
          break;
        }
    }
    siFreeTable(sdt);
  }

  // What is still collected after the last transport: radio needs a PCR PID or audio, TV a video PID,
  // a PCR PID or audio; the rest is dropped.
  void handOutValid() {
    // Swapping empties `collected` first, so ScanRun's destructor finds nothing of these left to
    // destroy.
    Candidates rest;
    rest.swap(collected);
    for (Channel* c : rest) {
      bool valid = c->pcrPid || !c->audio.empty() || (!c->radio && c->videoPid);
      if (valid)
        handOut(c);
      else
        object_delete(c);
    }
  }
};

}  // namespace

int scanNetwork(DVBScanner* scanner, const Satellite* satellite, ScanResult result, void* user, ScanProgress progress,
                List* transportsOut) {
  if (!scanner) return 0;
  NetworkScan scan(scanner, result, user);
  scan.satellite = satellite;
  // The NIT wait ends early if the scan is stopped. Without a NIT, the result callback gets only
  // its final call and 0 is returned.
  SiTable* nit = scan.await(kNitTries, scan_nit);
  if (!nit) {
    scan.finish();
    return 0;
  }
  scan.readNit(nit);
  // The transports are saved before the configuration records the update location that refers to
  // them.
  if (scan.transportsChanged) Records<Transport>::save();
  scan.remember(nit);
  siFreeTable(nit);
  scan.placeChannels();
  // The returned count is of the candidates taken from the NIT, before any is read, dropped or
  // refused.
  int found = static_cast<int>(scan.collected.size());
  // transportsOut receives a new reference to each filed transport.
  if (transportsOut)
    for (const RecordRef<Transport>& t : scan.transports) append(transportsOut, reference_new(t.reference()));

  // Progress counts the NIT as step 1 and each transport as one more step: with 3 transports the
  // callback sees 1, 2, 3 and 4 of 4. A false answer stops tuning further transports.
  int total = static_cast<int>(scan.transports.size()) + 1;
  bool going = !progress || progress(user, 1, total);
  for (size_t i = 0; i < scan.transports.size() && going && !scan.stopped(); ++i) {
    Transport* t = scan.transports[i].get();
    // A transport that cannot be tuned is skipped, and its candidates are left for handOutValid.
    if (scan_tune(scanner, t)) scan.scanMultiplex(t);
    going = !progress || progress(user, static_cast<int>(i) + 2, total);
  }
  // Whatever is still collected, whether it had no SDT entry or came from a skipped transport, is
  // judged here before the final call.
  scan.handOutValid();
  scan.finish();
  return found;
}
