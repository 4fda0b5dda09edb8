#include "store/channels/codecs.h"
#include "store/channels/records.h"
#include "store/records/record_kind.h"

namespace {

constexpr uint16_t kMaxPid = 0x1FFF;

// Every stored track is read so the next record stays in step; the first kMaxTracks are kept. False
// when a track cannot be right: a PID beyond 13 bits, or the bytes always written as zero are not.
bool readTracks(RecordIn& in, Channel* c, int count) {
  c->audio.clear();
  c->audio.reserve(count < kMaxTracks ? count : kMaxTracks);  // one block, not one per growth
  for (int i = 0; i < count && !in.failed(); ++i) {
    Track t;
    uint8_t reserved = 0;
    in.bytes(t.language, 4);
    in.u16(t.pid);
    in.u8(t.kind);
    in.u8(reserved);
    if (in.failed()) return false;
    if (t.language[3] != 0 || reserved != 0 || t.pid > kMaxPid) return false;
    if (i < kMaxTracks) c->audio.push_back(t);
  }
  return !in.failed();
}

// A record read whole can still not be right: id 0 is never given, PIDs have 13 bits, and the word
// after the broadcast ids is always written as zero.
bool plausible(const Channel* c, uint16_t zero) {
  return c->serial != 0 && zero == 0 && c->pcrPid <= kMaxPid && c->videoPid <= kMaxPid && c->teletextPid <= kMaxPid &&
         c->subtitlePid <= kMaxPid;
}

Object* read(RecordIn& in, bool withIds) {
  uint32_t id;
  if (!in.u32(id)) return nullptr;
  auto* c = recordNew<Channel>(id);
  if (!c) return nullptr;
  in.u32(c->transportId);
  for (uint16_t* v : {&c->pcrPid, &c->videoPid, &c->teletextPid, &c->subtitlePid, &c->subtitleComposition,
                      &c->subtitleAncillary, &c->number, &c->serviceId})
    in.u16(*v);
  uint32_t flags = 0;
  in.u32(flags);
  uint16_t zero = 0;
  if (withIds) {
    in.u16(c->originalNetworkId);
    in.u16(c->originalTransportStreamId);
    in.u16(c->originalServiceId);
    in.u16(zero);
  }
  in.text(c->name);
  c->flag0 = flags & 1;
  c->scrambled = flags >> 1 & 1;
  c->skip = flags >> 2 & 1;
  c->radio = flags >> 3 & 1;
  c->serviceFlags = flags >> 4 & 0xFFF;
  c->favourites = static_cast<uint8_t>(flags >> 24);
  c->firstNumber = c->number;
  if (!readTracks(in, c, flags >> 16 & 0xFF) || !plausible(c, zero)) {
    object_delete(c);
    return nullptr;
  }
  return recordFinish(in, c);
}

}  // namespace

Object* channelRead(RecordIn& in) { return read(in, true); }
Object* channelReadV0(RecordIn& in) { return read(in, false); }

int channelWrite(RecordOut& out, const Object* record) {
  auto* c = static_cast<const Channel*>(record);
  uint32_t tracks = c->audio.size() > kMaxTracks ? kMaxTracks : static_cast<uint32_t>(c->audio.size());
  out.u32(c->serial);
  out.u32(c->transportId);
  for (uint16_t v : {c->pcrPid, c->videoPid, c->teletextPid, c->subtitlePid, c->subtitleComposition,
                     c->subtitleAncillary, c->number, c->serviceId})
    out.u16(v);
  out.u32(uint32_t{c->flag0} | uint32_t{c->scrambled} << 1 | uint32_t{c->skip} << 2 | uint32_t{c->radio} << 3 |
          uint32_t{c->serviceFlags & 0xFFFu} << 4 | tracks << 16 | uint32_t{c->favourites} << 24);
  out.u16(c->originalNetworkId);
  out.u16(c->originalTransportStreamId);
  out.u16(c->originalServiceId);
  out.u16(0);
  if (!out.text(c->name)) return 0;
  for (uint32_t i = 0; i < tracks; ++i) {
    const Track& t = c->audio[i];
    out.bytes(t.language, 3);
    out.u8(0);
    out.u16(t.pid);
    out.u8(t.kind);
    out.u8(0);
  }
  return 1;
}
