#pragma once
// Reading a network information table: its transport entries, the logical channel numbers, the
// delivery descriptors of cable and terrestrial networks and the software-update linkage.
#include <cstdint>

#include "broadcast/scan/si_loops.h"
#include "broadcast/si/si_store.h"

// The OUI that marks this receiver's software-update service in a linkage descriptor ("ORB").
constexpr uint32_t kUpdateOui = 0x4F5242;

struct NitTransport {
  uint16_t transportStreamId = 0;
  uint16_t originalNetworkId = 0;
  SiBytes descriptors;
};

// Walks a NIT section: its network descriptors, then its transport entries. An entry whose loop runs
// past the section is cut to it, and the walk ends there.
class NitWalk {
 public:
  explicit NitWalk(const uint8_t* section);
  SiBytes networkDescriptors() const { return network_; }
  bool next(NitTransport& transport);

 private:
  SiBytes network_;
  const uint8_t* at_;
  const uint8_t* end_;
};

// Logical channel numbers from the logical_channel_descriptors (0x83) of the transport loops, at most
// kLcnEntries (later ones are ignored).
constexpr int kLcnEntries = 512;
struct LcnEntry {
  uint16_t originalNetworkId, transportStreamId, serviceId, lcn;
};
struct LcnTable {
  LcnEntry entries[kLcnEntries];
  int count = 0;
};
void lcnTableBuild(LcnTable& table, const SiTable* nit);
// The LCN of the service, or -1.
int lcnLookup(const LcnTable& table, uint16_t transportStreamId, uint16_t serviceId);

// A transport as a satellite (0x43), cable (0x44) or terrestrial (0x5A) delivery descriptor gives it,
// in the units and codes of the channel database.
struct DeliveryParams {
  uint32_t satelliteId = 0;  // 3700 cable, 3600 terrestrial; 0 satellite (the one being scanned)
  uint32_t frequency = 0;    // kHz; satellite: MHz
  uint16_t symbolRate = 0;   // ksym/s; terrestrial: bandwidth code 0-3, else 4
  uint16_t fec = 0;          // FEC bits, QAM order (256 gives 31) or constellation; automatic 0x3FFF
  uint8_t polarisation = 0;  // satellite: 0 V, 1 H, 2 L, 3 R; terrestrial: hierarchy code
};
// False for any other descriptor or one too short for its kind.
bool deliveryParams(const Descriptor& d, DeliveryParams& out);

// Whether a linkage descriptor is a system-software-update link (type 9) that names this receiver's
// maker (an OUI entry of length 4); its target ids go to *onid, *tsid.
bool updateLinkage(const Descriptor& d, uint16_t* onid, uint16_t* tsid);
