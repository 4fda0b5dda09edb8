/*
 * Builds the byte forms of DVB descriptors, long-form PSI/SI sections and their helpers. Every
 * descriptor builder in `dr` assembles a body with `ByteWriter` and hands it to `make`, which adds
 * tag and length and throws when the body passes 255 bytes. `loop` joins descriptors under a
 * 12-bit length, `splitEntries` decides which entries share a section, and `longSection` frames
 * each section body with header and CRC. Date arithmetic finds the next last-Sunday daylight
 * change, which feeds the local time offset descriptor.
 */
#include "tables.h"

#include <cstdio>
#include <map>
#include <stdexcept>

namespace streamgen {

namespace {
// Writes one length byte and at most `max` bytes; longer text is cut, so a 300-byte name with
// `max` 120 is written as length 120 and its first 120 bytes.
void appendText(ByteWriter& w, const Text& t, size_t max = 255) {
  size_t n = std::min(t.bytes.size(), max);
  w.u8(static_cast<unsigned>(n));
  w.data().insert(w.data().end(), t.bytes.begin(), t.bytes.begin() + static_cast<long>(n));
}
// Always exactly three bytes: a shorter code is padded with spaces and anything past the third
// character is dropped.
void appendLang(ByteWriter& w, const std::string& lang) {
  for (size_t i = 0; i < 3; ++i) w.u8(i < lang.size() ? static_cast<uint8_t>(lang[i]) : ' ');
}
}  // namespace

namespace dr {

// The length field is a single byte, so a body over 255 bytes cannot be framed and is rejected
// with the tag in the message.
Bytes make(unsigned tag, const Bytes& body) {
  if (body.size() > 255) {
    char what[48];
    std::snprintf(what, sizeof what, "descriptor 0x%02X too long", tag);
    throw std::runtime_error(what);
  }
  Bytes d{static_cast<uint8_t>(tag), static_cast<uint8_t>(body.size())};
  d.insert(d.end(), body.begin(), body.end());
  return d;
}

Bytes language(const std::string& lang, unsigned audioType) {
  ByteWriter w;
  appendLang(w, lang);
  w.u8(audioType);
  return make(0x0A, w.data());
}

Bytes ca(unsigned system, unsigned pid) {
  ByteWriter w;
  w.u16(system);
  // The top three bits of the PID field are reserved and set to 1.
  w.u16(0xE000 | pid);
  return make(0x09, w.data());
}

Bytes streamIdentifier(unsigned tag) { return make(0x52, {static_cast<uint8_t>(tag)}); }

Bytes teletext(const std::vector<TeletextPage>& pages) {
  ByteWriter w;
  for (const TeletextPage& p : pages) {
    appendLang(w, p.lang);
    // Page 899 gives magazine 0, page 100 gives magazine 1; the low two digits go out as BCD, so
    // page 888 ends in the byte 0x88.
    unsigned magazine = p.page / 100 % 8;  // magazine 8 is coded 0
    w.u8((p.type << 3) | magazine);
    w.u8(toBcd(p.page % 100));
  }
  return make(0x56, w.data());
}

Bytes subtitling(const std::vector<SubtitleEntry>& entries) {
  ByteWriter w;
  for (const SubtitleEntry& s : entries) {
    appendLang(w, s.lang);
    w.u8(s.type);
    w.u16(s.composition);
    w.u16(s.ancillary);
  }
  return make(0x59, w.data());
}

Bytes vbiData() {
  // data_service_id 4 (VPS), one line: field parity 1, line offset 16.
  return make(0x45, {0x04, 0x01, 0xF0});
}

Bytes networkName(const Text& name) { return make(0x40, name.bytes); }

// Each entry takes three bytes: a 16-bit service id and an 8-bit service type.
Bytes serviceList(const std::vector<std::pair<unsigned, unsigned>>& s) {
  ByteWriter w;
  for (auto [sid, type] : s) w.u16(sid), w.u8(type);
  return make(0x41, w.data());
}

Bytes delivery(const Delivery& d, const Fixture& f) {
  ByteWriter w;
  switch (d.kind) {
    case DeliveryKind::satellite: {
      const Satellite* sat = f.satellite(d.satellite);
      // An unknown satellite gets position 0, which the flag below codes as east.
      int pos = sat ? sat->position : 0;
      // For example, 11778000 kHz becomes 1177800, whose BCD reads 011.77800 GHz.
      w.u32(toBcd(d.frequencyKhz / 10));  // GHz with 5 decimals = 10 kHz units
      w.u16(toBcd(static_cast<uint32_t>(pos < 0 ? -pos : pos)));
      // Any polarisation letter other than H, V or L is coded 3.
      unsigned pol = d.polarisation == 'H' ? 0 : d.polarisation == 'V' ? 1 : d.polarisation == 'L' ? 2 : 3;
      // Only "8PSK" marks DVB-S2 with modulation type 2; everything else is coded as DVB-S QPSK.
      bool s2 = d.modulation == "8PSK";
      unsigned modType = s2 ? 2 : 1;
      // west_east, polarization, roll_off (00 for DVB-S), modulation_system, modulation_type
      w.u8(((pos >= 0) << 7) | (pol << 5) | (0 << 3) | (s2 << 2) | modType);
      // For example, 27500 ksym/s becomes 275000, whose BCD reads 027.5000 Msym/s; it is shifted
      // up to leave the low nibble for the FEC code.
      uint32_t sr = toBcd(d.symbolRate * 10);  // Msym/s with 4 decimals = 100 sym/s units
      w.u32((sr << 4) | fecCode(d.fec));
      return make(0x43, w.data());
    }
    case DeliveryKind::cable: {
      // For example, 346000 kHz becomes 3460000, whose BCD reads 0346.0000 MHz.
      w.u32(toBcd(d.frequencyKhz * 10));  // MHz with 4 decimals = 100 Hz units
      w.u16(0xFFF0 | 2);                  // reserved, FEC_outer RS(204/188)
      w.u8(cableModulationCode(d.modulation));
      uint32_t sr = toBcd(d.symbolRate * 10);
      // An empty FEC string is coded 15; an unrecognised one comes back from `fecCode` as 0.
      w.u32((sr << 4) | (d.fec.empty() ? 15 : fecCode(d.fec)));
      return make(0x44, w.data());
    }
    case DeliveryKind::terrestrial: {
      // Plain binary rather than BCD: 474000 kHz becomes 47400000.
      w.u32(d.frequencyKhz * 100);  // 10 Hz units
      // bandwidth, priority 1, time slicing and MPE-FEC not used, reserved
      w.u8((d.bandwidthCode << 5) | 0x10 | 0x08 | 0x04 | 0x03);
      static const std::map<std::string, unsigned> rates = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};
      auto rate = rates.find(d.fec);
      // An unrecognised rate falls back to code 1, the 2/3 rate.
      unsigned hp = rate == rates.end() ? 1 : rate->second;
      w.u8((terrestrialConstellationCode(d.modulation) << 6) | ((d.hierarchy & 7) << 3) | hp);
      static const std::map<std::string, unsigned> guards = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
      // An unrecognised guard interval gives 0 (1/32); any mode other than "2k" or "4k" is coded
      // 1.
      unsigned guard = guards.count(d.guard) ? guards.at(d.guard) : 0;
      unsigned mode = d.mode == "2k" ? 0 : d.mode == "4k" ? 2 : 1;
      w.u8((hp << 5) | (guard << 3) | (mode << 1) | 0);  // LP rate = HP rate, no other frequencies
      w.u32(0xFFFFFFFF);
      return make(0x5A, w.data());
    }
  }
  return {};
}

Bytes linkage(unsigned tsid, unsigned onid, unsigned sid, unsigned type, const Bytes& priv) {
  ByteWriter w;
  w.u16(tsid), w.u16(onid), w.u16(sid), w.u8(type);
  w.bytes(priv);
  return make(0x4A, w.data());
}

Bytes privateDataSpecifier(uint32_t value) {
  ByteWriter w;
  w.u32(value);
  return make(0x5F, w.data());
}

Bytes logicalChannels(const std::vector<std::pair<unsigned, unsigned>>& lcn) {
  ByteWriter w;
  // The top bit is the visible flag and the next five bits are reserved ones; only the low 10 bits
  // of the channel number are kept, so 1025 becomes 1.
  for (auto [sid, number] : lcn) w.u16(sid), w.u16(0x8000 | 0x7C00 | (number & 0x3FF));  // visible
  return make(0x83, w.data());
}

Bytes service(unsigned type, const Text& provider, const Text& name) {
  ByteWriter w;
  w.u8(type);
  appendText(w, provider, 120);
  appendText(w, name, 120);
  return make(0x48, w.data());
}

// Same layout as `service`, but both length bytes are fixed at 0xF0 and the texts are written
// uncut.
Bytes overrunService(unsigned type, const Text& provider, const Text& name) {
  ByteWriter w;
  w.u8(type);
  w.u8(0xF0);  // provider_name_length far beyond the descriptor
  w.bytes(provider.bytes);
  w.u8(0xF0);
  w.bytes(name.bytes);
  return make(0x48, w.data());
}

Bytes mosaic(const std::vector<std::tuple<unsigned, unsigned, unsigned>>& cells) {
  const unsigned side = cells.size() <= 1 ? 1 : cells.size() <= 4 ? 2 : cells.size() <= 9 ? 3 : 4;
  ByteWriter w;
  // For example, three cells give side 2 and the byte 0x99.
  w.u8(0x80 | ((side - 1) << 4) | 0x08 | (side - 1));  // entry point, horizontal and vertical cells
  for (unsigned i = 0; i < cells.size(); ++i) {
    auto [onid, tsid, sid] = cells[i];
    // The cell index sits in the top six bits; the reserved bits between are set to 1.
    w.u16((i << 10) | 0x03F8 | 1);  // logical cell i, presentation: video
    w.u8(1);                        // one elementary cell
    w.u8(0xC0 | i);
    w.u8(0x02);  // cell linkage: a service
    w.u16(onid), w.u16(tsid), w.u16(sid);
  }
  return make(0x51, w.data());
}

Bytes shortEvent(const std::string& lang, const Text& name, const Text& text) {
  ByteWriter w;
  appendLang(w, lang);
  appendText(w, name, 120);
  // The caps keep the body within 255 bytes: 3 language bytes, 1 + 120 for the name and 1 + 128
  // for the text add up to 253.
  appendText(w, text, 248 - std::min<size_t>(name.bytes.size(), 120));
  return make(0x4D, w.data());
}

std::vector<Bytes> extendedEvent(const std::string& lang, const std::vector<std::pair<Text, Text>>& items,
                                 const Text& text) {
  // Items go in the first descriptor; the text is cut into pieces that fill the rest. A character-table
  // selector is repeated at the start of each piece so that every piece decodes on its own.
  Bytes selector;
  Bytes body = text.bytes;
  // A first byte below 0x20 is taken as a character-table selector: 0x10 introduces a three-byte
  // selector, any other value a one-byte one.
  if (!body.empty() && body[0] < 0x20) {
    size_t n = body[0] == 0x10 ? 3 : 1;
    selector.assign(body.begin(), body.begin() + static_cast<long>(std::min(n, body.size())));
    body.erase(body.begin(), body.begin() + static_cast<long>(selector.size()));
  }
  ByteWriter itemBytes;
  for (const auto& [name, value] : items) appendText(itemBytes, name, 60), appendText(itemBytes, value, 60);
  std::vector<Bytes> pieces;
  size_t pos = 0;
  bool first = true;
  // A do-while so that empty text still yields one descriptor, carrying the items.
  do {
    // The six bytes are the number byte, the language code and the two length bytes; the items
    // only take room in the first descriptor.
    size_t room = 255 - 6 - (first ? itemBytes.size() : 0) - selector.size();
    size_t n = std::min(room, body.size() - pos);
    Bytes piece = selector;
    piece.insert(piece.end(), body.begin() + static_cast<long>(pos), body.begin() + static_cast<long>(pos + n));
    pieces.push_back(piece);
    pos += n;
    first = false;
  } while (pos < body.size());
  std::vector<Bytes> out;
  unsigned last = static_cast<unsigned>(pieces.size() - 1);
  for (unsigned i = 0; i < pieces.size(); ++i) {
    ByteWriter w;
    // The descriptor number goes in the high nibble and the last number in the low one.
    w.u8((i << 4) | last);
    appendLang(w, lang);
    const Bytes& its = i == 0 ? itemBytes.data() : Bytes{};
    w.u8(static_cast<unsigned>(its.size()));
    w.bytes(its);
    w.u8(static_cast<unsigned>(pieces[i].size()));
    w.bytes(pieces[i]);
    out.push_back(make(0x4E, w.data()));
  }
  return out;
}

Bytes component(unsigned content, unsigned type, unsigned tag, const std::string& lang) {
  ByteWriter w;
  w.u8(0xF0 | content), w.u8(type), w.u8(tag);
  appendLang(w, lang);
  return make(0x50, w.data());
}

// The byte holds the two content nibbles; the user byte is 0.
Bytes content(unsigned nibbles) { return make(0x54, {static_cast<uint8_t>(nibbles), 0x00}); }

Bytes parentalRating(const std::string& country, unsigned rating) {
  ByteWriter w;
  appendLang(w, country);
  w.u8(rating);
  return make(0x55, w.data());
}

Bytes localTimeOffset(const std::string& country, unsigned region, int minutes, int64_t now) {
  ByteWriter w;
  appendLang(w, country);
  const LocalOffsets o = seasonalOffsets(minutes, now);
  // The region id fills bits 7 to 2, bit 1 is reserved, and bit 0 is set when the offset is
  // negative.
  w.u8((region << 2) | 0x02 | (o.current < 0 ? 1 : 0));
  auto offset = [&](int m) {
    unsigned a = static_cast<unsigned>(m < 0 ? -m : m);
    // Hours and minutes in BCD: -90 minutes becomes 0x0130, with its sign carried only by the
    // polarity bit.
    w.u16((toBcd(a / 60) << 8) | toBcd(a % 60));
  };
  offset(o.current);
  putUtcTime(w, o.changeAt);
  offset(o.next);
  return make(0x58, w.data());
}

}  // namespace dr

