/*
 * Builds the PSI/SI sections of a transport: PAT, PMT, CAT, NIT, SDT, BAT, EIT present/following
 * and schedule, TDT, TOT and CA messages. Most tables first serialise one entry per transport,
 * service or event. splitEntries then shares those entries out over sections within a body limit
 * and a minimum count, and longSection wraps each body with table id, extension, version and
 * section numbers. psiTables gathers the fixed tables of one transport. halfOf and bumpChanged
 * serve transports whose tables change halfway: halfOf selects a half's services and streams, and
 * bumpChanged raises the version of the tables that differ from the first half.
 */
#include "si.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "tables.h"

namespace streamgen {

namespace {

// The 12 bytes left out cover the long-section header before the body and the 4-byte CRC.
constexpr size_t kPsiBody = 1024 - 12;  // PSI/SI sections up to 1024 bytes
constexpr size_t kEitBody = 4096 - 12;  // EIT sections up to 4096 bytes

// Uses the language of the first audio stream that has one; otherwise "eng".
std::string eventLanguage(const Service& s) {
  for (const ElementaryStream& e : s.streams)
    if (isAudio(e.kind) && !e.lang.empty()) return e.lang;
  return "eng";
}

}  // namespace

// Gives a fixed version from 1 to 29 for each table and extension. For example, a PAT with tsid 1
// gets 1 + 7 % 29 = 8.
unsigned tableVersion(unsigned tableId, unsigned extension) { return 1 + (tableId * 13 + extension * 7) % 29; }

// ---------------------------------------------------------------- PSI

std::vector<Bytes> patSections(const Transport& t) {
  std::vector<Bytes> entries;
  auto entry = [](unsigned number, unsigned pid) {
    ByteWriter w;
    // Each entry is 4 bytes, and 0xE000 sets the reserved bits above the 13-bit PID.
    w.u16(number), w.u16(0xE000 | pid);
    return w.data();
  };
  if (t.nit) entries.push_back(entry(0, kNitPid));
  for (const Service& s : t.services) entries.push_back(entry(s.sid, s.pmtPid));
  // No bytes precede the entries in a PAT body, and t.patSections forces a minimum number of
  // sections.
  auto split = splitEntries(entries, 0, kPsiBody, t.patSections);
  std::vector<Bytes> out;
  for (size_t i = 0; i < split.size(); ++i) {
    ByteWriter body;
    for (size_t e = split[i].first; e < split[i].second; ++e) body.bytes(entries[e]);
    out.push_back(longSection(0x00, t.tsid, tableVersion(0x00, t.tsid), static_cast<unsigned>(i),
                              static_cast<unsigned>(split.size() - 1), body.data()));
  }
  return out;
}

namespace {

// Builds a single PMT section. It throws rather than splitting when the body exceeds kPsiBody.
Bytes pmtSection(const Service& s) {
  std::vector<Bytes> programInfo;
  // The program-level CA descriptor is written only when the CA is not signalled per stream.
  if (s.caSystem && !s.caInStreams) programInfo.push_back(dr::ca(s.caSystem, s.ecmPid));
  ByteWriter body;
  body.u16(0xE000 | s.pcrPid);
  body.bytes(loop(programInfo));
  for (const ElementaryStream& e : s.streams) {
    std::vector<Bytes> d;
    if (e.componentTag >= 0) d.push_back(dr::streamIdentifier(static_cast<unsigned>(e.componentTag)));
    // Language descriptors go only on audio and video streams.
    if (!e.lang.empty() && (isAudio(e.kind) || isVideo(e.kind))) d.push_back(dr::language(e.lang, e.audioType));
    switch (e.kind) {
      case EsKind::ac3:
        d.push_back(dr::make(0x6A, {0x00}));
        break;
      case EsKind::eac3:
        d.push_back(dr::make(0x7A, {0x00}));
        break;
      case EsKind::teletext:
        d.push_back(dr::teletext(e.pages));
        break;
      case EsKind::subtitle:
        d.push_back(dr::subtitling(e.subtitles));
        break;
      case EsKind::data:
        d.push_back(dr::make(0x6F, {}));
        break;
      case EsKind::ssu:
        d.push_back(dr::make(0x66, {0x00, 0x0A}));
        break;
      default:
        break;
    }
    if (e.vbi) d.push_back(dr::vbiData());
    // The mosaic descriptor is attached only to the service's first stream, and only if that
    // stream is video.
    if (!s.mosaicCells.empty() && isVideo(e.kind) && &e == &s.streams.front()) {
      std::vector<std::tuple<unsigned, unsigned, unsigned>> cells;
      for (const Linkage& l : s.mosaicCells) cells.emplace_back(l.onid, l.tsid, l.sid);
      d.push_back(dr::mosaic(cells));
    }
    // With per-stream CA, every audio or video stream gets the CA descriptor, and so does any
    // stream flagged ca.
    if (s.caSystem && s.caInStreams && (e.ca || isAudio(e.kind) || isVideo(e.kind)))
      d.push_back(dr::ca(s.caSystem, s.ecmPid));
    body.u8(streamTypeOf(e.kind));
    body.u16(0xE000 | e.pid);
    body.bytes(loop(d));
  }
  if (body.size() > kPsiBody) throw std::runtime_error("PMT of service " + std::to_string(s.sid) + " too large");
  return longSection(0x02, s.sid, tableVersion(0x02, s.sid), 0, 0, body.data());
}

}  // namespace

// ---------------------------------------------------------------- NIT, SDT, BAT

std::vector<Bytes> nitSections(const Fixture& f, const Network& n, unsigned tableId, unsigned minSections) {
  // The update linkage is built once and used both in the network loop and in the entry of the
  // update transport.
  Bytes updateLinkage;
  if (n.updateOui) {
    ByteWriter priv;
    priv.u8(4);  // OUI_data_length: one entry of OUI and an empty selector
    priv.u24(n.updateOui), priv.u8(0);
    updateLinkage = dr::linkage(n.updateTransport, n.id, 0, 0x09, priv.data());
  }
  std::vector<Bytes> networkDescriptors = {dr::networkName(n.name)};
  if (!updateLinkage.empty()) networkDescriptors.push_back(updateLinkage);
  std::vector<Bytes> entries;
  for (const Transport& t : f.transports) {
    if (t.network != n.id) continue;
    // Every fixture transport on network n is described, not only the one being generated.
    std::vector<Bytes> d = {dr::delivery(t.delivery, f)};
    std::vector<std::pair<unsigned, unsigned>> list, lcns;
    for (const Service& s : t.services) {
      list.emplace_back(s.sid, s.type);
      if (s.lcn >= 0) lcns.emplace_back(s.sid, static_cast<unsigned>(s.lcn));
    }
    if (!list.empty()) d.push_back(dr::serviceList(list));
    // The LCN descriptor is always preceded by its private data specifier, and is sent only when
    // the network carries LCNs.
    if (n.lcn && !lcns.empty()) d.push_back(dr::privateDataSpecifier(0x28)), d.push_back(dr::logicalChannels(lcns));
    if (!updateLinkage.empty() && t.tsid == n.updateTransport) d.push_back(updateLinkage);
    ByteWriter w;
    w.u16(t.tsid), w.u16(n.id);
    w.bytes(loop(d));
    entries.push_back(w.data());
  }
  Bytes firstLoop = loop(networkDescriptors);
  // The first section's network loop and the 2-byte transport loop length come before the entries.
  auto split = splitEntries(entries, firstLoop.size() + 2, kPsiBody, minSections);
  std::vector<Bytes> out;
  for (size_t i = 0; i < split.size(); ++i) {
    ByteWriter body;
    // Only the first section carries the network descriptors; later ones have an empty loop.
    body.bytes(i == 0 ? firstLoop : loop({}));
    size_t len = 0;
    for (size_t e = split[i].first; e < split[i].second; ++e) len += entries[e].size();
    // The 0xF000 sets the reserved bits above the 12-bit transport loop length.
    body.u16(0xF000 | static_cast<unsigned>(len));
    for (size_t e = split[i].first; e < split[i].second; ++e) body.bytes(entries[e]);
    out.push_back(longSection(tableId, n.id, tableVersion(tableId, n.id), static_cast<unsigned>(i),
                              static_cast<unsigned>(split.size() - 1), body.data()));
  }
  return out;
}

std::vector<Bytes> sdtSections(const Transport& t, unsigned tableId, unsigned minSections) {
  std::vector<Bytes> entries;
  for (const Service& s : t.services) {
    // Services flagged with broken names get the overrun service descriptor instead of the normal
    // one.
    std::vector<Bytes> d = {s.brokenNames ? dr::overrunService(s.type, s.provider, s.name)
                                          : dr::service(s.type, s.provider, s.name)};
    if (s.vbiInSdt) d.push_back(dr::vbiData());
    ByteWriter w;
    w.u16(s.sid);
    bool schedule = t.eit && s.scheduleDays > 0, pf = t.eit && s.eitPf;
    // The low two bits are the EIT schedule and EIT present/following flags, and the reserved bits
    // above them are all set.
    w.u8(0xFC | (schedule << 1) | pf);
    Bytes l = loop(d);
    // Running status (3 bits) and free_CA replace the top nibble of the loop length's first byte,
    // keeping its low 4 length bits. running must fit in 3 bits.
    l[0] = static_cast<uint8_t>((s.running << 5) | (s.freeCa << 4) | (l[0] & 0x0F));
    w.bytes(l);
    entries.push_back(w.data());
  }
  // The original network id and one reserved byte, 3 bytes in all, precede the service entries.
  auto split = splitEntries(entries, 3, kPsiBody, minSections);
  std::vector<Bytes> out;
  for (size_t i = 0; i < split.size(); ++i) {
    ByteWriter body;
    body.u16(t.network), body.u8(0xFF);
    for (size_t e = split[i].first; e < split[i].second; ++e) body.bytes(entries[e]);
    out.push_back(longSection(tableId, t.tsid, tableVersion(tableId, t.tsid), static_cast<unsigned>(i),
                              static_cast<unsigned>(split.size() - 1), body.data()));
  }
  return out;
}

namespace {

// Builds one BAT section with a fixed bouquet name and bouquet id 1, listing this transport's
// services.
Bytes batSection(const Transport& t) {
  Text name;
  name.bytes = {'T', 'e', 's', 't', ' ', 'B', 'o', 'u', 'q', 'u', 'e', 't'};
  ByteWriter body;
  body.bytes(loop({dr::make(0x47, name.bytes)}));
  std::vector<std::pair<unsigned, unsigned>> list;
  for (const Service& s : t.services) list.emplace_back(s.sid, s.type);
  ByteWriter entry;
  entry.u16(t.tsid), entry.u16(t.network);
  entry.bytes(loop({dr::serviceList(list)}));
  body.u16(0xF000 | static_cast<unsigned>(entry.size()));
  body.bytes(entry.data());
  return longSection(0x4A, 0x0001, tableVersion(0x4A, 1), 0, 0, body.data());
}

}  // namespace

// ---------------------------------------------------------------- EIT

namespace {

std::vector<Bytes> eventDescriptors(const Fixture& f, const Service& s, const Event& e, bool present) {
  const Programme& p = f.programmes[e.programme];
  std::string lang = eventLanguage(s);
  std::vector<Bytes> d;
  if (!p.title.empty()) d.push_back(dr::shortEvent(lang, p.title, p.shortText));
  if (!p.extendedText.empty() || !p.items.empty())
    for (Bytes& x : dr::extendedEvent(lang, p.items, p.extendedText)) d.push_back(std::move(x));
  // The programme index, modulo 4, selects the component types, so programmes alternate between
  // four variants.
  unsigned variant = static_cast<unsigned>(e.programme % 4);
  for (const ElementaryStream& es : s.streams) {
    unsigned tag = es.componentTag >= 0 ? static_cast<unsigned>(es.componentTag) : 0;
    static const unsigned mpeg2Types[] = {0x01, 0x03, 0x09, 0x0D};
    static const unsigned h264Types[] = {0x01, 0x03, 0x0B, 0x0C};
    if (es.kind == EsKind::mpeg2video || es.kind == EsKind::mpeg1video)
      d.push_back(dr::component(1, mpeg2Types[variant], tag, lang));
    else if (es.kind == EsKind::h264)
      d.push_back(dr::component(5, h264Types[variant], tag, lang));
    else if (es.kind == EsKind::mpeg1audio || es.kind == EsKind::mpeg2audio)
      d.push_back(dr::component(2, variant + 1, tag, es.lang.empty() ? lang : es.lang));
    else if (es.kind == EsKind::subtitle && !es.subtitles.empty())
      d.push_back(dr::component(3, es.subtitles[0].type, tag, es.subtitles[0].lang));
  }
  if (p.genre) d.push_back(dr::content(p.genre));
  if (p.rating >= 0) d.push_back(dr::parentalRating(p.ratingCountry, static_cast<unsigned>(p.rating)));
  // The private linkage goes only on the present event of a service with a p/f linkage.
  if (present && s.pfLinkage) {
    d.push_back(dr::privateDataSpecifier(0x00000001));
    d.push_back(dr::linkage(s.pfLinkage->tsid, s.pfLinkage->onid, s.pfLinkage->sid, 0xD8, {}));
  }
  return d;
}

// Follows the DVB running status codes: 4 while base lies within the event, 1 for an event still
// to come and 0 for one that has ended.
unsigned runningStatus(const Event& e, int64_t base) {
  if (e.start <= base && base < e.start + e.duration) return 4;
  return e.start > base ? 1 : 0;
}

Bytes eventEntry(const Fixture& f, const Service& s, const Event& e, int64_t base, bool present) {
  ByteWriter w;
  w.u16(e.id);
  putUtcTime(w, e.start);
  putBcdDuration(w, e.duration);
  Bytes l = loop(eventDescriptors(f, s, e, present));
  // Packs running status and free_CA into the descriptor loop length the same way sdtSections
  // does.
  l[0] = static_cast<uint8_t>((runningStatus(e, base) << 5) | (s.freeCa << 4) | (l[0] & 0x0F));
  w.bytes(l);
  return w.data();
}

Bytes eitSection(unsigned tableId, const Transport& t, const Service& s, unsigned number, unsigned last,
                 unsigned segmentLast, unsigned lastTable, const std::vector<Bytes>& events) {
  ByteWriter body;
  body.u16(t.tsid), body.u16(t.network), body.u8(segmentLast), body.u8(lastTable);
  for (const Bytes& e : events) body.bytes(e);
  if (body.size() > kEitBody) throw std::runtime_error("EIT section too large");
  return longSection(tableId, s.sid, tableVersion(tableId, s.sid), number, last, body.data());
}

}  // namespace

// Always returns two sections, numbered 0 for present and 1 for following. Either may be empty,
// but a reader always finds both.
std::vector<Bytes> eitPf(const Fixture& f, const Transport& t, const Service& s, unsigned tableId, int64_t base,
                         const std::vector<Event>& events) {
  const size_t present = presentIndex(events, base);
  std::vector<Bytes> out;
  for (unsigned n = 0; n < 2; ++n) {
    std::vector<Bytes> entries;
    // A section is left empty when the service sends empty p/f or no event exists at that
    // position.
    if (!s.emptyPf && present + n < events.size())
      entries.push_back(eventEntry(f, s, events[present + n], base, n == 0));
    out.push_back(eitSection(tableId, t, s, n, 1, 1, tableId, entries));
  }
  return out;
}

std::vector<Bytes> eitSchedule(const Fixture& f, const Transport& t, const Service& s, unsigned firstTable,
                               int64_t base, const std::vector<Event>& events, unsigned days) {
  const int64_t day0 = dayStart(base);
  const unsigned segments = days * 8;
  std::vector<std::vector<Bytes>> bySegment(segments);
  for (const Event& e : events) {
    int64_t offset = e.start - day0;
    // Events past the last 3-hour segment are dropped, and events that started before base's day
    // go into segment 0.
    if (offset >= static_cast<int64_t>(segments) * 10800) continue;
    size_t seg = offset < 0 ? 0 : static_cast<size_t>(offset / 10800);
    bySegment[seg].push_back(eventEntry(f, s, e, base, false));
  }
  // With 32 segments per table, 5 days (40 segments) give lastTable = firstTable + 1.
  const unsigned lastTable = firstTable + (segments - 1) / 32;
  std::vector<Bytes> out;
  for (unsigned table = firstTable; table <= lastTable; ++table) {
    unsigned firstSeg = (table - firstTable) * 32, endSeg = std::min(segments, firstSeg + 32);
    // Split each segment into sections first; the table's last section number depends on all of them.
    std::vector<std::vector<std::pair<size_t, size_t>>> splits;
    for (unsigned seg = firstSeg; seg < endSeg; ++seg) {
      auto split = splitEntries(bySegment[seg], 6, kEitBody, 1);
      // A segment has 8 section numbers, so more than 8 sections cannot be numbered.
      if (split.size() > 8) throw std::runtime_error("too many events in a schedule segment");
      splits.push_back(split);
    }
    // For example, a table of 32 segments whose last segment splits into 2 sections gets 31 × 8 +
    // 2 - 1 = 249.
    unsigned lastSection = (endSeg - 1 - firstSeg) * 8 + static_cast<unsigned>(splits.back().size()) - 1;
    for (unsigned seg = firstSeg; seg < endSeg; ++seg) {
      const auto& split = splits[seg - firstSeg];
      // Each segment's sections start at a multiple of 8, which leaves gaps in the numbering where
      // a segment has fewer sections.
      unsigned base8 = (seg - firstSeg) * 8;
      for (size_t i = 0; i < split.size(); ++i) {
        std::vector<Bytes> entries(bySegment[seg].begin() + static_cast<long>(split[i].first),
                                   bySegment[seg].begin() + static_cast<long>(split[i].second));
        out.push_back(eitSection(table, t, s, base8 + static_cast<unsigned>(i), lastSection,
                                 base8 + static_cast<unsigned>(split.size()) - 1, lastTable, entries));
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------- time tables

Bytes tdtSection(int64_t now) {
  ByteWriter w;
  // This is a short section with a fixed length of 5 bytes and no CRC.
  w.u8(0x70), w.u16(0x7005);
  putUtcTime(w, now);
  return w.data();
}

Bytes totSection(const Transport& t, int64_t now) {
  ByteWriter w;
  w.u8(0x73), w.u16(0x7000);
  putUtcTime(w, now);
  w.bytes(loop({dr::localTimeOffset(t.totCountry, t.totRegion, t.totOffsetMinutes, now)}));
  // The length is patched after the descriptors are written. It counts the bytes after the 3-byte
  // header, plus the CRC appended next.
  w.patchLength12(1, static_cast<unsigned>(w.size() - 3 + 4));
  w.u32(crc32Mpeg(w.data().data(), w.size()));
  return w.data();
}

// Builds a short section with a 16-byte body that changes with counter, so successive messages
// differ.
Bytes caMessage(unsigned tableId, unsigned counter) {
  ByteWriter w;
  w.u8(tableId), w.u16(0x7000 | 16);
  for (unsigned i = 0; i < 16; ++i) w.u8((counter * 16 + i) & 0xFF);
  return w.data();
}

// ---------------------------------------------------------------- whole tables of a transport

PsiTables psiTables(const Fixture& f, const Transport& t) {
  PsiTables out;
  out.pat = patSections(t);
  for (const Service& s : t.services)
    if (!s.pmtMissing) out.pmts[s.pmtPid].push_back(pmtSection(s));
  bool anyCa = t.emmPid != 0;
  for (const Service& s : t.services) anyCa = anyCa || s.caSystem;
  if (anyCa) {
    ByteWriter body;
    if (t.emmPid) body.bytes(dr::ca(t.caSystem ? t.caSystem : 0x0B00, t.emmPid));
    out.cat.push_back(longSection(0x01, 0xFFFF, tableVersion(0x01, 0xFFFF), 0, 0, body.data()));
  }
  if (t.nit) {
    out.nit = nitSections(f, *f.network(t.network), 0x40, t.nitSections);
    if (t.nitOther)
      for (Bytes& x : nitSections(f, *f.network(t.nitOther), 0x41, 1)) out.nit.push_back(std::move(x));
  }
  if (t.sdt) {
    out.sdt = sdtSections(t, 0x42, t.sdtSections);
    if (t.otherTransport)
      for (Bytes& x : sdtSections(*f.transport(t.network, t.otherTransport), 0x46, 1)) out.sdt.push_back(std::move(x));
    // The BAT travels in the SDT list, so it is sent only when the transport sends an SDT.
    if (t.bat) out.sdt.push_back(batSection(t));
  }
  return out;
}

// Services and streams with half 0 belong to both halves. In half 2, a service with a second name
// is renamed.
Transport halfOf(const Transport& t, unsigned half) {
  Transport v = t;
  v.services.clear();
  for (Service s : t.services) {
    if (s.half && s.half != half) continue;
    if (half == 2 && !s.secondName.empty()) s.name = s.secondName;
    std::vector<ElementaryStream> streams;
    for (const ElementaryStream& e : s.streams)
      if (!e.half || e.half == half) streams.push_back(e);
    s.streams = streams;
    v.services.push_back(s);
  }
  return v;
}

namespace {

Bytes nextVersion(Bytes s) {
  // The version occupies bits 1 to 5 of byte 5 and wraps modulo 32. The CRC is recomputed over
  // everything except the last 4 bytes.
  const unsigned version = ((s[5] >> 1) + 1) & 0x1F;
  s[5] = static_cast<uint8_t>((s[5] & 0xC1) | ((version & 0x1F) << 1));
  uint32_t crc = crc32Mpeg(s.data(), s.size() - 4);
  for (int i = 0; i < 4; ++i) s[s.size() - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return s;
}

}  // namespace

void bumpChanged(std::vector<Bytes>& now, const std::vector<Bytes>& before, bool always) {
  // A table is identified by its table id and 16-bit extension, which are bytes 3 and 4.
  auto key = [](const Bytes& s) { return (s[0] << 16) | (s[3] << 8) | s[4]; };
  auto count = [&](const std::vector<Bytes>& list, unsigned k) {
    return std::count_if(list.begin(), list.end(), [&](const Bytes& x) { return key(x) == static_cast<int>(k); });
  };
  std::set<int> changed;
  for (const Bytes& n : now) {
    bool same = std::find(before.begin(), before.end(), n) != before.end();
    // A table changes when always is set, when any of its sections is new, or when its section
    // count differs from before. Tables that exist only in before are ignored.
    if (always || !same || count(now, key(n)) != count(before, key(n))) changed.insert(key(n));
  }
  // Every section of a changed table gets the new version, so its sections always share one
  // version.
  for (Bytes& n : now)
    if (changed.count(key(n))) n = nextVersion(n);
}

}  // namespace streamgen
