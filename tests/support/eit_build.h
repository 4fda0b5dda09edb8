/*
 * Every helper returns a byte vector built up from smaller ones. `descriptor` wraps a tag and a
 * one-byte length around a body, and the short event, extended event, content, rating and
 * component builders all pass through it. `eventBytes` lays out one event with its descriptor
 * loop. `section` joins events, and `sectionOf` adds the header and CRC. Lengths are cast to
 * `uint8_t`, so a body over 255 bytes wraps.
 */
#pragma once
// Builds EIT sections and event descriptors for the EPG tests, fuzz seeds and benchmarks.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/demux/section_crc.h"
#include "runtime/time/mjd.h"

namespace eit {

using Bytes = std::vector<uint8_t>;

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Packs two decimal digits into nibbles, so 45 becomes 0x45; only values 0 to 99 fit.
inline uint8_t bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

// 40-bit MJD + BCD start time of receiver seconds.
inline Bytes utc(uint32_t t) {
  // Splits seconds into days since the Unix epoch and seconds of the day: t = 90061 gives day 1
  // and s = 3661, so the MJD is kMjdUnixEpoch + 1 and the time is 01:01:01.
  int mjd = static_cast<int>(t / 86400) + kMjdUnixEpoch, s = static_cast<int>(t % 86400);
  return {uint8_t(mjd >> 8), uint8_t(mjd), bcd(s / 3600), bcd(s / 60 % 60), bcd(s % 60)};
}

// Hours take two BCD digits, so durations must stay under 100 hours.
inline Bytes bcdDuration(uint32_t d) { return {bcd(int(d / 3600)), bcd(int(d / 60 % 60)), bcd(int(d % 60))}; }

inline Bytes descriptor(uint8_t tag, const Bytes& body) {
  Bytes d = {tag, static_cast<uint8_t>(body.size())};
  d.insert(d.end(), body.begin(), body.end());
  return d;
}

inline Bytes shortEvent(const Bytes& name, const Bytes& textBytes, const std::string& language = "eng") {
  Bytes b = text(language);
  b.push_back(static_cast<uint8_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(static_cast<uint8_t>(textBytes.size()));
  b.insert(b.end(), textBytes.begin(), textBytes.end());
  return descriptor(0x4D, b);
}

inline Bytes extendedEvent(int number, int last, const std::vector<std::pair<Bytes, Bytes>>& items,
                           const Bytes& textBytes, const std::string& language = "eng") {
  // The descriptor number sits in the high nibble and the last descriptor number in the low one,
  // so each must be below 16.
  Bytes b = {static_cast<uint8_t>(number << 4 | last)};
  Bytes l = text(language);
  b.insert(b.end(), l.begin(), l.end());
  Bytes list;
  for (const auto& [description, item] : items) {
    list.push_back(static_cast<uint8_t>(description.size()));
    list.insert(list.end(), description.begin(), description.end());
    list.push_back(static_cast<uint8_t>(item.size()));
    list.insert(list.end(), item.begin(), item.end());
  }
  b.push_back(static_cast<uint8_t>(list.size()));
  b.insert(b.end(), list.begin(), list.end());
  b.push_back(static_cast<uint8_t>(textBytes.size()));
  b.insert(b.end(), textBytes.begin(), textBytes.end());
  return descriptor(0x4E, b);
}

inline Bytes content(uint8_t nibbles) { return descriptor(0x54, {nibbles, 0x00}); }
inline Bytes rating(uint8_t value, const std::string& country = "GBR") {
  Bytes b = text(country);
  b.push_back(value);
  return descriptor(0x55, b);
}
inline Bytes component(uint8_t streamContent, uint8_t type) {
  return descriptor(0x50, {static_cast<uint8_t>(0xF0 | streamContent), type, 0x01, 'e', 'n', 'g'});
}

struct Event {
  uint16_t id = 1;
  uint32_t start = 0;
  uint32_t duration = 0;
  Bytes descriptors;
  uint8_t running = 4;
};

inline Bytes eventBytes(const Event& e) {
  Bytes b = {uint8_t(e.id >> 8), uint8_t(e.id)};
  Bytes t = utc(e.start), d = bcdDuration(e.duration);
  b.insert(b.end(), t.begin(), t.end());
  b.insert(b.end(), d.begin(), d.end());
  size_t n = e.descriptors.size();
  // The running status takes the top three bits, and the low four bits carry the high part of the
  // 12-bit descriptor loop length.
  b.push_back(static_cast<uint8_t>(e.running << 5 | ((n >> 8) & 0x0F)));
  b.push_back(static_cast<uint8_t>(n));
  b.insert(b.end(), e.descriptors.begin(), e.descriptors.end());
  return b;
}

struct Header {
  uint8_t table = 0x50;
  uint16_t sid = 1, tsid = 2, onid = 3;
  uint8_t version = 0, number = 0, last = 0, segmentLast = 0, lastTable = 0;
};

// A whole section with its CRC; events given as raw bytes (so tests can break them).
inline Bytes sectionOf(const Header& h, const Bytes& events) {
  // The section length counts the bytes after the length field: 11 header bytes, the events and
  // the 4-byte CRC.
  size_t length = 11 + events.size() + 4;
  // 0xC1 sets the reserved bits and current_next, with the version in bits 1 to 5. A zero
  // lastTable falls back to the section's own table id.
  Bytes s = {h.table,
             static_cast<uint8_t>(0xF0 | (length >> 8)),
             static_cast<uint8_t>(length),
             uint8_t(h.sid >> 8),
             uint8_t(h.sid),
             static_cast<uint8_t>(0xC1 | (h.version << 1)),
             h.number,
             h.last,
             uint8_t(h.tsid >> 8),
             uint8_t(h.tsid),
             uint8_t(h.onid >> 8),
             uint8_t(h.onid),
             h.segmentLast,
             h.lastTable ? h.lastTable : h.table};
  s.insert(s.end(), events.begin(), events.end());
  // The CRC covers every byte so far and is appended most significant byte first.
  uint32_t crc = section_crc32(s.data(), s.size());
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (i * 8)));
  return s;
}

inline Bytes section(const Header& h, const std::vector<Event>& events) {
  Bytes all;
  for (const Event& e : events) {
    Bytes b = eventBytes(e);
    all.insert(all.end(), b.begin(), b.end());
  }
  return sectionOf(h, all);
}

}  // namespace eit