namespace {
// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting Jan and Feb with the previous year puts the leap day last; 1970-01-01 traces to
  // 719468 before the shift, giving 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
int64_t lastSundayAt1(int64_t year, unsigned month) {
  int64_t day = daysFromCivil(year, month, 31);  // March and October have 31 days
  // Day 0 gives weekday 4, Thursday.
  int64_t weekday = ((day % 7) + 7 + 4) % 7;     // 1970-01-01 was a Thursday (4); 0 = Sunday
  // Stepping back from the 31st by its weekday lands on the last Sunday of the month; the change
  // is at 01:00 UTC.
  return (day - weekday) * 86400 + 3600;
}
}  // namespace

DaylightChange nextDaylightChange(int64_t now) {
  // 31556952 is the number of seconds in an average Gregorian year of 365.2425 days.
  int64_t year = 1970 + now / 31556952 - 1;  // a year early; the loop finds the right one
  for (;; ++year) {
    // Whichever change comes first after `now` wins: spring adds 60 minutes, autumn takes 60 away.
    if (lastSundayAt1(year, 3) > now) return {lastSundayAt1(year, 3), 60};
    if (lastSundayAt1(year, 10) > now) return {lastSundayAt1(year, 10), -60};
  }
}

LocalOffsets seasonalOffsets(int standardMinutes, int64_t now) {
  const DaylightChange change = nextDaylightChange(now);
  // A coming autumn change means summer time now: standard 60 in July gives current 120 and next
  // 60.
  const int current = change.minutes < 0 ? standardMinutes + 60 : standardMinutes;  // summer before autumn
  return {current, change.at, current + change.minutes};
}

