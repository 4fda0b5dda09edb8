#pragma once
// The service description table's part in a scan: service type, name and flags of one service entry
// applied to the channel built from its PMT.
#include <cstdint>

#include "broadcast/scan/si_loops.h"
#include "broadcast/si/si_store.h"
#include "store/channels/records.h"

// One service entry of an SDT section.
struct SdtService {
  uint16_t serviceId = 0;
  bool eitPresentFollowing = false;
  bool freeCaMode = false;
  SiBytes descriptors;
};

// Walks the service entries of an SDT section; an entry whose descriptor loop runs past the section
// is cut to it, and the walk ends there.
class SdtWalk {
 public:
  explicit SdtWalk(const uint8_t* section);
  bool next(SdtService& service);
  uint16_t originalNetworkId() const { return onid_; }
  uint16_t transportStreamId() const { return tsid_; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  uint16_t onid_ = 0, tsid_ = 0;
};

// The service step: drops the scrambled mark when the service is free to air, marks present/following
// and VPS, takes the service type (1 TV; 2 radio; 6 mosaic TV; 0x11 HD TV; 0x80-0xFE only for a
// channel that is radio with audio; any other type rejects the service) and the service name (one
// leading blank dropped), makes a TV channel without video radio, and records the ids the service was
// found under. False when the service is rejected.
bool sdtApply(Channel* channel, const SdtService& service, uint16_t originalNetworkId, uint16_t transportStreamId);

// The service name of an entry, decoded, one leading blank dropped; false when it has none.
bool sdtServiceName(const SdtService& service, RecordText& name);

// The SDT entry of the service in the table; false when the table does not list it.
bool sdtFind(const SiTable* sdt, uint16_t serviceId, SdtService& service, uint16_t* onid, uint16_t* tsid);
