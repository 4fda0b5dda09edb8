/*
 * Applies SDT sections to scan channels. SdtWalk steps over the service entries of a section, and
 * each entry's descriptor loop is searched through DescriptorWalk. sdtApply sets the channel's
 * flags, type, name and original ids from one entry. sdtFind looks a service up across every
 * section of a table.
 */
#include "broadcast/scan/sdt_step.h"

#include "broadcast/si/si_section.h"
#include "runtime/text/dvbtext.h"
#include "runtime/text/wstr.h"

namespace {

// type stays -1 when no usable descriptor tagged 0x48 was found.
struct ServiceDescriptor {
  int type = -1;
  SiBytes name;
};

// When several 0x48 descriptors fit, the last one wins. The name length is clipped to the bytes
// left: with a 10-byte body and provider length 3, the name-length byte sits at offset 5 and room
// is 4, so a claimed length of 9 becomes 4.
ServiceDescriptor serviceDescriptor(const SdtService& service) {
  ServiceDescriptor found;
  DescriptorWalk walk(service.descriptors);
  for (Descriptor d; walk.next(d);) {
    if (d.tag != 0x48 || d.body.size() < 2) continue;
    const uint8_t* p = d.body.at;
    int providerLength = p[1];
    if (providerLength > d.body.size() - 3) continue;  // no room for the name length
    const uint8_t* n = p + 2 + providerLength;
    int room = static_cast<int>(d.body.end - n - 1);
    found.type = p[0];
    found.name = {n + 1, n + 1 + (n[0] < room ? n[0] : room)};
  }
  return found;
}

// Entries of a 0x45 descriptor are an id byte, a length byte and that many bytes; data service id
// 4 counts as VPS.
bool announcesVps(const SdtService& service) {
  DescriptorWalk walk(service.descriptors);
  for (Descriptor d; walk.next(d);)
    if (d.tag == 0x45)
      for (const uint8_t* p = d.body.at; d.body.end - p >= 2; p += 2 + p[1])
        if (p[0] == 4) return true;
  return false;
}

}  // namespace

// A payload shorter than 3 bytes leaves the walk empty. The original network id is the first two
// payload bytes, and the transport stream id is the header's extension field.
SdtWalk::SdtWalk(const uint8_t* section) {
  SiBytes payload = si_payload(section);
  at_ = payload.at, end_ = payload.end;
  if (payload.size() >= 3) {
    onid_ = static_cast<uint16_t>(si_u16(payload.at));
    tsid_ = static_cast<uint16_t>(si_extension(section));
    at_ += 3;
  } else {
    at_ = end_;
  }
}

// An entry needs 5 fixed bytes: the service id, a byte whose low bit is EIT present/following,
// then a byte with free CA mode at 0x10 whose low nibble starts the loop length read by
// si_takeLoop.
bool SdtWalk::next(SdtService& s) {
  if (end_ - at_ < 5) return false;
  s.serviceId = static_cast<uint16_t>(si_u16(at_));
  s.eitPresentFollowing = at_[2] & 0x01;
  s.freeCaMode = at_[3] & 0x10;
  at_ += 3;
  s.descriptors = si_takeLoop(at_, end_);
  return true;
}

// Fails on no descriptor, an empty name or a failed decode. A name made only of one blank also
// counts as none.
bool sdtServiceName(const SdtService& service, RecordText& name) {
  ServiceDescriptor sd = serviceDescriptor(service);
  if (sd.type < 0 || sd.name.size() <= 0) return false;
  char16_t* text = dvbtext_decodeField(sd.name.at, sd.name.size());
  if (!text) return false;
  const char16_t* from = text[0] == u' ' ? text + 1 : text;
  bool named = *from != 0;
  if (named) name.assign(from);
  wstr_free(text);
  return named;
}

// The scrambled mark is only ever cleared here. An unlisted type outside 0x80-0xFE rejects the
// service before the name or ids are written, but the flag changes made above stay. A TV type
// makes the channel radio when it has no video PID and no kServiceNoPmt.
bool sdtApply(Channel* c, const SdtService& service, uint16_t onid, uint16_t tsid) {
  if (c->scrambled && !service.freeCaMode) {
    c->scrambled = false;
    c->serviceFlags &= static_cast<uint16_t>(~kServiceCa);
  }
  if (service.eitPresentFollowing) c->serviceFlags |= kServiceEitPf;
  if (announcesVps(service)) c->serviceFlags |= kServiceVps;
  ServiceDescriptor sd = serviceDescriptor(service);
  bool tv = false;
  switch (sd.type) {
    case -1:  // no service descriptor: nothing to go by
      break;
    case 0x01:
      tv = true;
      break;
    case 0x02:
      c->radio = true;
      break;
    case 0x06:
      tv = true;
      c->serviceFlags |= kServiceMosaic;
      break;
    case 0x16:  // advanced-codec SD
      tv = true;
      break;
    case 0x11:  // MPEG-2 HD
    case 0x19:  // advanced-codec HD
    case 0x1F:  // HEVC
      tv = true;
      c->serviceFlags |= kServiceHd;
      break;
    default:
      if (sd.type < 0x80 || sd.type > 0xFE || !c->radio || c->audio.empty()) return false;
  }
  if (tv) c->radio = !c->videoPid && !(c->serviceFlags & kServiceNoPmt);
  RecordText name;
  if (sdtServiceName(service, name)) c->name = name;
  c->originalNetworkId = onid;
  c->originalTransportStreamId = tsid;
  c->originalServiceId = service.serviceId;
  return true;
}

// Returns the first matching entry in section order. onid and tsid may be null.
bool sdtFind(const SiTable* sdt, uint16_t serviceId, SdtService& service, uint16_t* onid, uint16_t* tsid) {
  for (int i = 0; i < siTable_count(sdt); ++i) {
    SdtWalk walk(siTable_section(sdt, i));
    for (SdtService s; walk.next(s);)
      if (s.serviceId == serviceId) {
        service = s;
        if (onid) *onid = walk.originalNetworkId();
        if (tsid) *tsid = walk.transportStreamId();
        return true;
      }
  }
  return false;
}