unsigned fecCode(const std::string& fec) {
  static const std::map<std::string, unsigned> codes = {{"1/2", 1}, {"2/3", 2}, {"3/4", 3}, {"5/6", 4},  {"7/8", 5},
                                                        {"8/9", 6}, {"3/5", 7}, {"4/5", 8}, {"9/10", 9}, {"none", 15}};
  auto it = codes.find(fec);
  // Unrecognised strings give 0.
  return it == codes.end() ? 0 : it->second;
}

unsigned cableModulationCode(const std::string& m) {
  static const std::map<std::string, unsigned> codes = {
      {"16QAM", 1}, {"32QAM", 2}, {"64QAM", 3}, {"128QAM", 4}, {"256QAM", 5}};
  auto it = codes.find(m);
  return it == codes.end() ? 0 : it->second;
}

unsigned terrestrialConstellationCode(const std::string& m) {
  if (m == "QPSK") return 0;
  if (m == "16QAM") return 1;
  if (m == "64QAM") return 2;
  // Any other constellation is coded 3.
  return 3;
}

Bytes longSection(unsigned tableId, unsigned extension, unsigned version, unsigned number, unsigned last,
                  const Bytes& body) {
  ByteWriter w;
  w.u8(tableId);
  // section_syntax_indicator 1, then '0' for the tables of ISO/IEC 13818-1 and reserved_future_use 1
  // for the DVB tables, reserved bits 1; the length is patched below.
  w.u16(tableId < 0x40 ? 0xB000 : 0xF000);
  w.u16(extension);
  // Only the low five bits of the version are kept, so 32 wraps to 0.
  w.u8(0xC0 | ((version & 0x1F) << 1) | 1);  // current_next_indicator 1
  w.u8(number), w.u8(last);
  w.bytes(body);
  // The section length counts the bytes after the length field plus the four CRC bytes still to
  // come; it must be patched before the CRC, because the CRC covers it.
  w.patchLength12(1, static_cast<unsigned>(w.size() - 3 + 4));
  uint32_t crc = crc32Mpeg(w.data().data(), w.size());
  w.u32(crc);
  return w.data();
}

