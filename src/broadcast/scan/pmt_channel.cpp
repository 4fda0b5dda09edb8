/*
 * Fills a Channel from a PMT. channelReadPmt resets every field the table governs, then
 * readSection walks each section's program info and stream loop and hands each stream to
 * readStream. readStream sets the video, teletext and subtitle fields from the first stream that
 * qualifies, and appends audio and subtitle tracks. The helpers read only within the bounds of the
 * SiBytes they are given. channelFromPmt builds a new channel this way and turns an allocation
 * failure during the track appends into a null result.
 */
#include "broadcast/scan/pmt_channel.h"

#include <cstring>
#include <new>

#include "broadcast/scan/si_loops.h"

namespace {

// The flags this table decides; channelReadPmt clears them before each read, so no flag from the
// previous table survives.
constexpr uint16_t kPmtFlags =
    kServiceCa | kServiceData | kServiceVps | kServiceH264 | kServiceNoPmt | kServiceNotOffered;

// MPEG-1/2, H.264 and HEVC video.
bool isVideo(int type) { return type == 0x01 || type == 0x02 || type == 0x1B || type == 0x24; }

// The audio kind of a stream, or -1 for a stream that carries no audio.
int audioKind(int type, const SiBytes& info) {
  // MPEG audio is kind 0, AAC kind 2 and type 0x81 kind 1. A private stream (0x06) is decided by
  // its first AC-3, enhanced AC-3 or AAC descriptor; any other type carries no audio.
  if (type == 0x03 || type == 0x04) return 0;
  if (type == 0x0F || type == 0x11) return 2;
  if (type == 0x81) return 1;
  if (type != 0x06) return -1;
  DescriptorWalk walk(info);
  for (Descriptor d; walk.next(d);) {
    if (d.tag == 0x6A || d.tag == 0x7A) return 1;
    if (d.tag == 0x7C) return 2;
  }
  return -1;
}

void setLanguage(Track& t, const uint8_t* code) {
  // A null code gives three blanks. Exactly three bytes are copied, and index 3 is set to the
  // terminator.
  std::memcpy(t.language, code ? reinterpret_cast<const char*>(code) : kNoLanguage, 3);
  t.language[3] = 0;
}

bool hasTag(const SiBytes& loop, int tag) {
  DescriptorWalk walk(loop);
  for (Descriptor d; walk.next(d);)
    if (d.tag == tag) return true;
  return false;
}

// A VBI data descriptor announcing VPS (data_service_id 4).
bool announcesVps(const SiBytes& body) {
  // Each entry is a service id byte, a length byte and that many data bytes.
  for (const uint8_t* p = body.at; body.end - p >= 2; p += 2 + p[1])
    if (p[0] == 4) return true;
  return false;
}

// Two BCD digits: 0x50 gives 50.
int bcd(int v) { return (v >> 4) * 10 + (v & 15); }

// The page of the first subtitle entry (type 2, else type 5) of a teletext descriptor, or 0.
uint16_t teletextSubtitlePage(const SiBytes& body) {
  uint16_t page5 = 0;
  for (const uint8_t* p = body.at; body.end - p >= 5; p += 5) {
    // Each entry is five bytes: a three-byte language, a byte holding the type (top five bits) and
    // magazine (low three), and a BCD page. Magazine 0 counts as 8. Example: bytes 0x11 0x50 give
    // type 2, magazine 1, page 150.
    int type = p[3] >> 3, magazine = p[3] & 7;
    auto page = static_cast<uint16_t>((magazine ? magazine : 8) * 100 + bcd(p[4]));
    if (type == 2) return page;
    // A type-5 page is only kept as a fallback; the first type-2 entry returns at once.
    if (type == 5 && !page5) page5 = page;
  }
  return page5;
}

void readStream(Channel* c, int type, int pid, const SiBytes& info) {
  // Only the first video stream across all sections sets the PID.
  if (isVideo(type) && !c->videoPid) {
    c->videoPid = static_cast<uint16_t>(pid);
    if (type == 0x1B) c->serviceFlags |= kServiceH264;
  }
  int kind = audioKind(type, info);
  const uint8_t* language = nullptr;
  DescriptorWalk walk(info);
  for (Descriptor d; walk.next(d);) {
    // The first ISO 639 descriptor of at least three bytes gives the audio track its language.
    if (d.tag == 0x0A && d.body.size() >= 3 && !language) language = d.body.at;
    if (d.tag == 0x09) c->scrambled = true;
    if (d.tag == 0x6F) c->serviceFlags |= kServiceData;
    if (d.tag == 0x45 && announcesVps(d.body)) c->serviceFlags |= kServiceVps;
    // Only the first private stream with a teletext descriptor becomes the teletext PID.
    if (d.tag == 0x56 && type == 0x06 && !c->teletextPid) {
      c->teletextPid = static_cast<uint16_t>(pid);
      c->teletextSubtitlePage = teletextSubtitlePage(d.body);
    }
    if (d.tag == 0x59 && type == 0x06)
      for (const uint8_t* p = d.body.at; d.body.end - p >= 8 && c->subtitles.size() < kMaxTracks; p += 8) {
        // The channel's first entry, across all streams, sets its subtitle PID and pages.
        if (c->subtitles.empty()) {
          c->subtitlePid = static_cast<uint16_t>(pid);
          c->subtitleComposition = static_cast<uint16_t>(si_u16(p + 4));
          c->subtitleAncillary = static_cast<uint16_t>(si_u16(p + 6));
        }
        Track t;
        t.pid = static_cast<uint16_t>(pid);
        t.kind = p[3];
        t.composition = static_cast<uint16_t>(si_u16(p + 4));
        t.ancillary = static_cast<uint16_t>(si_u16(p + 6));
        setLanguage(t, p);
        c->subtitles.push_back(t);
      }
  }
  // The audio track is added after the descriptor walk so that it carries the language found
  // there; tracks beyond kMaxTracks are dropped.
  if (kind >= 0 && c->audio.size() < kMaxTracks) {
    Track t;
    t.pid = static_cast<uint16_t>(pid);
    t.kind = static_cast<uint8_t>(kind);
    setLanguage(t, language);
    c->audio.push_back(t);
  }
}

void readSection(Channel* c, const uint8_t* s) {
  SiBytes payload = si_payload(s);
  // Fewer than four bytes cannot hold the PCR PID and the program info length.
  if (payload.size() < 4) return;
  // Each section overwrites the PCR PID, so the last section read wins.
  c->pcrPid = static_cast<uint16_t>(si_pidAt(payload.at));
  const uint8_t* at = payload.at + 2;
  SiBytes programInfo = si_takeLoop(at, payload.end);
  if (hasTag(programInfo, 0x09)) c->scrambled = true;
  // A stream entry needs five bytes: the stream type, the PID and the info length.
  while (payload.end - at >= 5) {
    int type = at[0], pid = si_pidAt(at + 1);
    at += 3;
    readStream(c, type, pid, si_takeLoop(at, payload.end));
  }
}

}  // namespace

