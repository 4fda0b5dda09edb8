/*
 * Each builder returns the bytes of one piece, and pieces compose from the inside out. desc wraps
 * a body in a tag and a one-byte length, and loop prefixes a 12-bit length. The section builders
 * lay out their fields and descriptor loops, then hand the body to makeSection with a table id, an
 * id, a version and section numbers. Descriptor builders feed Stream, SdtEntry and NitEntry, which
 * pmt, sdt and nit turn into loops, and operator+ joins descriptors into one loop body.
 */
#pragma once
// Builders of the tables a scan reads: PAT, PMT, SDT and NIT sections and their descriptors.
#include <cstdint>
#include <string>
#include <vector>

#include "unit/si/ts_build.h"

namespace scantest {

// Big-endian: 0x1FF is pushed as 01 FF, and bits above 16 are dropped.
inline void u16(Bytes& b, int v) { b.insert(b.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }
inline void add(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline Bytes operator+(Bytes a, const Bytes& b) {
  add(a, b);
  return a;
}
inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes desc(uint8_t tag, const Bytes& body) {
  // The body length is kept in one byte, so bodies must stay under 256 bytes.
  Bytes d = {tag, static_cast<uint8_t>(body.size())};
  add(d, body);
  return d;
}
// A loop: 12-bit length (top four bits set) and the bytes.
inline Bytes loop(const Bytes& body) {
  // A 6-byte body gives F0 06; a 0x123-byte body gives F1 23.
  Bytes b = {static_cast<uint8_t>(0xF0 | (body.size() >> 8)), static_cast<uint8_t>(body.size())};
  add(b, body);
  return b;
}

// deu gives 0A 04 d e u 00: the code plus one zero byte.
inline Bytes language(const std::string& code) { return desc(0x0A, text(code + std::string(1, '\0'))); }
inline Bytes ca(int pid = 0x1F0) {
  // The PID fills 13 bits behind three set bits: 0x1F0 gives E1 F0.
  return desc(0x09, {0x0B, 0x00, static_cast<uint8_t>(0xE0 | (pid >> 8)), uint8_t(pid)});
}
// Teletext entries: language, type, magazine, BCD page.
inline Bytes teletext(std::vector<std::tuple<std::string, int, int, int>> pages) {
  Bytes b;
  for (auto& [lang, type, magazine, page] : pages) {
    add(b, text(lang));
    // Type 2 in magazine 0 packs to 0x10. The page byte is written as given, so BCD pages are
    // passed as 0x88, not 88.
    b.push_back(static_cast<uint8_t>((type << 3) | magazine));
    b.push_back(static_cast<uint8_t>(page));
  }
  return desc(0x56, b);
}
// Subtitling entries: language, type, composition page, ancillary page.
inline Bytes subtitling(std::vector<std::tuple<std::string, int, int, int>> entries) {
  Bytes b;
  for (auto& [lang, type, composition, ancillary] : entries) {
    add(b, text(lang));
    b.push_back(static_cast<uint8_t>(type));
    // Eight bytes per entry: three of language, one of type, and two each for the two pages.
    u16(b, composition), u16(b, ancillary);
  }
  return desc(0x59, b);
}
inline Bytes vbi(std::vector<int> ids) {
  Bytes b;
  // Three bytes per id: the id, then 1, then 0xFF.
  for (int id : ids) b.insert(b.end(), {static_cast<uint8_t>(id), 1, 0xFF});
  return desc(0x45, b);
}
inline Bytes service(int type, const std::string& provider, const Bytes& name) {
  Bytes b = {static_cast<uint8_t>(type), static_cast<uint8_t>(provider.size())};
  add(b, text(provider));
  b.push_back(static_cast<uint8_t>(name.size()));
  add(b, name);
  return desc(0x48, b);
}
// The provider is always Test, and the name is taken as raw bytes.
inline Bytes service(int type, const std::string& name) { return service(type, "Test", text(name)); }

inline Bytes pat(int tsid, std::vector<std::pair<int, int>> programs, uint8_t version = 0) {
  Bytes b;
  for (auto [number, pid] : programs) u16(b, number), u16(b, 0xE000 | pid);
  return makeSection(0x00, static_cast<uint16_t>(tsid), version, 0, 0, b);
}

struct Stream {
  int type;
  int pid;
  Bytes descriptors;
};
inline Bytes pmt(int program, int pcr, const std::vector<Stream>& streams, const Bytes& programInfo = {},
                 uint8_t version = 0) {
  Bytes b;
  u16(b, 0xE000 | pcr);
  add(b, loop(programInfo));
  for (const Stream& s : streams) {
    b.push_back(static_cast<uint8_t>(s.type));
    u16(b, 0xE000 | s.pid);
    add(b, loop(s.descriptors));
  }
  return makeSection(0x02, static_cast<uint16_t>(program), version, 0, 0, b);
}

struct SdtEntry {
  int serviceId;
  Bytes descriptors;
  bool freeCa = false;
  bool eitPf = true;
};
inline Bytes sdt(int tsid, int onid, const std::vector<SdtEntry>& services, uint8_t number = 0, uint8_t last = 0) {
  Bytes b;
  u16(b, onid);
  b.push_back(0xFF);
  for (const SdtEntry& s : services) {
    u16(b, s.serviceId);
    b.push_back(static_cast<uint8_t>(0xFC | (s.eitPf ? 1 : 0)));
    Bytes l = loop(s.descriptors);
    // The loop's top nibble is rewritten to 0x80, plus 0x10 when freeCa is set, keeping only the
    // low four length bits that loop wrote.
    l[0] = static_cast<uint8_t>(0x80 | (s.freeCa ? 0x10 : 0) | (l[0] & 0x0F));
    add(b, l);
  }
  return makeSection(0x42, static_cast<uint16_t>(tsid), 0, number, last, b);
}

struct NitEntry {
  int tsid;
  int onid;
  Bytes descriptors;
};
inline Bytes nit(int networkId, const std::vector<NitEntry>& transports, const Bytes& networkDescriptors = {},
                 uint8_t number = 0, uint8_t last = 0, uint8_t version = 0) {
  // The network descriptor loop comes first, then one loop wrapping every transport, each
  // transport with its own descriptor loop.
  Bytes b = loop(networkDescriptors), entries;
  for (const NitEntry& t : transports) {
    u16(entries, t.tsid), u16(entries, t.onid);
    add(entries, loop(t.descriptors));
  }
  add(b, loop(entries));
  return makeSection(0x40, static_cast<uint16_t>(networkId), version, number, last, b);
}
inline Bytes serviceList(std::vector<std::pair<int, int>> services) {
  Bytes b;
  for (auto [sid, type] : services) u16(b, sid), b.push_back(static_cast<uint8_t>(type));
  return desc(0x41, b);
}
inline Bytes lcns(std::vector<std::pair<int, int>> numbers) {
  Bytes b;
  // Numbers above 1023 run into the 0xFC00 bits, which is why callers mask them.
  for (auto [sid, lcn] : numbers) u16(b, sid), u16(b, 0xFC00 | lcn);
  return desc(0x83, b);
}
// A string of decimal digits as BCD, two to a byte (an odd last digit in the high nibble).
inline Bytes bcd(const std::string& digits) {
  Bytes b;
  for (size_t i = 0; i < digits.size(); i += 2)
    b.push_back(static_cast<uint8_t>(((digits[i] - '0') << 4) | (i + 1 < digits.size() ? digits[i + 1] - '0' : 0)));
  return b;
}
// Cable delivery: frequency and symbol rate written as BCD digit strings ("04590000", "0069000").
inline Bytes cable(const std::string& frequency, int modulation, const std::string& symbolRate) {
  Bytes b = bcd(frequency);
  // The frequency bytes are followed by 0xFF, 0xF2 and the modulation byte.
  b.insert(b.end(), {0xFF, 0xF2, static_cast<uint8_t>(modulation)});
  // 0069000 with 5 appended gives 00 69 00 05.
  Bytes rate = bcd(symbolRate + "5");  // FEC inner 5 in the last nibble
  add(b, rate);
  return desc(0x44, b);
}
// Satellite delivery: frequency (10 kHz units) and symbol rate (100 sym/s) as BCD digit strings, the
// polarization code (0 H, 1 V, 2 L, 3 R) and the FEC_inner code.
inline Bytes satelliteDelivery(const std::string& frequency, int polarization, const std::string& symbolRate, int fec) {
  Bytes b = bcd(frequency);
  // Polarization 1 gives a byte of 0xA1.
  b.insert(b.end(), {0x01, 0x92, static_cast<uint8_t>(0x80 | (polarization << 5) | 0x01)});  // 19.2E, QPSK
  Bytes rate = bcd(symbolRate + "0");
  // With rate 0220000 and fec 4 the bytes become 02 20 00 04.
  rate.back() = static_cast<uint8_t>((rate.back() & 0xF0) | fec);
  add(b, rate);
  return desc(0x43, b);
}
inline Bytes terrestrial(uint32_t tenHertz, int bandwidth, int constellation, int hierarchy) {
  // The frequency is written as four big-endian bytes. Bandwidth goes into the top three bits of
  // the next byte, and constellation and hierarchy into the byte after.
  Bytes b = {static_cast<uint8_t>(tenHertz >> 24),
             static_cast<uint8_t>(tenHertz >> 16),
             static_cast<uint8_t>(tenHertz >> 8),
             static_cast<uint8_t>(tenHertz),
             static_cast<uint8_t>((bandwidth << 5) | 0x1F),
             static_cast<uint8_t>((constellation << 6) | (hierarchy << 3) | 1),
             0x00,
             0xFF,
             0xFF,
             0xFF,
             0xFF};
  return desc(0x5A, b);
}
// A system-software-update linkage to (onid, tsid) with one OUI entry.
inline Bytes updateLinkage(int onid, int tsid, uint32_t oui) {
  Bytes b;
  u16(b, tsid), u16(b, onid), u16(b, 0);
  // 0x09 is the linkage type byte. The 4 is the OUI data length, covering the three OUI bytes and
  // the final zero selector length.
  b.insert(b.end(),
           {0x09, 4, static_cast<uint8_t>(oui >> 16), static_cast<uint8_t>(oui >> 8), static_cast<uint8_t>(oui), 0});
  return desc(0x4A, b);
}

}  // namespace scantest