std::vector<std::pair<size_t, size_t>> splitEntries(const std::vector<Bytes>& entries, size_t prefixSize,
                                                    size_t maxBody, unsigned minSections) {
  size_t total = 0;
  for (const Bytes& e : entries) total += e.size();
  // Aim for an even spread when more sections are wanted than the size needs.
  size_t target = minSections > 1 ? (total + minSections - 1) / minSections : maxBody;
  std::vector<std::pair<size_t, size_t>> out;
  size_t first = 0, used = prefixSize;
  for (size_t i = 0; i < entries.size(); ++i) {
    // An entry that cannot fit even in a section of its own is an error rather than a cut.
    if (prefixSize + entries[i].size() > maxBody) throw std::runtime_error("table entry too large for a section");
    bool full = used + entries[i].size() > maxBody || (used - prefixSize >= target && i > first);
    // A section closes when the next entry would overflow it, or when it has reached the target
    // and holds at least one entry; at most 255 ranges are closed here, so any later entries go
    // into the final range.
    if (full && out.size() + 1 < 256) {
      out.emplace_back(first, i);
      first = i, used = prefixSize;
    }
    used += entries[i].size();
  }
  out.emplace_back(first, entries.size());
  while (out.size() < minSections) out.emplace_back(entries.size(), entries.size());  // empty sections
  return out;
}

Bytes loop(const std::vector<Bytes>& descriptors) {
  ByteWriter w;
  size_t n = 0;
  for (const Bytes& d : descriptors) n += d.size();
  // The four top bits are reserved ones above the 12-bit loop length.
  w.u16(0xF000 | static_cast<unsigned>(n));
  for (const Bytes& d : descriptors) w.bytes(d);
  return w.data();
}

}  // namespace streamgen