void channelReadPmt(Channel* c, const SiTable* pmt) {
  // Tracks the user chose (kind bit 7) are set aside before the reset, so the choice can carry
  // over to the new tracks.
  TrackList chosen;
  for (const Track& t : c->audio)
    if (t.kind & 0x80) chosen.push_back(t);
  c->pcrPid = c->videoPid = c->teletextPid = c->subtitlePid = 0;
  c->subtitleComposition = c->subtitleAncillary = c->teletextSubtitlePage = 0;
  c->audio.clear();
  c->subtitles.clear();
  c->scrambled = false;
  c->serviceFlags &= static_cast<uint16_t>(~kPmtFlags);
  for (int i = 0; i < siTable_count(pmt); ++i) readSection(c, siTable_section(pmt, i));
  if (c->scrambled) c->serviceFlags |= kServiceCa;
  // Radio is only ever set here, never cleared.
  if (!c->videoPid && !c->audio.empty()) c->radio = true;
  // A new track whose PID matches a chosen old track gets bit 7 back. For example, an old chosen
  // track on 0x101 with kind 0x80 and a new AC-3 track on 0x101 (kind 1) give kind 0x81.
  for (Track& t : c->audio)
    for (const Track& old : chosen)
      if (old.pid == t.pid) t.kind |= 0x80;
}

Channel* channelFromPmt(uint32_t transportId, uint16_t serviceId, const SiTable* pmt) {
  auto* c = object_create<Channel>();
  if (!c) return nullptr;
  c->transportId = transportId;
  c->serviceId = c->originalServiceId = serviceId;
  c->number = c->firstNumber = 0xFFFF;
  // push_back may throw bad_alloc; in that case the half-filled channel is deleted and null is
  // returned.
  try {
    if (pmt)
      channelReadPmt(c, pmt);
    else
      c->serviceFlags |= kServiceNoPmt | kServiceNotOffered;
  } catch (const std::bad_alloc&) {
    object_delete(c);
    return nullptr;
  }
  return c;
}
